/*
 * Turns an image name into a drawable by way of an SVG text kept in the code. A name is looked up
 * first, its placeholders are filled in for the wanted state, and the finished text goes to
 * DockImages for parsing. Nothing is cached, so a caller that paints often should keep its
 * drawable.
 */
#include "ui/panels/NavigatorImages.h"

#include "ui/panels/DockImages.h"

// Names are compared exactly, including case and the ".svg" ending that the two add icons carry.
// Variants of one image share a text with the markers COLOUR and EXTRA, which must be replaced
// before the text is parsed.
juce::String NavigatorImages::getSvgText (const juce::String& name)
{
    // All on a 100 x 100 view box, so that each fills the square its button or indicator gives it.
    if (name == "AddPlugIcon.svg")
        return R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100">
                  <path d="M42 8 L58 8 L58 26 L76 26 L76 42 L58 42 L58 60 L42 60 L42 42 L24 42 L24 26 L42 26 Z" fill="#48e87d"/>
                  <text x="50" y="92" font-size="30" text-anchor="middle" fill="#ffffff">plug</text></svg>)";

    if (name == "AddChainIcon.svg")
        return R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100">
                  <path d="M42 8 L58 8 L58 26 L76 26 L76 42 L58 42 L58 60 L42 60 L42 42 L24 42 L24 26 L42 26 Z" fill="#48e87d"/>
                  <text x="50" y="92" font-size="28" text-anchor="middle" fill="#ffffff">chain</text></svg>)";

    if (name == "Rename")
        return R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100">
                  <path d="M18 70 L62 26 L76 40 L32 84 L14 88 Z" fill="#e5e5e5"/>
                  <path d="M66 22 L74 14 L88 28 L80 36 Z" fill="#ff097a"/></svg>)";

    // The open chain's triangle points down, the closed chain's to the right.
    if (name == "ChainOpen")
        return R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100">
                  <path d="M10 25 L90 25 L50 85 Z" fill="#e5e5e5"/></svg>)";

    if (name == "ChainClosed")
        return R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100">
                  <path d="M25 10 L85 50 L25 90 Z" fill="#e5e5e5"/></svg>)";

    // The arc runs the long way round the bottom from x 32 to x 68, leaving the gap at the top
    // through which the upright stroke passes.
    if (name == "Power")
        return R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100">
                  <path d="M32 24 A34 34 0 1 0 68 24" fill="none" stroke="#1a1a1a" stroke-width="12" stroke-linecap="round"/>
                  <path d="M50 10 L50 50" stroke="#1a1a1a" stroke-width="12" stroke-linecap="round"/></svg>)";

    // The replacement reaches every COLOUR in the text, so "BypassOn" turns both the curve and the
    // dashed line white.
    if (name == "Bypass" || name == "BypassOn")
        return juce::String (R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100">
                  <path d="M8 62 L30 62 Q50 18 70 62 L92 62" fill="none" stroke="COLOUR" stroke-width="10"/>
                  <path d="M30 62 L70 62" stroke="COLOUR" stroke-width="6" stroke-dasharray="6 6"/></svg>)")
                   .replace ("COLOUR", name == "Bypass" ? "#1a1a1a" : "#ffffff");

    // The extra part has its own fixed colour: a dark sound wave for "Speaker", a white cross for
    // "SpeakerMuted". COLOUR therefore affects the loudspeaker's body alone.
    if (name == "Speaker" || name == "SpeakerMuted")
        return juce::String (R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100">
                  <path d="M10 36 L30 36 L56 12 L56 88 L30 64 L10 64 Z" fill="COLOUR"/>
                  EXTRA</svg>)")
                   .replace ("EXTRA", name == "Speaker"
                                          ? R"(<path d="M68 30 Q84 50 68 70" fill="none" stroke="#1a1a1a" stroke-width="8"/>)"
                                          : R"(<path d="M66 34 L92 66 M92 34 L66 66" stroke="#ffffff" stroke-width="9"/>)")
                   .replace ("COLOUR", name == "Speaker" ? "#1a1a1a" : "#ffffff");

    // The even-odd rule makes the five small circles holes in the disc. Each arc ends 0.1 beside
    // its start because SVG draws nothing for an arc whose two ends coincide. "Midi" replaces
    // EXTRA with nothing, "MidiMuted" with a diagonal bar.
    if (name == "Midi" || name == "MidiMuted")
        return juce::String (R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100">
                  <path fill="COLOUR" fill-rule="evenodd" d="M50 6 A44 44 0 1 1 49.9 6 Z M28 46 A7 7 0 1 0 28.1 46 Z M72 46 A7 7 0 1 0 72.1 46 Z M50 24 A7 7 0 1 0 50.1 24 Z M34 28 A7 7 0 1 0 34.1 28 Z M66 28 A7 7 0 1 0 66.1 28 Z"/>
                  EXTRA</svg>)")
                   .replace ("EXTRA", name == "Midi" ? "" : R"(<path d="M18 82 L82 18" stroke="#ffffff" stroke-width="10"/>)")
                   .replace ("COLOUR", name == "Midi" ? "#1a1a1a" : "#ffffff");

    // Even-odd filling cuts a hole of radius 18 into the eye, and the circle of radius 8 puts the
    // pupil back in the same colour.
    if (name == "Eye" || name == "EyeGreen")
        return juce::String (R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100">
                  <path fill="COLOUR" fill-rule="evenodd" d="M4 50 Q50 0 96 50 Q50 100 4 50 Z M50 32 A18 18 0 1 0 50.1 32 Z"/>
                  <circle cx="50" cy="50" r="8" fill="COLOUR"/></svg>)")
                   .replace ("COLOUR", name == "Eye" ? "#b0b0b0" : "#48e87d");

    if (name == "Isolate")
        return R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100">
                  <path d="M50 8 L88 22 L88 50 Q88 78 50 94 Q12 78 12 50 L12 22 Z" fill="none" stroke="#1a1a1a" stroke-width="10"/>
                  <path d="M50 30 L50 70" stroke="#1a1a1a" stroke-width="10"/></svg>)";

    // An unknown name ends here with an empty text.
    return {};
}

std::unique_ptr<juce::Drawable> NavigatorImages::create (const juce::String& name)
{
    return DockImages::fromSvgText (getSvgText (name));
}
