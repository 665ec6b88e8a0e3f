#pragma once

#include <juce_events/juce_events.h>

#include "processors/ProcessorAddRemoveListener.h"

class DataModule;

/**
    Owns every chain of the project and tells its listeners when chains come and go. Built once with the
    data module inside the processor manager; opening a project replaces the chains, never the manager.
    Its change message says that chains were added, removed or reloaded. Message thread only.
*/
class ChainManager  : public juce::ChangeListener,
                      public juce::ChangeBroadcaster
{
public:
    explicit ChainManager (DataModule&);
    ~ChainManager() override;

    /** The chains in creation order; the order they are shown in is each chain's view order. */
    const juce::Array<std::shared_ptr<VmProcessorBase>>& getChains() const noexcept  { return chains; }

    void addListener (ProcessorAddRemoveListener*);
    void removeListener (ProcessorAddRemoveListener*);

    /** Registered with the router's change messages, which need no answer from here. */
    void changeListenerCallback (juce::ChangeBroadcaster*) override {}

private:
    juce::Array<std::shared_ptr<VmProcessorBase>> chains;
    DataModule& dataModule;
    juce::ListenerList<ProcessorAddRemoveListener> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChainManager)
};
