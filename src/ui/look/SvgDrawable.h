#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Parses an SVG document held as text into a fresh drawable that the caller owns; null for an empty
    or unreadable text. */
std::unique_ptr<juce::Drawable> createDrawableFromSvg (const juce::String& svgText);

/** The shared power symbol: an SVG document on a 100 x 100 view box whose arc is the path "PowerSymbol".
    The power buttons of the MIDI sections and the plug-in header make their image from it. */
extern const char* const powerSymbolSvg;
