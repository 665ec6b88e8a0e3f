/*
 * Draws and edits the per-processor half of a snapshot's filter. Each row keeps only a reference
 * to its tree and, at painting or clicking, asks it for the present snapshot and itself for the
 * processor, so nothing is cached and a row with either one gone does nothing. A click writes the
 * new state through the snapshot's filter with the undo manager, and the following repaint reads
 * it back from the filter tree.
 */
#include "ui/panels/GSFilterProcessorsTree.h"
#include "app/AppGlobals.h"
#include "processors/GlobalSnapshot.h"
#include "processors/PluginContainer.h"
#include "processors/ProcessorChain.h"

namespace
{
    // State 0 means recalled and any other value means left out. The state is looked up by the
    // processor's uid.
    int filterStateOf (const GlobalSnapshot& snapshot, const VmProcessorBase& processor)
    {
        return SnapshotFilter::getProcessorFilterState (snapshot.getFilter().getFilterTree(), processor.getUid());
    }

    // The sign sits in the leftmost 14 pixels, which is why paintItem starts the name at 17 in
    // rows with sub-items.
    void drawOpenCloseSign (juce::Graphics& g, const juce::TreeViewItem& item, int height)
    {
        g.drawText (item.isOpen() ? "-" : "+", 0, 0, 14, height, juce::Justification::centredTop, false);
    }
}

//==============================================================================
GSFilterProcessorsTree::gsTreeItem::gsTreeItem (GSFilterProcessorsTree& o)
    : owner (o)
{
}

void GSFilterProcessorsTree::gsTreeItem::paintItem (juce::Graphics& g, int width, int height)
{
    auto* snapshot = owner.getSnapshot();
    auto* processor = getProcessor();

    if (snapshot == nullptr || processor == nullptr)
        return;

    const auto area = juce::Rectangle<int> (width, height).toFloat();
    const auto recalled = filterStateOf (*snapshot, *processor) == 0;

    // Green or pink depends on the filter alone; whether the snapshot holds data for the processor
    // changes only the text below.
    g.setColour (juce::Colour (recalled ? recalledColour : notRecalledColour));
    g.fillRoundedRectangle (area, 4.0f);
    g.setColour (juce::Colours::black);
    g.drawRoundedRectangle (area, 4.0f, 1.0f);

    const auto hasSubItems = getNumSubItems() > 0;
    const auto x = hasSubItems ? 17 : 3;

    if (snapshot->holdsDataFor (processor->getUid()))
    {
        g.setFont ((float) height * 0.8f);
        g.drawFittedText (processor->getName(), x, 0, width, height, juce::Justification::centredLeft, 1);
    }
    else
    {
        // Without data the row is split in two, so the name gets only the left half. In a row 200
        // wide it ends before the note that starts at 100.
        g.setFont (g.getCurrentFont().italicised());
        g.drawFittedText (processor->getName(), x, 0, width / 2 - 3, height, juce::Justification::centredLeft, 1);
        g.drawFittedText ("No Data In Snapshot", width / 2, 0, width / 2 - 3, height, juce::Justification::centredRight, 1, 0.7f);
    }

    if (hasSubItems)
        drawOpenCloseSign (g, *this, height);
}

void GSFilterProcessorsTree::gsTreeItem::itemClicked (const juce::MouseEvent& e)
{
    if (! e.mods.isLeftButtonDown())
        return;

    // A click at x 19 still opens or closes, and one at 20 flips the state. This branch comes
    // before the snapshot test, so rows can be opened and closed with no snapshot set.
    if (e.x <= openCloseZone)
    {
        setOpen (! isOpen());
        return;
    }

    auto* snapshot = owner.getSnapshot();
    auto* processor = getProcessor();

    if (snapshot == nullptr || processor == nullptr)
        return;

    // One transaction per click, so a chain and all its plug-ins go back in a single undo.
    if (undoManager != nullptr)
        undoManager->beginNewTransaction();

    flipFilterState (*snapshot, *processor);

    // A click on a chain also changes the rows beneath it, so the whole tree is repainted and not
    // just this row.
    repaintItem();
    owner.repaint();

    if (auto* parent = getParentItem())
        parent->repaintItem();
}

void GSFilterProcessorsTree::gsTreeItem::flipFilterState (GlobalSnapshot& snapshot, VmProcessorBase& processor)
{
    auto& filter = snapshot.getFilter();
    // Any non-zero state leaves the processor out, so every one of them flips to recalled.
    const auto newState = filterStateOf (snapshot, processor) == 0 ? 1 : 0;

    // A chain hands its new state to all its plug-ins, whatever state each had.
    if (auto* chain = dynamic_cast<ProcessorChain*> (&processor); chain != nullptr && getNumSubItems() > 0)
        for (const auto& plugin : chain->getProcessors())
            filter.setProcessorFilterState (plugin->getUid(), newState, undoManager);

    // The row's own state goes last, with the value worked out before the loop. A chain at 0 with
    // plug-ins at 0 and 1 ends with all three at 1, and the next click sets all three to 0.
    filter.setProcessorFilterState (processor.getUid(), newState, undoManager);
}

//==============================================================================
GSFilterProcessorsTree::GSFilterProcessorsTree (DataModule& dm)
    : LoadedProcessorsTree (dm)
{
    // The filter editor copies this name into the "test-id" property, so changing it changes that
    // id too.
    setName ("pluginTree");

    // Made at the program's start, the tree learns of every processor as it comes; one made later lists
    // those already there.
    addProcessorsAlreadyThere();
}

GSFilterProcessorsTree::~GSFilterProcessorsTree() = default;

void GSFilterProcessorsTree::setSnapshot (juce::WeakReference<GlobalSnapshot> newSnapshot)
{
    // Held weakly: once the snapshot is deleted, getSnapshot gives null and the rows paint
    // nothing.
    snapshot = newSnapshot;
    repaint();
}

LoadedProcessorsTree::ProcessorTreeViewItem* GSFilterProcessorsTree::createTreeItem()
{
    return new gsTreeItem (*this);
}
