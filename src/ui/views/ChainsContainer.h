#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/look/IconButton.h"
#include "ui/views/ChainUiComp.h"

class ChainManager;
class DataModule;
class PluginWindowManager;

/**
    The column of the chain view: one row per chain, in the chains' view order, and below them the
    round button that adds a chain. It follows the chain manager's change messages: rows are added or
    removed to match the chain count and bound again to the chains. Message thread only.
*/
class ChainsContainer  : public juce::Component,
                         public juce::ChangeListener
{
public:
    ChainsContainer (DataModule&, ChainManager&, PluginWindowManager&);
    ~ChainsContainer() override;

    static constexpr int rowHeight = 115;
    static constexpr int rowPitch = rowHeight + 4;
    static constexpr int addButtonSize = 34;

    int getNumRows() const noexcept                 { return rows.size(); }
    ChainUiComp* getRow (int index) const noexcept  { return rows[index]; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

private:
    ChainManager& chainManager;
    juce::OwnedArray<ChainUiComp> rows;
    DataModule& dataModule;
    PluginWindowManager& windowManager;
    std::unique_ptr<IconButton> addChainButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChainsContainer)
};
