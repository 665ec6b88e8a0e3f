/*
 * Ties one tree row to one processor: the row listens to it, paints from it and turns clicks into
 * calls on the window manager or a menu. Plug-ins and chains share the class, and whether plugin
 * or chain is set decides how a row behaves. Changes come back as listener calls: processorChanged
 * repaints, while processorStructureChanged makes a chain row fetch or sort rows. Rows that change
 * parent are moved, not rebuilt.
 */
#include "ui/panels/PluginNavigatorItem.h"

#include "app/DataModule.h"
#include "processors/PluginContainer.h"
#include "processors/ProcessorChain.h"
#include "processors/ProcessorManager.h"
#include "ui/panels/NavigatorImages.h"
#include "ui/panels/NavigatorItemContent.h"
#include "ui/panels/PluginNavigatorFolder.h"
#include "ui/plugins/PluginOptionsMenu.h"
#include "ui/plugins/PluginWindowManager.h"

// The initialisers run in the order the header declares the members, so both casts must stay ahead
// of the move that empties processorToShow, and uid must stay behind processor, which it reads.
PluginNavigatorList::PluginNavigatorItem::PluginNavigatorItem (std::shared_ptr<VmProcessorBase> processorToShow,
                                                               PluginWindowManager& windows)
    : plugin (std::dynamic_pointer_cast<PluginContainer> (processorToShow)),
      chain (std::dynamic_pointer_cast<ProcessorChain> (processorToShow)),
      processor (std::move (processorToShow)),
      uid (processor->getUid()),
      windowManager (windows)
{
    jassert (processor != nullptr);
    processor->addListener (this);

    if (chain != nullptr)
    {
        closedImage = NavigatorImages::create ("ChainClosed");
        openImage = NavigatorImages::create ("ChainOpen");
    }
}

PluginNavigatorList::PluginNavigatorItem::~PluginNavigatorItem()
{
    // The row shares ownership of the processor, so it still exists here even if its manager has
    // let go of it.
    processor->removeListener (this);
}

bool PluginNavigatorList::PluginNavigatorItem::mightContainSubItems()
{
    return isChainRow();
}

juce::String PluginNavigatorList::PluginNavigatorItem::getUniqueName() const
{
    return juce::String (uid);
}

std::unique_ptr<juce::Component> PluginNavigatorList::PluginNavigatorItem::createItemComponent()
{
    return std::make_unique<NavigatorItemContent> (processor, windowManager);
}

void PluginNavigatorList::PluginNavigatorItem::paintItem (juce::Graphics& g, int width, int height)
{
    auto background = juce::Colour (isChainRow() ? chainRowColour : pluginRowColour);

    if (processor->getMissingPluginFlag() != 0)
        background = juce::Colour (placeholderRowColour);

    // Checked last so that selection wins over the placeholder colour, which in turn wins over the
    // chain or plug-in colour.
    if (isSelected())
        background = juce::Colour (selectedRowColour);

    g.fillAll (background);

    const auto h = (float) height;
    g.setColour (isSelected() ? juce::Colours::black : juce::Colours::white);
    g.setFont (juce::Font (juce::jlimit (0.1f, 10000.0f, 0.45f * h)));
    g.drawFittedText (processor->getName(), (int) (0.9f * h), 0, width, (int) (0.7f * h), juce::Justification::centredLeft, 1);

    g.setColour (processor->getColour());
    g.fillRect (1, 1, 8, height - 2);

    if (isChainRow())
    {
        // isOpen() answers for the default state with the tree's default openness.
        const auto side = 0.4f * h;

        // At a row height of 32 the image is 12.8 pixels square, from x = 11 to 23.8, between the
        // colour strip, which ends at 9, and the name, which starts at 28.
        if (auto* image = isOpen() ? openImage.get() : closedImage.get())
            image->drawWithin (g, { 11.0f, (h - side) / 2.0f, side, side }, juce::RectanglePlacement::centred, 1.0f);
    }

    g.setColour (juce::Colours::black);
    g.drawRect (0, 0, width, height, 1);
}

void PluginNavigatorList::PluginNavigatorItem::itemClicked (const juce::MouseEvent& e)
{
    if (e.mods.isLeftButtonDown() && e.x <= toggleAreaWidth)
        setOpen (! isOpen());

    // Runs for every click, so one that toggles the row or opens a menu selects the processor too.
    windowManager.selectProcessor (uid);

    if (! (e.mods.isCtrlDown() || e.mods.isCommandDown() || e.mods.isRightButtonDown()))
        return;

    auto* list = getList();

    if (list == nullptr)
        return;

    if (plugin != nullptr)
        PluginOptionsMenu (plugin->getDataModule(), plugin->getUid()).show (*list);
    else if (chain != nullptr)
        processor->getDataModule().getProcessorManager().getChainManager().showChainMenu (chain, list);
}

void PluginNavigatorList::PluginNavigatorItem::itemDoubleClicked (const juce::MouseEvent&)
{
    if (plugin != nullptr)
        windowManager.togglePluginWindow (uid);
    else
        setOpen (! isOpen());
}

juce::var PluginNavigatorList::PluginNavigatorItem::getDragSourceDescription()
{
    if (isChainRow() || ! processor->isInChain())
        return "PluginNavigatorItem";

    return {};
}

void PluginNavigatorList::PluginNavigatorItem::renameItem()
{
    processor->showRenameDialog();
}

void PluginNavigatorList::PluginNavigatorItem::repaintRow()
{
    if (getOwnerView() == nullptr)
        return;

    // The walk starts at the parent, since a closed chain row is itself still visible; only a
    // closed entry above hides it.
    for (auto* parent = getParentItem(); parent != nullptr; parent = parent->getParentItem())
        if (! parent->isOpen())
            return;

    repaintItem();
}

PluginNavigatorList* PluginNavigatorList::PluginNavigatorItem::getList() const
{
    return dynamic_cast<PluginNavigatorList*> (getOwnerView());
}

//==============================================================================
void PluginNavigatorList::PluginNavigatorItem::chainStructureChanged (int kind)
{
    // Plug-in rows stop here, which lets the two helpers below use chain without checking it.
    if (chain == nullptr)
        return;

    switch (kind)
    {
        case 1:  takeInMovedPlugins(); break;
        case 2:  sortByChainPosition(); break;

        case 3:
            if (auto* list = getList())
                list->sortTopLevel();
            break;

        default: break;
    }
}

void PluginNavigatorList::PluginNavigatorItem::takeInMovedPlugins()
{
    auto* list = getList();

    if (list == nullptr)
        return;

    const auto& plugins = chain->getProcessors();

    // Going in chain order puts a missing row in its place: with plug-ins A, B, C and rows A and C
    // present, B is missing at i = 1 and lands between them. Rows already here are left as they
    // are; kind 2 sorts them.
    for (int i = 0; i < plugins.size(); ++i)
    {
        const auto pluginUid = plugins.getUnchecked (i)->getUid();

        if (findItem (this, pluginUid) != nullptr)
            continue;

        if (auto* row = findItem (&list->getRootFolder(), pluginUid))
        {
            // Passing false detaches the row without deleting it, and addSubItem then takes over
            // ownership. It has to leave its old parent first, as an item can have only one.
            if (auto* parent = row->getParentItem())
                parent->removeSubItem (row->getIndexInParent(), false);

            addSubItem (row, i);
        }
    }
}

void PluginNavigatorList::PluginNavigatorItem::sortByChainPosition()
{
    struct ChainPositionSorter
    {
        const ProcessorChain& chain;

        int position (juce::TreeViewItem* entry) const
        {
            // A plug-in that is not in the chain gives -1, raised to 0, so it ties with the first
            // one.
            if (auto* row = dynamic_cast<PluginNavigatorItem*> (entry); row != nullptr && row->plugin != nullptr)
                return juce::jmax (0, chain.getProcessors().indexOf (row->plugin));

            return 0;
        }

        int compareElements (juce::TreeViewItem* first, juce::TreeViewItem* second) const
        {
            const auto a = position (first), b = position (second);
            return a < b ? -1 : (a > b ? 1 : 0);
        }
    };

    ChainPositionSorter sorter { *chain };
    sortSubItems (sorter);
    treeHasChanged();
}

void PluginNavigatorList::PluginNavigatorItem::processorChanged (VmProcessorBase*)
{
    repaintRow();
}

void PluginNavigatorList::PluginNavigatorItem::processorStructureChanged (VmProcessorBase*, int kind)
{
    chainStructureChanged (kind);
}
