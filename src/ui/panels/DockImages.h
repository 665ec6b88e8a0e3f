#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The built-in images of the docking layer and of the side panels, drawn from SVG texts held by the
    program. Each call parses a fresh drawable that the caller owns; an unknown name gives null.
*/
class DockImages
{
public:
    /** "DockAreaContract.svg", "DockAreaExpand.svg", "DockPanelDown.svg", "DockPanelRolledUp.svg", "XWhite",
        and the side-panel icons "Audio", "Midi-Black", "PluginSnapshots", "Presets", "Navigator",
        "CueList", "GlobalSnapshots", "Play" and "Workspace". */
    static std::unique_ptr<juce::Drawable> create (const juce::String& name);

    /** A drawable parsed from an SVG text; null for an empty or unreadable text. */
    static std::unique_ptr<juce::Drawable> fromSvgText (const juce::String& svgText);

private:
    static juce::String getSvgText (const juce::String& name);
};
