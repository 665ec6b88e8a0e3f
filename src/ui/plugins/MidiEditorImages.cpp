/*
 * Turns a drawing's name into SVG text and parses that text into a new drawable on each call, with
 * nothing cached. Both activity lights share one path and differ in fill colour alone.
 */
#include "ui/plugins/MidiEditorImages.h"
#include "ui/look/SvgDrawable.h"

std::unique_ptr<juce::Drawable> MidiEditorImages::create (const juce::String& name)
{
    return createDrawableFromSvg (getSvgText (name));
}

juce::String MidiEditorImages::getSvgText (const juce::String& name)
{
    const juce::String head (R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100">)svg");
    const juce::String tail ("</svg>");

    // A five-pin DIN socket.
    auto connector = [&] (const char* fill)
    {
        // Under the even-odd rule the five small circles and the slot lie inside the big circle
        // and so become holes: the background shows through them, whatever the fill.
        return head + R"svg(<path fill=")svg" + fill + R"svg(" fill-rule="evenodd" d="M50 4 A46 46 0 1 1 49.9 4 Z M24 48 A7 7 0 1 0 24.1 48 Z M76 48 A7 7 0 1 0 76.1 48 Z M50 22 A7 7 0 1 0 50.1 22 Z M32 28 A7 7 0 1 0 32.1 28 Z M68 28 A7 7 0 1 0 68.1 28 Z M42 80 L58 80 L58 90 L42 90 Z"/>)svg" + tail;
    };

    const juce::String grey (R"svg(fill="rgb(204,204,204)" stroke="rgb(225,225,225)" stroke-width="1")svg");

    if (name == "MidiLit")
        return connector ("#41aaf7");

    if (name == "MidiUnlit")
        return connector ("#1a1a1a");

    // A note between an upward and a downward triangle.
    if (name == "Transpose")
        return head + "<path " + grey + R"svg( d="M50 2 L70 22 L30 22 Z M30 78 L70 78 L50 98 Z M54 30 L54 62 A10 8 0 1 1 48 55 L48 30 Z"/>)svg" + tail;

    // Two crossing arrows.
    if (name == "Channel")
        return head + "<path " + grey + R"svg( d="M10 25 L60 25 L60 12 L88 32 L60 52 L60 39 L10 39 Z M90 61 L40 61 L40 48 L12 68 L40 88 L40 75 L90 75 Z"/>)svg" + tail;

    // An unknown name ends here as empty text, from which create makes its null result.
    return {};
}
