#include "ui/look/SvgDrawable.h"

std::unique_ptr<juce::Drawable> createDrawableFromSvg (const juce::String& svgText)
{
    if (svgText.isEmpty())
        return {};

    if (auto xml = juce::parseXML (svgText))
        return juce::Drawable::createFromSVG (*xml);

    return {};
}
