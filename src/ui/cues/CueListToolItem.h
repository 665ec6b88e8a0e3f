#pragma once

#include "ui/cues/CueFactory.h"

#include <juce_gui_basics/juce_gui_basics.h>

/**
    One cue type in the cue list's toolbar: pressing it starts a drag ("CueListToolItem") with the item
    as source, and the cue list tree that takes the drop asks it for a new cue. Clicking does nothing
    else; the item stays in the toolbar.
*/
class CueListToolItem  : public juce::ToolbarButton,
                         public CueFactory
{
public:
    /** The drag description the cue list tree recognises. */
    static inline const juce::String dragDescription { "CueListToolItem" };

    /** The cue types of the toolbar, in its order. */
    static juce::Array<int> getToolbarTypes();

    /** Null for a number that is no type of the toolbar. */
    static CueListToolItem* createForType (int typeId);

    int getCueType() const noexcept                          { return cueType; }

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override        {}
    bool getToolbarItemSizes (int toolbarDepth, bool isVertical, int& preferredSize, int& minSize, int& maxSize) override;

    /** A new cue of the item's type with its defaults. */
    Cue* createCue() override;

private:
    CueListToolItem (int typeId, const juce::String& label, std::unique_ptr<juce::Drawable> image);

    const int cueType;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CueListToolItem)
};
