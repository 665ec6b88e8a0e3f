#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The wire view's own drawings, from SVG texts held by the program: "ZoomPlus.svg", "ZoomMinus.svg"
    and "Options" (a cogwheel). Null for an unknown name.
*/
class WireViewImages
{
public:
    static std::unique_ptr<juce::Drawable> create (const juce::String& name);
};
