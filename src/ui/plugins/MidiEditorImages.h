#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The drawings of the MIDI routing editor and its sections. Each call parses a fresh drawable that the
    caller owns; an unknown name gives null.
*/
class MidiEditorImages
{
public:
    /** "MidiLit" and "MidiUnlit" (the activity light's MIDI connector), "Transpose" and "Channel". */
    static std::unique_ptr<juce::Drawable> create (const juce::String& name);

private:
    static juce::String getSvgText (const juce::String& name);
};
