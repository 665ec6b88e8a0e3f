/*
 * Pins the theme's colour constants to exact ARGB values, so an accidental palette change fails a
 * test. One table pairs constants with expected numbers, and a single loop compares them.
 */
#include "ui/look/ThemeColours.h"

#include <gtest/gtest.h>

namespace
{
    TEST (ThemeColours, EveryConstantHasItsValue)
    {
        // Values are packed as 0xAARRGGBB, so 0xff29aae1 is opaque with red 0x29, green 0xaa, blue
        // 0xe1. Some constants share a value, such as themeMutePink and themeWarningPink, yet keep
        // separate rows so either can change alone.
        const std::pair<const juce::Colour&, juce::uint32> cases[] = {
            { themeSurfaceGrey,        0xff464646 },
            { themeText,               0xffffffff },
            { themeDimText,            0xffb2b2b2 },
            { themeAppBackground,      0xff151515 },
            { themeDialogBackground,   0xff3b3b3b },
            { themePanelBackground,    0xff3b3b3b },
            { themeProgressBackground, 0xff202020 },
            { themeViewBackground,     0xff1c1c20 },
            { themeAccentBlue,         0xff29aae1 },
            { themeCrashMagenta,       0xfff300ff },
            { themeActiveGreen,        0xff99eb3f },
            { themeInputBlue,          0xff25a7fc },
            { themeOutputOrange,       0xfffca525 },
            { themeMidiPink,           0xfff53fd6 },
            { themeMutePink,           0xffff097a },
            { themeOnGreen,            0xff99eb3f },
            { themeHighlightTeal,      0xff379bc0 },
            { themeWarningPink,        0xffff097a },
            { themeListBackground,     0xff212125 },
            { themeSelection,          0xffa9b3c2 },
            { themeTreeItemBackground, 0xff282828 },
            { themeFieldBackground,    0xff565759 },
            { themeTextHighlight,      0xffa9b3c2 },
        };

        // EXPECT_EQ carries on after a mismatch, so one run reports every wrong row. The message
        // adds the actual colour in hex with alpha, not the constant's name.
        for (const auto& [colour, argb] : cases)
            EXPECT_EQ (colour.getARGB(), argb) << colour.toDisplayString (true);
    }
}
