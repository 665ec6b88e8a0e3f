#include "ui/controllers/ControllerMapTreeItem.h"

#include "app/ControllerMapIDs.h"
#include "controllers/ControlAssignment.h"
#include "controllers/ControllerManager.h"
#include "ui/controllers/ControllerMapTree.h"

namespace
{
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

juce::String ControllerMapTreeItem::getUniqueName() const
{
    return controllableId + "-" + juce::String (parameterId) + getName();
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
    auto offset = 0;

    if (isParameter())
    {
        const auto badge = juce::Rectangle<float> (1.0f, 1.0f, 53.0f, (float) height - 2.0f);
        g.setColour (current ? juce::Colour (0xff646464) : juce::Colour (0xff3c3c3c));
        g.fillRoundedRectangle (badge, 2.0f);
        g.setColour (current ? juce::Colours::black : juce::Colour (0xff99eb3f));
        g.setFont ((float) height * 0.6f);
        g.drawText ("Map", badge, juce::Justification::centred, false);
        offset = 55;
    }

    g.setColour (textColour);
    g.setFont ((float) height * 0.7f);
    g.drawFittedText (getName(), offset + (group ? 17 : 5), 0, width, height, juce::Justification::centredLeft, 1);

    if (group)
        g.drawText (isOpen() ? "-" : "+", 0, 0, 14, height, juce::Justification::centred, false);
}

void ControllerMapTreeItem::itemClicked (const juce::MouseEvent& event)
{
    if (juce::roundToInt (event.position.x) >= badgeWidth)
        return;

    if (getNumSubItems() > 0)
    {
        setOpen (! isOpen());
        return;
    }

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
        const auto keepOthers = event.mods.isShiftDown() || event.mods.isCommandDown() || map->getSelectMode (controllableId);

        if (! keepOthers)
            map->removeAssignmentsForControl (control);

        map->addAssignment (control, controllableId, parameterId);
    }

    tree.repaint();
}
