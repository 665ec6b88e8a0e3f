#pragma once

#include <juce_events/juce_events.h>

#include "processors/vmProcessorListener.h"

#include <memory>

class DataModule;
class PluginWindowManager;
class VmProcessorBase;

/**
    The base of the side-panel editors that show the selected processor. It follows the window
    manager's processor selection, looks the selected uid up among the plug-ins and among all
    processors, listens to that processor, and has the derived editor show it (updateForProcessor) or
    its empty state (updateForNoProcessor). An editor shows plug-ins only, unless it sets
    followsAnyProcessor to show chains as well; it listens to a selected chain either way.

    Message thread only.
*/
class PluginEditorBase  : public juce::ChangeListener,
                          public vmProcessorListener
{
public:
    PluginEditorBase (PluginWindowManager&, DataModule&);
    ~PluginEditorBase() override;

    /** Follows the selection set's change messages; other broadcasters are ignored. */
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    /** Shows `processor`. */
    virtual void updateForProcessor() = 0;

    /** Shows the empty state: disabled and cleared. */
    virtual void updateForNoProcessor() = 0;

    /** Starts listening to what the editor needs of `processor` beyond the processor itself. */
    virtual void attachToProcessor() = 0;

    /** Stops the listening that attachToProcessor started. */
    virtual void detachFromProcessor() = 0;

    /** updateForProcessor when a processor is there that the editor shows, else updateForNoProcessor. */
    virtual void updateEditor();

    /** Called right after `plugin` and `processor` were looked up. */
    virtual void processorResolved() {}

    /** A hosted instance attached later (kind 0) shows the processor again. */
    void processorStructureChanged (VmProcessorBase*, int kind) override;

    void processorChanged (VmProcessorBase*) override {}

protected:
    PluginWindowManager* windowManager;
    DataModule* dataModule;

    /** The selected processor when it is a plug-in, else empty. */
    std::shared_ptr<VmProcessorBase> plugin;

    /** The selected processor, plug-in or chain, else empty. */
    std::shared_ptr<VmProcessorBase> processor;

    bool followsAnyProcessor = false;

private:
    void releaseProcessor();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginEditorBase)
};
