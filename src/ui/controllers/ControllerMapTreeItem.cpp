/*
 * Turns a tree of parameter nodes into rows, paints each one by what drives it and turns presses
 * into changes of the active controller map. createFromNode builds the rows once. After that a row
 * stores no link state, but asks the tree for the current control and the manager for the active
 * map whenever it paints or is pressed. Groups answer for the rows below them, while presses on a
 * parameter link it, unlink it or open the transform of its link.
 */
#include "ui/controllers/ControllerMapTreeItem.h"

#include "app/ControllerMapIDs.h"
#include "controllers/ControlAssignment.h"
#include "controllers/ControllerManager.h"
#include "ui/controllers/ControlTransformationEditor.h"
#include "ui/controllers/ControllerMapParentItem.h"
#include "ui/controllers/ControllerMapTree.h"

namespace
{
    // Nodes without an id get this one; isParameter refuses it, so such rows have no badge and
    // cannot be linked.
    const juce::String unknownMapTreeControllable ("unknown");
}

ControllerMapTreeItem::ControllerMapTreeItem (ControllerMapTree& owner, const juce::ValueTree& shown)
    : tree (owner),
      node (shown),
      controllableId (shown.getProperty (ControllerMapIDs::ctrlControllableId, unknownMapTreeControllable).toString()),
      parameterId ((int) shown.getProperty (ControllerMapIDs::ctrlParameterId, 0))
{
}

std::unique_ptr<ControllerMapTreeItem> ControllerMapTreeItem::createFromNode (ControllerMapTree& owner, const juce::ValueTree& shown)
{
    auto item = std::make_unique<ControllerMapTreeItem> (owner, shown);

    // addSubItem takes ownership of the released pointer, so whoever holds the returned item owns
    // all the rows below it too.
    for (const auto& child : shown)
        item->addSubItem (createFromNode (owner, child).release());

    return item;
}

//==============================================================================
template <typename Predicate>
bool ControllerMapTreeItem::anySubItem (Predicate&& predicate) const
{
    for (int i = 0; i < getNumSubItems(); ++i)
        if (predicate (*static_cast<ControllerMapTreeItem*> (getSubItem (i))))
            return true;

    return false;
}

// A group counts as assigned once a parameter at any depth below it is, so a closed group still
// shows that it holds a link. Just the rows without sub-items ask the tree.
bool ControllerMapTreeItem::isAssignedToCurrentControl() const
{
    if (getNumSubItems() > 0)
        return anySubItem ([] (const ControllerMapTreeItem& sub) { return sub.isAssignedToCurrentControl(); });

    return tree.isAssignedToCurrentControl (controllableId, parameterId);
}

bool ControllerMapTreeItem::hasAnyAssignment() const
{
    if (getNumSubItems() > 0)
        return anySubItem ([] (const ControllerMapTreeItem& sub) { return sub.hasAnyAssignment(); });

    if (auto* map = tree.getControllerManager().getActiveMap())
        for (auto* assignment : map->getAssignments())
            if (assignment->getControllableId() == controllableId && assignment->getParameterId() == parameterId)
                return true;

    return false;
}

bool ControllerMapTreeItem::isParameter() const
{
    return getNumSubItems() == 0 && controllableId != unknownMapTreeControllable && parameterId >= 0;
}

juce::String ControllerMapTreeItem::getName() const
{
    return node.getProperty (ControllerMapIDs::ctrlParameterName, "Unknown").toString();
}

// The tree uses this name to restore which rows are open, so siblings need different ones. Id "a",
// parameter 3 and name "Gain" give "a-3Gain"; without either id, the name alone tells rows apart,
// as in "unknown-0Plugins".
juce::String ControllerMapTreeItem::getUniqueName() const
{
    return controllableId + "-" + juce::String (parameterId) + getName();
}

juce::Rectangle<int> ControllerMapTreeItem::getTransformBox (int width, int height)
{
    // A row 400 wide and 24 high gives a box at x 304, 96 wide and 22 high. That width equals
    // transformBoxReach at this row height alone, so change the two together.
    return { width - 4 * height, 1, 4 * height, height - 2 };
}

std::unique_ptr<juce::Component> ControllerMapTreeItem::createItemComponent()
{
    if ((bool) node.getProperty (ControllerMapIDs::ctrlIsProcessor, false)
         || node.getProperty (ControllerMapIDs::ctrlParameterName).toString() == "Velmora Commands")
        return std::make_unique<ControllerMapParentItem> (tree, node);

    return nullptr;
}

//==============================================================================
void ControllerMapTreeItem::paintItem (juce::Graphics& g, int width, int height)
{
    const auto current = isAssignedToCurrentControl();
    const auto group = getNumSubItems() > 0;
    auto colour = group ? juce::Colour (0xff282828).brighter (0.3f) : juce::Colour (0xff282828);

    if (current)
        colour = group ? juce::Colour (0xfffca525) : juce::Colour (0xff99eb3f);
    else if (hasAnyAssignment())
        colour = juce::Colour (0xff164725);

    const auto area = juce::Rectangle<float> (0.0f, 0.0f, (float) width, (float) height);
    g.setColour (colour);
    g.fillRoundedRectangle (area, 4.0f);
    g.setColour (juce::Colours::black);
    g.drawRoundedRectangle (area, 4.0f, 1.0f);

    const auto textColour = current ? juce::Colours::black : juce::Colours::white;
    // A parameter's name starts at 60 (55 for the badge plus 5), a group's at 17 to clear its + or
    // - sign.
    auto offset = 0;

    if (isParameter())
    {
        const auto badge = juce::Rectangle<float> (1.0f, 1.0f, 53.0f, (float) height - 2.0f);
        g.setColour (current ? juce::Colour (0xff646464) : juce::Colour (0xff3c3c3c));
        g.fillRoundedRectangle (badge, 2.0f);
        g.setColour (current ? juce::Colours::black : juce::Colour (0xff99eb3f));
        g.setFont ((float) height * 0.6f);
        g.drawText ("Map", badge, juce::Justification::horizontallyCentred, false);
        offset = 55;

        if (current)
        {
            const auto box = getTransformBox (width, height).toFloat();
            g.setColour (juce::Colour (0xff3c3c3c));
            g.fillRoundedRectangle (box, 2.0f);
            g.setColour (juce::Colours::white);
            g.drawText ("Transform", box, juce::Justification::centred, false);
        }
    }

    g.setColour (textColour);
    g.setFont ((float) height * 0.7f);
    g.drawFittedText (getName(), offset + (group ? 17 : 5), 0, width, height, juce::Justification::centredLeft, 1);

    if (group)
        g.drawText (isOpen() ? "-" : "+", 0, 0, 14, height, juce::Justification::horizontallyCentred, false);
}

void ControllerMapTreeItem::itemClicked (const juce::MouseEvent& event)
{
    // This x starts at the row's own left edge, after the indent. In a tree 400 wide, a press at
    // 265 in a row indented by 40 lies at 305, past 304, and so opens the transform.
    const auto x = juce::roundToInt (event.position.x);

    if (x < badgeWidth)
    {
        if (getNumSubItems() > 0)
            setOpen (! isOpen());
        else
            pressBadge (event.mods);

        return;
    }

    // The transform box: the last 96 pixels of the whole tree's width, measured from the tree's left
    // edge whatever the row's indent, at any height of the row.
    if (getItemPosition (true).getX() + x > tree.getWidth() - transformBoxReach)
        openTransform();
}

void ControllerMapTreeItem::pressBadge (const juce::ModifierKeys& mods)
{
    auto* control = tree.getCurrentControl();
    auto* map = tree.getControllerManager().getActiveMap();

    if (control == nullptr || map == nullptr || ! isParameter())
        return;

    if (auto* existing = map->findAssignment (control, controllableId, parameterId))
    {
        map->removeAssignment (existing);
    }
    else
    {
        // A plain press replaces the control's links; with Shift or Command, or for a processor mapped
        // only while selected, it adds one.
        const auto keepOthers = mods.isShiftDown() || mods.isCommandDown() || map->getSelectMode (controllableId);

        // The old links go before the new one is added, or it would be removed with them. For a
        // control linked to A and B, a plain press on C leaves C alone; with Shift it has all
        // three.
        if (! keepOthers)
            map->removeAssignmentsForControl (control);

        map->addAssignment (control, controllableId, parameterId);
    }

    // The parents' colours depend on this link as well, and a plain press may have cleared links
    // on distant rows, so the whole tree is repainted.
    tree.repaint();
}

void ControllerMapTreeItem::openTransform()
{
    auto* map = tree.getControllerManager().getActiveMap();
    auto* control = tree.getCurrentControl();

    if (map == nullptr || control == nullptr || ! isParameter())
        return;

    auto* assignment = map->findAssignment (control, controllableId, parameterId);

    if (assignment == nullptr)
        return;

    auto editor = std::make_unique<ControlTransformationEditor>();
    editor->setAssignment (*assignment);

    // Without a parent component the call-out points at an area in screen coordinates, so the
    // row's place is converted from the scrolled content it is measured in. The box owns the
    // editor and deletes it when dismissed.
    const auto area = tree.getViewport()->getViewedComponent()->localAreaToGlobal (getItemPosition (false));
    auto& box = juce::CallOutBox::launchAsynchronously (std::move (editor), area, nullptr);
    box.toFront (true);
}
