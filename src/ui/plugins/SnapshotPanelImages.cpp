/*
 * Maps a button name to an SVG text compiled into the program and has it parsed into a drawable:
 * the helper adds the svg root element, and create picks the shapes by exact, case-sensitive
 * comparison.
 */
#include "ui/plugins/SnapshotPanelImages.h"
#include "ui/look/SvgDrawable.h"

namespace
{
    juce::String svg (const char* shapes)
    {
        // The first literal becomes a juce::String so that + joins text; two plain character
        // pointers cannot be added in C++.
        return juce::String ("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 100 100\">") + shapes + "</svg>";
    }
}

std::unique_ptr<juce::Drawable> SnapshotPanelImages::create (const juce::String& name)
{
    if (name == "Create")
        return createDrawableFromSvg (svg ("<path fill=\"#48e87d\" d=\"M42 20h16v22h22v16H58v22H42V58H20V42h22z\"/>"));

    // The two adjacent literals join into one path, whose second M starts the other arrow.
    if (name == "Update")
        return createDrawableFromSvg (svg ("<path fill=\"#41aaf7\" d=\"M50 18a32 32 0 0 1 30 21l8-4-3 22-19-10 7-3a22 22 0 0 0-41 6H22a32 32 0 0 1 28-32z"
                                           "M50 82a32 32 0 0 1-30-21l-8 4 3-22 19 10-7 3a22 22 0 0 0 41-6h10a32 32 0 0 1-28 32z\"/>"));

    if (name == "Recall")
        return createDrawableFromSvg (svg ("<path fill=\"#48e87d\" d=\"M44 20v16c22 0 36 14 36 44-8-16-20-22-36-22v16L16 48z\"/>"));

    if (name == "Rename")
        return createDrawableFromSvg (svg ("<path fill=\"#000000\" d=\"M66 16l18 18-44 44-22 4 4-22zM28 66l-2 8 8-2z\"/>"));

    if (name == "Delete")
        return createDrawableFromSvg (svg ("<path fill=\"#ff4295\" d=\"M38 16h24v6h18v8H20v-8h18zM26 34h48l-4 50H30zM38 42v34h6V42zM56 42v34h6V42z\"/>"));

    return nullptr;
}
