/*
 * Looks up an SVG text by name and turns it into a drawable. A request runs through create(),
 * which fetches the text from getSvgText() and hands it to fromSvgText(), the one place that
 * parses. An unmatched name takes the same path as an empty text, so neither step has an error
 * case of its own. No state is kept between calls.
 */
#include "ui/panels/DockImages.h"
#include "ui/look/SvgDrawable.h"

// Names are compared exactly, case included. The four arrow names end in ".svg" and the others do
// not, so a new name must be spelled the same here and at its callers.
juce::String DockImages::getSvgText (const juce::String& name)
{
    // Button images: #96989d with a black outline, sized as the buttons show them.
    if (name == "DockAreaContract.svg")
        return R"(<svg xmlns="http://www.w3.org/2000/svg" width="13.62" height="10.031" viewBox="0 0 13.62 10.031">
                  <path d="M6.3 0.5 L0.8 4.6 Q0.4 5.0 0.8 5.4 L6.3 9.5 Z" fill="#96989d" stroke="#000" stroke-width="1"/>
                  <path d="M13.1 0.5 L7.6 4.6 Q7.2 5.0 7.6 5.4 L13.1 9.5 Z" fill="#96989d" stroke="#000" stroke-width="1"/></svg>)";

    if (name == "DockAreaExpand.svg")
        return R"(<svg xmlns="http://www.w3.org/2000/svg" width="13.66" height="10.031" viewBox="0 0 13.66 10.031">
                  <path d="M0.5 0.5 L6.0 4.6 Q6.4 5.0 6.0 5.4 L0.5 9.5 Z" fill="#96989d" stroke="#000" stroke-width="1"/>
                  <path d="M7.3 0.5 L12.8 4.6 Q13.2 5.0 12.8 5.4 L7.3 9.5 Z" fill="#96989d" stroke="#000" stroke-width="1"/></svg>)";

    if (name == "DockPanelDown.svg")
        return R"(<svg xmlns="http://www.w3.org/2000/svg" width="13" height="13" viewBox="0 0 13 13">
                  <path d="M1 3 L12 3 Q12.5 3.4 12.1 3.9 L6.9 10.6 Q6.5 11 6.1 10.6 L0.9 3.9 Q0.5 3.4 1 3 Z" fill="#96989d" stroke="#000" stroke-width="1"/></svg>)";

    // The path of DockPanelDown.svg with x and y swapped: the start (1, 3) becomes (3, 1), which
    // turns the triangle from pointing down to pointing right.
    if (name == "DockPanelRolledUp.svg")
        return R"(<svg xmlns="http://www.w3.org/2000/svg" width="13" height="13" viewBox="0 0 13 13">
                  <path d="M3 1 L3 12 Q3.4 12.5 3.9 12.1 L10.6 6.9 Q11 6.5 10.6 6.1 L3.9 0.9 Q3.4 0.5 3 1 Z" fill="#96989d" stroke="#000" stroke-width="1"/></svg>)";

    if (name == "XWhite")
        return R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100">
                  <path d="M20 10 L50 40 L80 10 L90 20 L60 50 L90 80 L80 90 L50 60 L20 90 L10 80 L40 50 L10 20 Z" fill="#ddd"/></svg>)";

    // Side-panel icons, all on a 100 x 100 view box.
    if (name == "Audio")
        return R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100">
                  <path d="M10 30 L70 30 L70 18 L92 38 L70 58 L70 46 L10 46 Z" fill="#48e87d"/>
                  <path d="M90 62 L30 62 L30 50 L8 70 L30 90 L30 78 L90 78 Z" fill="#41aaf7"/></svg>)";

    // Even-odd filling turns the five small circles inside the disc into holes. Each arc ends 0.1
    // away from its start, because an SVG arc whose end points coincide draws nothing; Z closes
    // the gap.
    if (name == "Midi-Black")
        return R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100">
                  <path id="Midi-Black" fill="#1a1a1a" fill-rule="evenodd" d="M50 8 A42 42 0 1 1 49.9 8 Z M30 45 A6 6 0 1 0 30.1 45 Z M70 45 A6 6 0 1 0 70.1 45 Z M50 25 A6 6 0 1 0 50.1 25 Z M36 28 A6 6 0 1 0 36.1 28 Z M64 28 A6 6 0 1 0 64.1 28 Z"/></svg>)";

    // Later shapes paint over earlier ones. The circle sits right of the middle, starting at x =
    // 56 - 19 = 37, which keeps it clear of the white letter that ends at x = 30.
    if (name == "PluginSnapshots")
        return R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100">
                  <path d="M8 30 L30 30 L38 18 L62 18 L70 30 L92 30 L92 84 L8 84 Z" fill="#41aaf7"/>
                  <circle cx="56" cy="57" r="19" fill="#48e87d"/>
                  <path d="M14 38 L24 38 Q30 38 30 45 Q30 52 24 52 L19 52 L19 62 L14 62 Z" fill="#fff"/></svg>)";

    // Even-odd filling cuts the three bars out of the sheet, so the background shows through them.
    if (name == "Presets")
        return R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100">
                  <path id="Presets" fill="#eac778" d="M15 12 L70 12 L85 27 L85 88 L15 88 Z M28 40 L72 40 L72 46 L28 46 Z M28 56 L72 56 L72 62 L28 62 Z M28 72 L60 72 L60 78 L28 78 Z" fill-rule="evenodd"/></svg>)";

    if (name == "Navigator")
        return R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100">
                  <path id="Navigator" fill="#48e87d" d="M50 6 L62 38 L94 50 L62 62 L50 94 L38 62 L6 50 L38 38 Z"/></svg>)";

    if (name == "CueList")
        return R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100">
                  <path id="CueList" fill="#41aaf7" d="M10 15 L20 15 L20 25 L10 25 Z M30 15 L90 15 L90 25 L30 25 Z M10 45 L20 45 L20 55 L10 55 Z M30 45 L90 45 L90 55 L30 55 Z M10 75 L20 75 L20 85 L10 85 Z M30 75 L90 75 L90 85 L30 85 Z"/></svg>)";

    // The stroked lines are fitted to the circle of radius 20 around (50, 57): they run from 30 to
    // 70 across and from 37 to 77 down. Moving the circle means moving them too.
    if (name == "GlobalSnapshots")
        return R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100">
                  <path d="M8 30 L30 30 L38 18 L62 18 L70 30 L92 30 L92 84 L8 84 Z" fill="#41aaf7"/>
                  <circle cx="50" cy="57" r="20" fill="#48e87d"/>
                  <path d="M30 57 L70 57 M50 37 L50 77 M36 44 Q50 52 64 44 M36 70 Q50 62 64 70" stroke="#41aaf7" stroke-width="3" fill="none"/></svg>)";

    if (name == "Play")
        return R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100">
                  <path id="Play" fill="#48e87d" d="M22 10 L86 50 L22 90 Z"/></svg>)";

    if (name == "Workspace")
        return R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100">
                  <path id="Workspace" fill="#41aaf7" fill-rule="evenodd" d="M6 14 L94 14 L94 86 L6 86 Z M12 26 L30 26 L30 80 L12 80 Z M36 26 L88 26 L88 80 L36 80 Z"/></svg>)";

    return {};
}

std::unique_ptr<juce::Drawable> DockImages::create (const juce::String& name)
{
    return fromSvgText (getSvgText (name));
}

std::unique_ptr<juce::Drawable> DockImages::fromSvgText (const juce::String& svgText)
{
    return createDrawableFromSvg (svgText);
}
