#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Parses an SVG document held as text into a fresh drawable that the caller owns; null for an empty
    or unreadable text. */
std::unique_ptr<juce::Drawable> createDrawableFromSvg (const juce::String& svgText);
