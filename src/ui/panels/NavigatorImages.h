#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The built-in images of the plug-in navigator and its row controls, drawn from SVG texts held by the
    program. Each call parses a fresh drawable that the caller owns; an unknown name gives null.
*/
class NavigatorImages
{
public:
    /** "AddPlugIcon.svg", "AddChainIcon.svg", "Rename", "ChainOpen", "ChainClosed", "Power", "Bypass",
        "BypassOn", "Speaker", "SpeakerMuted", "Midi", "MidiMuted", "Eye", "EyeGreen" and "Isolate". */
    static std::unique_ptr<juce::Drawable> create (const juce::String& name);

private:
    static juce::String getSvgText (const juce::String& name);
};
