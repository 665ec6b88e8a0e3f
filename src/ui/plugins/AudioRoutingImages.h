#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The drawings of the audio routing editors' buttons, parsed from SVG texts held by the program: the
    "IOConfig" symbol of the bus configuration button and the "Trash" can of the bus window's remove
    buttons. Each call parses a fresh drawable that the caller owns; an unknown name gives null.
*/
class AudioRoutingImages
{
public:
    static std::unique_ptr<juce::Drawable> create (const juce::String& name);

private:
    static juce::String getSvgText (const juce::String& name);
};
