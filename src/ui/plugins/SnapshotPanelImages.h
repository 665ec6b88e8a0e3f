#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The drawings of the snapshot panel's buttons, parsed from SVG texts held by the program. Each call
    parses a fresh drawable that the caller owns; an unknown name gives null.
*/
class SnapshotPanelImages
{
public:
    /** "Create", "Update", "Recall", "Rename" and "Delete". */
    static std::unique_ptr<juce::Drawable> create (const juce::String& name);
};
