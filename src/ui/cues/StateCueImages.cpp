/*
 * Supplies button drawings by name, building three from SVG text here and leaving every other name
 * to NavigatorImages.
 */
#include "ui/cues/StateCueImages.h"

#include "ui/panels/DockImages.h"
#include "ui/panels/NavigatorImages.h"

std::unique_ptr<juce::Drawable> StateCueImages::create (const juce::String& name)
{
    // On a 100 x 100 view box, as the program's other state drawings.
    if (name == "BypassColour" || name == "BypassBlack")
    {
        // Both bypass variants share one shape. DOT and ARROW are placeholders that replace fills
        // in at each occurrence, so neither word may appear elsewhere in the SVG text. For
        // "BypassBlack" both become #000000.
        const auto colour = name == "BypassColour";
        return DockImages::fromSvgText (juce::String (R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100">
                  <circle cx="50" cy="60" r="14" fill="DOT"/>
                  <path d="M16 72 A36 36 0 0 1 78 37" fill="none" stroke="ARROW" stroke-width="9" stroke-linecap="round"/>
                  <path d="M84 27 L66 41 L87 48 Z" fill="ARROW"/></svg>)")
                                            .replace ("DOT", colour ? "#48e87d" : "#000000")
                                            .replace ("ARROW", colour ? "#17a8a8" : "#000000"));
    }

    // Both paths have no fill, so the button's background shows through the outline.
    if (name == "SpeakerOutline")
        return DockImages::fromSvgText (R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100">
                  <path d="M10 36 L30 36 L56 12 L56 88 L30 64 L10 64 Z" fill="none" stroke="#1a1a1a" stroke-width="7" stroke-linejoin="round"/>
                  <path d="M68 30 Q84 50 68 70" fill="none" stroke="#1a1a1a" stroke-width="7"/></svg>)");

    return NavigatorImages::create (name);
}
