#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class VmController;

/**
    The built-in drawings of the controller editors, each an SVG document on a 100 x 100 view box:
    "Plus" (the add button), the controller kinds "Midi-Blue" (#41aaf7), "MCU" (#ddd), "Companion"
    (#ff4295 and #ddd) and "OSC" (#ddd), the control styles "HC_Button" (#48e87d), "HC_Knob" (#eac778)
    and "HC_Fader" (#41aaf7), "Trash" (#ff4295), and the map tools "Save", "Recall" (#48e87d), "Rename", "Copy" (#41aaf7),
    "QuickAssign" and "MapEditor". Each call parses a fresh drawable the caller owns;
    an unknown name gives null.
*/
class ControllerImages
{
public:
    static std::unique_ptr<juce::Drawable> create (const juce::String& name);

    /** The drawing of the controller's kind, or null for a kind without one. */
    static std::unique_ptr<juce::Drawable> forController (VmController&);

    /** The drawing of a VmControl::ControlStyle, or null for a style without one. */
    static std::unique_ptr<juce::Drawable> forControlStyle (int style);

    /** A copy in which the light grey 0xffdddddd is black: how a pressed or selected icon looks. */
    static std::unique_ptr<juce::Drawable> pressedCopy (const juce::Drawable&);

private:
    static juce::String getBody (const juce::String& name);
};
