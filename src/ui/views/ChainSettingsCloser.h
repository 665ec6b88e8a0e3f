#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class ChainManager;
class ProcessorChain;

/**
    Closes the "Chain Settings" dialog of an existing chain once the chain has left its manager
    (removed, or its project closed, new or opened, also through the remote or a cue): what the dialog
    shows then belongs to nothing, and the next project may hold a chain of the same id. It follows the
    manager's change messages. Message thread only.
*/
class ChainSettingsCloser  : private juce::ChangeListener
{
public:
    /** For the dialog that holds the content, the settings of the manager's chain. */
    ChainSettingsCloser (juce::Component& content, ChainManager&, std::weak_ptr<ProcessorChain> chain);
    ~ChainSettingsCloser() override;

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    juce::Component& content;
    juce::WeakReference<ChainManager> manager;
    std::weak_ptr<ProcessorChain> chain;

    JUCE_DECLARE_NON_COPYABLE (ChainSettingsCloser)
};
