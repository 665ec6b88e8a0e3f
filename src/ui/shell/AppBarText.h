#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The app bar's rule for texts that must read whole in narrow sections: a label keeps its own font
    height while its text fits, and otherwise takes the largest height down to minimumHeight at which
    the text fits its width (never taller than the label). Below that the framework squeezes the text
    and, for long names, ends it with an ellipsis. Owners call it after each layout and each new text.
*/
struct AppBarText
{
    static constexpr float minimumHeight = 9.0f;

    /** Sets the label's font for its present text and size; preferredHeight is its usual height. */
    static void fit (juce::Label&, float preferredHeight);

    /** The largest font height up to preferredHeight at which the text is at most width wide, but
        not below minimumHeight. */
    static float heightToFit (const juce::String& text, const juce::Font&, float preferredHeight, float width);
};
