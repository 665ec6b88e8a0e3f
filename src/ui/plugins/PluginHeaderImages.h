#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The drawings of a plug-in header bar's buttons, parsed from SVG texts held by the program. Each call
    parses a fresh drawable that the caller owns; an unknown name gives null.
*/
class PluginHeaderImages
{
public:
    /** "Power", "Bypass", "BypassOn", "Speaker", "SpeakerOff", "Midi", "MidiOff", "Isolate", "Cog" and
        "Cross". */
    static std::unique_ptr<juce::Drawable> create (const juce::String& name);

private:
    static juce::String getSvgText (const juce::String& name);
};
