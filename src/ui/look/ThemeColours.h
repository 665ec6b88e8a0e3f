#pragma once

#include <juce_graphics/juce_graphics.h>

/*  The program's dark colour scheme: one instance of each colour, shared by every window.

    Several colours have the same value but different roles; they stay separate constants so that a
    role can change without touching the others. Variants (darker, lighter, half alpha) are derived
    where they are used; only the base values live here.
*/
extern const juce::Colour themeSurfaceGrey;
extern const juce::Colour themeText;
extern const juce::Colour themeDimText;
extern const juce::Colour themeAppBackground;
extern const juce::Colour themeDialogBackground;
extern const juce::Colour themePanelBackground;
extern const juce::Colour themeProgressBackground;
extern const juce::Colour themeViewBackground;
extern const juce::Colour themeAccentBlue;
extern const juce::Colour themeCrashMagenta;
extern const juce::Colour themeActiveGreen;
extern const juce::Colour themeInputBlue;
extern const juce::Colour themeOutputOrange;
extern const juce::Colour themeMidiPink;
extern const juce::Colour themeMutePink;
extern const juce::Colour themeOnGreen;
extern const juce::Colour themeHighlightTeal;
extern const juce::Colour themeWarningPink;
extern const juce::Colour themeListBackground;
extern const juce::Colour themeSelection;
extern const juce::Colour themeTreeItemBackground;
extern const juce::Colour themeFieldBackground;
extern const juce::Colour themeTextHighlight;
