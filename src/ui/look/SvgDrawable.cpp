/*
 * Builds drawables from SVG text by way of an XML parse.
 */
#include "ui/look/SvgDrawable.h"

// The header's extern declaration gives this constant external linkage; a namespace-scope const is
// otherwise local to its source file.
const char* const powerSymbolSvg = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100">)"
                                   R"(<path id="PowerSymbol" d="M35 25 A30 30 0 1 0 65 25" stroke="#ddd" stroke-width="9" fill="none"/>)"
                                   R"(<path d="M50 12 L50 50" stroke="#ddd" stroke-width="9"/></svg>)";

std::unique_ptr<juce::Drawable> createDrawableFromSvg (const juce::String& svgText)
{
    if (svgText.isEmpty())
        return {};

    if (auto xml = juce::parseXML (svgText))
        return juce::Drawable::createFromSVG (*xml);

    return {};
}
