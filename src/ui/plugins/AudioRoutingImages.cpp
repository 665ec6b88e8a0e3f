/*
 * Looks up an SVG text by symbol name and parses it into a drawable on each call. Names must match
 * exactly, case included, and an unmatched one yields an empty text.
 */
#include "ui/plugins/AudioRoutingImages.h"
#include "ui/look/SvgDrawable.h"

std::unique_ptr<juce::Drawable> AudioRoutingImages::create (const juce::String& name)
{
    return createDrawableFromSvg (getSvgText (name));
}

juce::String AudioRoutingImages::getSvgText (const juce::String& name)
{
    const juce::String head (R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100">)");
    const juce::String tail ("</svg>");

    // Two plugs, one in and one out, meeting at a bus bar.
    if (name == "IOConfig")
        return head + R"(<path fill="#41aaf7" d="M8 22 L40 22 L40 34 L8 34 Z M8 66 L40 66 L40 78 L8 78 Z M40 12 L52 12 L52 88 L40 88 Z M52 44 L80 44 L80 32 L94 50 L80 68 L80 56 L52 56 Z"/>)" + tail;

    // The even-odd rule cuts the two slots out of the can as holes, whichever way their outlines
    // run.
    if (name == "Trash")
        return head + R"(<path fill="#ff4295" fill-rule="evenodd" d="M38 6 L62 6 L62 14 L86 14 L86 24 L14 24 L14 14 L38 14 Z M20 30 L80 30 L74 94 L26 94 Z M34 40 L37 84 L44 84 L42 40 Z M58 40 L56 84 L63 84 L66 40 Z"/>)" + tail;

    return {};
}
