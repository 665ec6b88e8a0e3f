#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The built-in icons of the view-set bar, each a single path on a 100 x 100 view box: "Eye" (show or
    hide the plug-in windows), "Plus" (add a set) and "ExpandDown" (show all sets). The fill is an SVG
    colour; an empty one leaves the path black. Each call parses a fresh drawable the caller owns; an
    unknown name gives null.
*/
class ViewSetBarImages
{
public:
    static std::unique_ptr<juce::Drawable> create (const juce::String& name, const juce::String& fill = {});

private:
    static juce::String getPath (const juce::String& name);
};
