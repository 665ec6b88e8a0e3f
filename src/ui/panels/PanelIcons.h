#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The button drawings of the transport, cue-list and global-snapshot panels, drawn from SVG texts held by the program.
    Each call parses a fresh drawable that the caller owns; an unknown name gives null.
*/
class PanelIcons
{
public:
    /** "TransportPlay.svg", "TransportPlaying", "ReturnToZero", "TapTempo", "TapTempoOn", "MidiSync",
        "AddGreen", "Rename", "TrashPink", and for the global snapshots "UpdateBlue", "RecallGreen",
        "Lettering", "FolderGreen", "FunnelGreen", "Cogwheel" and "MidiBlue". */
    static std::unique_ptr<juce::Drawable> create (const juce::String& name);

private:
    static const char* getSvgText (const juce::String& name);
};
