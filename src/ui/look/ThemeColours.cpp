/*
 * Defines the interface's shared colours as opaque constants, each independent of the others. They
 * are built during static initialisation, so a static object in another source file must not read
 * them in its constructor.
 */
#include "ui/look/ThemeColours.h"

const juce::Colour themeSurfaceGrey        { 0xff464646 };
const juce::Colour themeText               { 0xffffffff };
const juce::Colour themeDimText            { 0xffb2b2b2 };
const juce::Colour themeAppBackground      { 0xff151515 };
const juce::Colour themeDialogBackground   { 0xff3b3b3b };
const juce::Colour themePanelBackground    { 0xff3b3b3b };
const juce::Colour themeProgressBackground { 0xff202020 };
const juce::Colour themeViewBackground     { 0xff1c1c20 };
const juce::Colour themeAccentBlue         { 0xff29aae1 };
const juce::Colour themeCrashMagenta       { 0xfff300ff };
const juce::Colour themeActiveGreen        { 0xff99eb3f };
const juce::Colour themeInputBlue          { 0xff25a7fc };
// Digits run alpha, red, green, blue: here ff is full opacity, then red fc, green a5 and blue 25.
// Dropping the leading ff would make the colour fully transparent.
const juce::Colour themeOutputOrange       { 0xfffca525 };
const juce::Colour themeMidiPink           { 0xfff53fd6 };
const juce::Colour themeMutePink           { 0xffff097a };
const juce::Colour themeOnGreen            { 0xff99eb3f };
const juce::Colour themeHighlightTeal      { 0xff379bc0 };
const juce::Colour themeWarningPink        { 0xffff097a };
const juce::Colour themeListBackground     { 0xff212125 };
const juce::Colour themeSelection          { 0xffa9b3c2 };
const juce::Colour themeTreeItemBackground { 0xff282828 };
const juce::Colour themeFieldBackground    { 0xff565759 };
// Same value as themeSelection but not linked to it, so changing one leaves the other as it was.
const juce::Colour themeTextHighlight      { 0xffa9b3c2 };
