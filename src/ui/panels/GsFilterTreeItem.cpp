/*
 * Paints one row in the colour its flag or group has in the tree's filter and turns clicks into
 * undoable edits of that filter. The row reads the filter through the tree for each paint and
 * click and stores none of its state. Having sub-items is what makes it a group and decides which
 * of the filter's calls it uses.
 */
#include "ui/panels/GsFilterTreeItem.h"
#include "app/AppGlobals.h"
#include "processors/SnapshotFilter.h"
#include "ui/panels/GsFilterTree.h"

GsFilterTreeItem::GsFilterTreeItem (const juce::String& t, GsFilterTree& owner, const juce::String& id)
    : text (t), identifier (id), tree (owner)
{
}

GsFilterTreeItem::~GsFilterTreeItem() = default;

juce::Colour GsFilterTreeItem::getStateColour() const
{
    auto* filter = tree.getFilter();

    if (filter == nullptr)
        return {};

    // A set flag means that the function is left out, hence the red for true.
    if (! isGroup())
        return juce::Colour (filter->isFlagSet (identifier) ? notRecalledColour : recalledColour);

    switch (filter->getGroupState (identifier))
    {
        case 0:  return juce::Colour (recalledColour);
        case 1:  return juce::Colour (partlyRecalledColour);
        default: return juce::Colour (notRecalledColour);
    }
}

void GsFilterTreeItem::paintItem (juce::Graphics& g, int width, int height)
{
    if (tree.getFilter() != nullptr)
    {
        const auto area = juce::Rectangle<int> (width, height).toFloat();

        g.setColour (getStateColour());
        g.fillRoundedRectangle (area, 4.0f);
        g.setColour (juce::Colours::black);
        g.drawRoundedRectangle (area, 4.0f, 1.0f);
        g.setFont ((float) height * 0.8f);
        g.drawText (text, isGroup() ? 17 : 5, 0, width, height, juce::Justification::centredLeft, true);
    }

    // Drawn without a filter too, since groups can still be opened then.
    if (isGroup())
        g.drawText (isOpen() ? "-" : "+", 0, 0, 14, height, juce::Justification::centred, false);
}

void GsFilterTreeItem::itemClicked (const juce::MouseEvent& e)
{
    if (! e.mods.isLeftButtonDown())
        return;

    // The zone includes its edge: x 19 opens or closes, x 20 edits. On a leaf a click in the zone
    // changes no flag.
    if (e.x <= openCloseZone)
    {
        setOpen (! isOpen());
        return;
    }

    if (auto* filter = tree.getFilter())
    {
        // Each click starts its own transaction, so undo takes back one click at a time, a whole
        // group included.
        if (undoManager != nullptr)
            undoManager->beginNewTransaction();

        if (isGroup())
            filter->setGroupFiltered (identifier, filter->getGroupState (identifier) != 0 ? 0 : 1, undoManager);
        else
            filter->setGlobalFilterFlag (identifier, filter->isFlagSet (identifier) ? 0 : 1, undoManager);
    }

    repaintItem();
    tree.repaint();

    if (auto* parent = getParentItem())
        parent->repaintItem();
}
