#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Styles the heading of a small call-out list (the map list, the map presets): 17-point regular text,
    white, left-aligned, not editable, placed at the given bounds. */
void styleHeadLabel (juce::Label&, juce::Rectangle<int> bounds);
