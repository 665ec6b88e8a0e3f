#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The built-in icons of the app bar's buttons, each a single filled path on a 100 x 100 view box:
    "Update" (#41aaf7) and "Plus" (#48e87d) of the global-snapshot section, "TapNormal" (rgb 163, 211,
    156) and "TapPressed" (black) of the tap button, "HC_Fader" (#41aaf7) and "QuickAssign" (rgb 37,
    167, 252) of the controller section. Each call parses a fresh drawable the caller owns; an unknown
    name gives null.
*/
class AppBarImages
{
public:
    static std::unique_ptr<juce::Drawable> create (const juce::String& name);

private:
    static juce::String getPath (const juce::String& name);
    static juce::String getFill (const juce::String& name);
};
