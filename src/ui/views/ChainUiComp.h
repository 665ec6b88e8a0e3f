#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/views/ChainAreaComp.h"
#include "ui/views/ChainInputBox.h"
#include "ui/views/ChainUiCompBase.h"

class ChainManager;
class DataModule;
class PluginWindowManager;

/**
    One row of the chain view: the chain's header box and, in a horizontal viewport, its strip of
    plug-in tiles. A press on the row or the header selects the chain; a tile dropped on the row
    outside the tiles moves (or with Ctrl, Alt or Cmd copies) its plug-in into this chain.
    Message thread only.
*/
class ChainUiComp  : public juce::Component,
                     public ChainUiCompBase,
                     public juce::DragAndDropTarget
{
public:
    ChainUiComp (DataModule&, ChainManager&, PluginWindowManager&);
    ~ChainUiComp() override;

    /** The width that the drop position counts as header, for the insertion index. */
    static constexpr int headerSlotWidth = 130;

    ChainAreaComp& getArea() noexcept               { return *area; }
    ChainInputBox& getInputBox() noexcept           { return *inputBox; }
    juce::Viewport& getPlugViewport() noexcept      { return *plugViewport; }

    /** The plug-in index that a drop at x (row coordinates) inserts at; -1 appends. */
    static int getDropIndex (int x)                 { return x / (headerSlotWidth + 10) - 1; }

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    bool isInterestedInDragSource (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override;

protected:
    void detachFromChain (const std::shared_ptr<ProcessorChain>&) override {}
    void rebuildForChain() override;
    void refreshFromChain() override;

private:
    void moveFromOtherChain (ProcessorChain& source, std::shared_ptr<PluginContainer> plugin, int index, bool copy);

    std::unique_ptr<ChainAreaComp> area;
    DataModule& dataModule;
    PluginWindowManager& windowManager;
    std::unique_ptr<ChainInputBox> inputBox;
    std::unique_ptr<juce::Viewport> plugViewport;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChainUiComp)
};
