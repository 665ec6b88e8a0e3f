/*
 * Builds the header's button drawings from SVG text held in the code, so no image files are
 * needed. create looks the text up by name in getSvgText and parses it into a new drawable that
 * the caller owns. Variants share a common part and differ in what is appended to it.
 */
#include "ui/plugins/PluginHeaderImages.h"
#include "ui/look/SvgDrawable.h"

std::unique_ptr<juce::Drawable> PluginHeaderImages::create (const juce::String& name)
{
    return createDrawableFromSvg (getSvgText (name));
}

juce::String PluginHeaderImages::getSvgText (const juce::String& name)
{
    // All on a 100 x 100 view box, light grey on the buttons' dark tiles.
    const juce::String head (R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100">)");
    const juce::String tail ("</svg>");

    // Appended after the base drawing, since SVG paints later elements on top.
    const auto crossOver = juce::String (R"(<path d="M15 15 L85 85 M85 15 L15 85" stroke="#ff097a" stroke-width="9"/>)");
    const auto speaker = juce::String (R"(<path d="M15 38 L35 38 L58 18 L58 82 L35 62 L15 62 Z" fill="#ddd"/>)");
    // The even-odd rule turns the small circles into holes in the disc. Each arc ends 0.1 beside
    // its start, because SVG leaves out an arc whose two ends coincide.
    const auto midi = juce::String (R"(<path fill="#ddd" fill-rule="evenodd" d="M50 12 A38 38 0 1 1 49.9 12 Z M30 47 A6 6 0 1 0 30.1 47 Z M70 47 A6 6 0 1 0 70.1 47 Z M50 28 A6 6 0 1 0 50.1 28 Z M36 32 A6 6 0 1 0 36.1 32 Z M64 32 A6 6 0 1 0 64.1 32 Z"/>)");
    // Only the two outer stubs; each bypass variant adds its own middle part between x 30 and 70.
    const auto bypass = juce::String (R"(<path d="M10 50 L30 50 M70 50 L90 50" stroke="#ddd" stroke-width="8" fill="none"/>)");

    // Already a complete SVG document, so it gets no head or tail.
    if (name == "Power")
        return powerSymbolSvg;

    if (name == "Bypass")
        return head + bypass + R"(<path d="M30 50 L68 34" stroke="#ddd" stroke-width="8"/>)" + tail;

    if (name == "BypassOn")
        return head + bypass + R"(<path d="M30 50 L30 25 L70 25 L70 50" stroke="#ddd" stroke-width="8" fill="none"/>)" + tail;

    if (name == "Speaker")
        return head + speaker + R"(<path d="M68 35 Q78 50 68 65 M76 27 Q92 50 76 73" stroke="#ddd" stroke-width="6" fill="none"/>)" + tail;

    if (name == "SpeakerOff")
        return head + speaker + crossOver + tail;

    if (name == "Midi")
        return head + midi + tail;

    if (name == "MidiOff")
        return head + midi + crossOver + tail;

    if (name == "Isolate")
        return head + R"(<path d="M50 10 L85 25 L85 50 Q85 78 50 92 Q15 78 15 50 L15 25 Z" fill="none" stroke="#ddd" stroke-width="8"/>)" + tail;

    if (name == "Cog")
        return head + R"(<path fill="#ddd" fill-rule="evenodd" d="M44 5 L56 5 L58 18 L70 23 L80 15 L88 23 L80 33 L85 44 L95 46 L95 56 L85 58 L80 69 L88 79 L79 87 L69 80 L58 84 L56 95 L44 95 L42 84 L31 80 L21 87 L13 79 L20 69 L15 58 L5 56 L5 46 L15 44 L20 33 L12 23 L21 15 L31 23 L42 18 Z M50 35 A15 15 0 1 0 50.1 35 Z"/>)" + tail;

    if (name == "Cross")
        return head + R"(<path d="M20 10 L50 40 L80 10 L90 20 L60 50 L90 80 L80 90 L50 60 L20 90 L10 80 L40 50 L10 20 Z" fill="#ddd"/>)" + tail;

    // Names are compared with case, so "power" ends up here as well and gives an empty text.
    return {};
}
