#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The drawings of the plug-in state cue page's buttons. The page shows the bypass in colour (a green
    dot with a teal arrow curving around it) while off and the same in black on the pink of its "on"
    background, and the audio mute as a loudspeaker outline while off; its other drawings are the
    program's own state drawings (NavigatorImages).
*/
class StateCueImages
{
public:
    /** "BypassColour", "BypassBlack" and "SpeakerOutline", or any name NavigatorImages knows; a fresh
        drawable that the caller owns, null for an unknown name. */
    static std::unique_ptr<juce::Drawable> create (const juce::String& name);
};
