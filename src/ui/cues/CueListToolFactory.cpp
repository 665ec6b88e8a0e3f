/*
 * Answers the toolbar's questions from CueListToolItem's table alone, so the offered items, the
 * default set and the creatable items agree.
 */
#include "ui/cues/CueListToolFactory.h"
#include "ui/cues/CueListToolItem.h"

void CueListToolFactory::getAllToolbarItemIds (juce::Array<int>& ids)
{
    ids.addArray (CueListToolItem::getToolbarTypes());
}

void CueListToolFactory::getDefaultItemSet (juce::Array<int>& ids)
{
    getAllToolbarItemIds (ids);
}

juce::ToolbarItemComponent* CueListToolFactory::createItem (int itemId)
{
    return CueListToolItem::createForType (itemId);
}
