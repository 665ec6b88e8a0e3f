#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/look/IconButton.h"
#include "ui/views/ChainPlugBox.h"
#include "ui/views/ChainUiCompBase.h"

class DataModule;
class PluginWindowManager;

/**
    The strip of a chain row: one tile per plug-in in chain order, with a round "+" before the first
    tile and after every tile that inserts a plug-in at its place. Rebuilding reuses the tiles and
    touches only those whose plug-in changed. Message thread only.
*/
class ChainAreaComp  : public juce::Component,
                       public ChainUiCompBase,
                       public juce::Button::Listener
{
public:
    ChainAreaComp (DataModule&, PluginWindowManager&);
    ~ChainAreaComp() override;

    static constexpr int boxWidth = 188;
    static constexpr int addButtonSize = 25;

    /** The strip's width for that many tiles. */
    static int getWidthForBoxes (int numBoxes)          { return addButtonSize + numBoxes * (addButtonSize + boxWidth + 4) + 4; }

    int getNumBoxes() const noexcept                    { return plugBoxes.size(); }
    ChainPlugBox* getBox (int index) const noexcept     { return plugBoxes[index]; }
    IconButton* getAddButton (int index) const noexcept { return addButtons[index]; }

    void paint (juce::Graphics&) override {}
    void resized() override;
    void buttonClicked (juce::Button*) override;

protected:
    void detachFromChain (const std::shared_ptr<ProcessorChain>&) override {}
    void rebuildForChain() override;
    void refreshFromChain() override                    { rebuildForChain(); }

private:
    void addAddButton();

    juce::OwnedArray<ChainPlugBox> plugBoxes;
    juce::OwnedArray<IconButton> addButtons;
    DataModule& dataModule;
    PluginWindowManager& windowManager;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChainAreaComp)
};
