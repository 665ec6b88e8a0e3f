#pragma once

#include "processors/vmProcessorListener.h"
#include "ui/panels/PluginNavigatorList.h"
#include "ui/shell/FolderTreeItem.h"

class PluginContainer;
class ProcessorChain;

/**
    One row of the plug-in navigator, for one chain or one plug-in: painted with the processor's name,
    colour and (for a chain) open or closed image, and carrying the row controls. A click selects the
    processor, a double click opens or closes the plug-in's window (a chain row: the row), and a Ctrl or
    right click shows the processor's menu. Chain rows and free plug-ins can be dragged.

    A chain row keeps its plug-ins' rows below it in chain order as the chain reports changes of its
    structure. Message thread only.
*/
class PluginNavigatorList::PluginNavigatorItem  : public FolderTreeItem,
                                                  public vmProcessorListener
{
public:
    class NavigatorItemContent;

    PluginNavigatorItem (std::shared_ptr<VmProcessorBase> processor, PluginWindowManager&);
    ~PluginNavigatorItem() override;

    juce::uint32 getUid() const noexcept                    { return uid; }
    bool isChainRow() const noexcept                        { return chain != nullptr; }

    /** True exactly for a chain row. */
    bool mightContainSubItems() override;

    /** The uid in decimal. */
    juce::String getUniqueName() const override;
    int getItemHeight() const override                      { return rowHeight; }
    std::unique_ptr<juce::Component> createItemComponent() override;
    void paintItem (juce::Graphics&, int width, int height) override;
    void itemClicked (const juce::MouseEvent&) override;
    void itemDoubleClicked (const juce::MouseEvent&) override;

    /** "PluginNavigatorItem" for a chain row and a free plug-in; a plug-in in a chain is not dragged. */
    juce::var getDragSourceDescription() override;

    /** The processor's rename dialog. */
    void renameItem() override;

    /** Repaints the row when it can be seen, that is when every row above it is open. */
    virtual void repaintRow();

    /** A chain row follows its chain: kind 1 takes in the rows of plug-ins moved into the chain, kind 2
        sorts its rows by chain position, kind 3 sorts the top level by chain-view order. */
    virtual void chainStructureChanged (int kind);

    void processorChanged (VmProcessorBase*) override;
    void processorStructureChanged (VmProcessorBase*, int kind) override;

    static constexpr int rowHeight = 32;
    static constexpr int toggleAreaWidth = 19;

    static constexpr juce::uint32 chainRowColour = 0xff4b4b4b;
    static constexpr juce::uint32 pluginRowColour = 0xff3b3b3b;
    static constexpr juce::uint32 placeholderRowColour = 0xffb60657;
    static constexpr juce::uint32 selectedRowColour = 0xffa9b3c2;

    const std::shared_ptr<PluginContainer> plugin;
    const std::shared_ptr<ProcessorChain> chain;
    const std::shared_ptr<VmProcessorBase> processor;

private:
    PluginNavigatorList* getList() const;
    void takeInMovedPlugins();
    void sortByChainPosition();

    const juce::uint32 uid;
    PluginWindowManager& windowManager;
    std::unique_ptr<juce::Drawable> closedImage, openImage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginNavigatorItem)
};
