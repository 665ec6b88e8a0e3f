#include "ui/panels/PanelIcons.h"

namespace
{
    struct Icon { const char* name; const char* svg; };

    // All on a 100 x 100 view box.
    const Icon icons[] =
    {
        { "TransportPlay.svg",
          R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100">
            <path fill="#99eb3f" d="M25 12 L85 50 L25 88 Z"/></svg>)" },
        { "TransportPlaying",
          R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100">
            <path fill="#99eb3f" d="M22 15 L42 15 L42 85 L22 85 Z M58 15 L78 15 L78 85 L58 85 Z"/></svg>)" },
        { "ReturnToZero",
          R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100">
            <path fill="#e6e6e6" d="M15 15 L27 15 L27 85 L15 85 Z M85 15 L85 85 L32 50 Z"/></svg>)" },
        { "TapTempo",
          R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100">
            <circle cx="50" cy="50" r="30" fill="none" stroke="#e6e6e6" stroke-width="8"/>
            <circle cx="50" cy="50" r="10" fill="#e6e6e6"/></svg>)" },
        { "TapTempoOn",
          R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100">
            <circle cx="50" cy="50" r="34" fill="#ffffff"/>
            <circle cx="50" cy="50" r="12" fill="#ff097a"/></svg>)" },
        { "MidiSync",
          R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100">
            <path fill="none" stroke="#e6e6e6" stroke-width="8" d="M20 50 A30 30 0 0 1 75 33 M80 50 A30 30 0 0 1 25 67"/>
            <path fill="#e6e6e6" d="M66 22 L88 30 L76 48 Z M34 78 L12 70 L24 52 Z"/></svg>)" },
        { "AddGreen",
          R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100">
            <path fill="#48e87d" d="M42 12 L58 12 L58 42 L88 42 L88 58 L58 58 L58 88 L42 88 L42 58 L12 58 L12 42 L42 42 Z"/></svg>)" },
        { "Rename",
          R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100">
            <path fill="#e6e6e6" d="M64 14 L86 36 L38 84 L14 88 L18 64 Z"/>
            <path fill="#3b3b3b" d="M24 68 L32 76 L22 78 Z"/></svg>)" },
        { "TrashPink",
          R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100">
            <path fill="#ff4295" d="M36 10 L64 10 L64 18 L86 18 L86 28 L14 28 L14 18 L36 18 Z M20 34 L80 34 L74 90 L26 90 Z"/></svg>)" },
    };
}

const char* PanelIcons::getSvgText (const juce::String& name)
{
    for (const auto& icon : icons)
        if (name == icon.name)
            return icon.svg;

    return nullptr;
}

std::unique_ptr<juce::Drawable> PanelIcons::create (const juce::String& name)
{
    if (auto* text = getSvgText (name))
        if (auto xml = juce::parseXML (juce::String (text)))
            return juce::Drawable::createFromSVG (*xml);

    return {};
}
