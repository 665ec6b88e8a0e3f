/*
 * Turns a name into a freshly parsed drawing that the caller owns; names match exactly, including
 * case and the ".svg" ending.
 */
#include "ui/views/WireViewImages.h"

#include "ui/panels/DockImages.h"

std::unique_ptr<juce::Drawable> WireViewImages::create (const juce::String& name)
{
    // On a 100 x 100 view box, so that each fills its button.
    if (name == "ZoomPlus.svg")
        return DockImages::fromSvgText (R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100">
            <path d="M42 14 L58 14 L58 42 L86 42 L86 58 L58 58 L58 86 L42 86 L42 58 L14 58 L14 42 L42 42 Z" fill="#ade861"/></svg>)");

    if (name == "ZoomMinus.svg")
        return DockImages::fromSvgText (R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100">
            <path d="M14 42 L86 42 L86 58 L14 58 Z" fill="#ade861"/></svg>)");

    // The dashes make the teeth: a stroke of 14 on radius 26 covers radii 19 to 33, in dashes of
    // 10 with gaps of 6, around a solid ring from 10 to 18.
    if (name == "Options")
        return DockImages::fromSvgText (R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100">
            <circle cx="50" cy="50" r="26" fill="none" stroke="#1a1a1a" stroke-width="14" stroke-dasharray="10 6"/>
            <circle cx="50" cy="50" r="14" fill="none" stroke="#1a1a1a" stroke-width="8"/></svg>)");

    return {};
}
