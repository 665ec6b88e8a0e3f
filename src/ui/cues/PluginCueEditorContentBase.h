#pragma once

#include "ui/cues/CueEditorContentBase.h"

class PluginCueAction;
class VmProcessorBase;

/**
    The base of the pages whose cue acts on one processor. It offers the project's processors in a
    chooser the same way on every page, and gives each page one hook that copies the chosen
    processor's present state into its cue, so that choosing a processor captures what it does now.
*/
class PluginCueEditorContentBase  : public CueEditorContentBase
{
public:
    using CueEditorContentBase::CueEditorContentBase;

    /** Copies the present settings of the processor selected in the page's chooser into the cue (those
        the cue recalls), then refreshes the page. A processor that no longer exists copies nothing. */
    virtual void getCurrentSettings() = 0;

    /** Rebuilds the chooser from the project's processors and selects the cue's processor, all without
        notification: chains as sub-menus titled with their name and choosable themselves, holding their
        plug-ins when withChainPlugins is set; free plug-ins as plain items; engine processors never. */
    void fillProcessorChooser (juce::ComboBox&, const PluginCueAction&, bool withChainPlugins);

protected:
    /** The chooser's handling on every page: the cue takes the chosen processor and its default name,
        then its present settings. */
    void takeChosenProcessor (PluginCueAction&, const juce::ComboBox&);

    /** The processor of that id in the project, or null. */
    std::shared_ptr<VmProcessorBase> findProcessor (int processorId) const;

    /** Builds the page's chooser and its "Processor:" label with the look every page shares. */
    void setUpProcessorChooser (juce::ComboBox&, juce::Label&);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginCueEditorContentBase)
};
