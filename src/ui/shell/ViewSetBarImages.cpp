/*
 * Wraps a named path in a small SVG document and lets JUCE turn it into a drawable.
 */
#include "ui/shell/ViewSetBarImages.h"

juce::String ViewSetBarImages::getPath (const juce::String& name)
{
    // With the even-odd rule nested outlines alternate: the eye is filled, the disc of radius 20
    // is cut out and the one of radius 10 is filled again. The arcs end 0.1 beside their start
    // because SVG drops an arc whose two ends coincide.
    if (name == "Eye")          return "M6 50 Q50 8 94 50 Q50 92 6 50 Z M50 30 A20 20 0 1 0 50.1 30 Z M50 40 A10 10 0 1 1 49.9 40 Z";
    if (name == "Plus")         return "M44 14 L56 14 L56 44 L86 44 L86 56 L56 56 L56 86 L44 86 L44 56 L14 56 L14 44 L44 44 Z";
    if (name == "ExpandDown")   return "M14 30 L50 66 L86 30 L94 38 L50 82 L6 38 Z";
    return {};
}

std::unique_ptr<juce::Drawable> ViewSetBarImages::create (const juce::String& name, const juce::String& fill)
{
    const auto path = getPath (name);

    if (path.isEmpty())
        return {};

    const auto xml = juce::parseXML ("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 100 100\"><path fill-rule=\"evenodd\" d=\""
                                     + path + "\" fill=\"" + (fill.isNotEmpty() ? fill : juce::String ("#000000")) + "\"/></svg>");
    return xml != nullptr ? juce::Drawable::createFromSVG (*xml) : nullptr;
}
