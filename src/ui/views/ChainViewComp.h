#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/views/ChainsContainer.h"

class ChainManager;
class DataModule;
class PluginWindowManager;

/**
    Centre view 1, "Chains": the chains of the project one row each, with their plug-ins, in a
    vertically scrolling view. Selecting a chain that is out of view scrolls its row to the top.
    Built once by the main component. Message thread only.
*/
class ChainViewComp  : public juce::Component,
                       public juce::ChangeListener
{
public:
    ChainViewComp (DataModule&, ChainManager&, PluginWindowManager&);
    ~ChainViewComp() override;

    ChainsContainer& getChainsContainer() noexcept  { return *chainsContainer; }
    juce::Viewport& getViewport() noexcept          { return *viewport; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

private:
    DataModule& dataModule;
    ChainManager& chainManager;
    std::unique_ptr<ChainsContainer> chainsContainer;
    PluginWindowManager& windowManager;
    std::unique_ptr<juce::Viewport> viewport;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChainViewComp)
};
