/*
 * Turns an icon name into a drawable by looking up path data and a fill colour and setting both
 * into a one-path SVG document, which JUCE parses.
 */
#include "ui/shell/AppBarImages.h"

juce::String AppBarImages::getPath (const juce::String& name)
{
    if (name == "Update")       return "M50 12 A38 38 0 1 1 14 62 L26 58 A26 26 0 1 0 50 24 L50 38 L28 18 L50 0 Z";
    if (name == "Plus")         return "M42 10 L58 10 L58 42 L90 42 L90 58 L58 58 L58 90 L42 90 L42 58 L10 58 L10 42 L42 42 Z";
    if (name == "TapNormal")    return "M36 8 A10 10 0 0 1 56 8 L56 48 L80 52 Q90 54 88 66 L82 92 L34 92 L14 62 Q10 52 22 52 L36 62 Z";
    if (name == "TapPressed")   return "M36 24 A10 10 0 0 1 56 24 L56 56 L80 60 Q90 62 88 72 L82 92 L34 92 L14 66 Q10 58 22 58 L36 68 Z";
    if (name == "HC_Fader")     return "M20 10 L28 10 L28 40 L36 40 L36 56 L28 56 L28 90 L20 90 L20 56 L12 56 L12 40 L20 40 Z "
                                       "M72 10 L80 10 L80 60 L88 60 L88 76 L80 76 L80 90 L72 90 L72 76 L64 76 L64 60 L72 60 Z";
    if (name == "QuickAssign")  return "M58 4 L22 56 L46 56 L38 96 L80 38 L54 38 Z";
    // The empty string marks an unknown name; create tests for it.
    return {};
}

juce::String AppBarImages::getFill (const juce::String& name)
{
    if (name == "Plus")         return "#48e87d";
    if (name == "TapNormal")    return "rgb(163, 211, 156)";
    if (name == "TapPressed")   return "#000000";
    if (name == "QuickAssign")  return "rgb(37, 167, 252)";
    // Serves "Update" and "HC_Fader". An unknown name would get it too, but create returns before
    // asking for its colour.
    return "#41aaf7";
}

std::unique_ptr<juce::Drawable> AppBarImages::create (const juce::String& name)
{
    const auto path = getPath (name);

    if (path.isEmpty())
        return {};

    // Path and colour enter the attributes unescaped, so neither may contain a double quote, < or
    // &.
    const auto xml = juce::parseXML ("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 100 100\"><path d=\""
                                     + path + "\" fill=\"" + getFill (name) + "\"/></svg>");
    // parseXML gives null for malformed text, and the caller then gets null as well.
    return xml != nullptr ? juce::Drawable::createFromSVG (*xml) : nullptr;
}
