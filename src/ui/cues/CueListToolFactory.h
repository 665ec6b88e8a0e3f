#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The items of the cue list's toolbar: one per cue type, the item id being the type number. */
class CueListToolFactory  : public juce::ToolbarItemFactory
{
public:
    void getAllToolbarItemIds (juce::Array<int>& ids) override;
    void getDefaultItemSet (juce::Array<int>& ids) override;

    /** A new item for a type of the toolbar, owned by the toolbar; null for another number. */
    juce::ToolbarItemComponent* createItem (int itemId) override;
};
