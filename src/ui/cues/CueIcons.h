#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The vector drawings of the cue list: one per cue type, shared by the toolbar and the list rows, and
    the rows' own marks. Each call parses a fresh drawable that the caller owns. */
namespace CueIcons
{
    /** The icon of a cue type (16 to 34); any other number gets a plain question mark. */
    std::unique_ptr<juce::Drawable> createTypeIcon (int typeId);

    /** The group's open/closed mark: a triangle pointing right, or down when open. */
    std::unique_ptr<juce::Drawable> createArrow (bool open);

    /** The marks of active MIDI, OSC and timecode triggers, drawn in the theme's green. */
    std::unique_ptr<juce::Drawable> createMidiTriggerIcon();
    std::unique_ptr<juce::Drawable> createOscTriggerIcon();
    std::unique_ptr<juce::Drawable> createTimecodeTriggerIcon();

    /** The images of the rows' time buttons: a clock for the waits, a ramp for the fade time. */
    std::unique_ptr<juce::Drawable> createWaitIcon();
    std::unique_ptr<juce::Drawable> createFadeIcon();
}
