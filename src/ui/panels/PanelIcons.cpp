/*
 * Keeps a constant table of named SVG texts and turns one of them into a drawable on request. A
 * request goes from create to getSvgText, which searches the table, then through the XML parser to
 * JUCE's SVG reader. Nothing is cached, so two drawables made from the same name are independent,
 * and asking again costs another search and parse. A caller has to check the result before using
 * it.
 */
#include "ui/panels/PanelIcons.h"

namespace
{
    // Both pointers refer to string literals, which last as long as the program, so a text handed
    // out from the table never has to be freed. Adding an icon takes one more entry and no other
    // change, as the lookup loops over whatever the array holds.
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
        { "UpdateBlue",
          R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100">
            <path fill="none" stroke="#41aaf7" stroke-width="10" d="M20 50 A30 30 0 0 1 75 30 M80 50 A30 30 0 0 1 25 70"/>
            <path fill="#41aaf7" d="M64 16 L90 22 L80 46 Z M36 84 L10 78 L20 54 Z"/></svg>)" },
        { "RecallGreen",
          R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100">
            <path fill="none" stroke="#48e87d" stroke-width="10" d="M30 30 A30 30 0 1 0 50 20"/>
            <path fill="#48e87d" d="M16 14 L46 18 L24 42 Z"/></svg>)" },
        { "Lettering",
          R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100">
            <path fill="#000000" d="M10 78 L28 22 L40 22 L58 78 L46 78 L42 64 L26 64 L22 78 Z M29 54 L39 54 L34 36 Z M64 40 L90 40 L90 48 L64 48 Z M64 60 L90 60 L90 68 L64 68 Z"/></svg>)" },
        { "FolderGreen",
          R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100">
            <path fill="#48e87d" d="M10 22 L40 22 L48 32 L90 32 L90 80 L10 80 Z"/></svg>)" },
        { "FunnelGreen",
          R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100">
            <path fill="#48e87d" d="M10 14 L90 14 L58 52 L58 86 L42 76 L42 52 Z"/></svg>)" },
        { "Cogwheel",
          R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100">
            <path fill="#000000" fill-rule="evenodd" d="M44 8 L56 8 L58 22 L68 26 L79 17 L87 25 L78 36 L82 46 L92 48 L92 60 L78 62 L74 72 L83 83 L75 91 L64 82 L54 86 L52 96 L44 96 L42 86 L32 82 L21 91 L13 83 L22 72 L18 62 L8 60 L8 48 L18 46 L22 36 L13 25 L21 17 L32 26 L42 22 Z M50 36 A16 16 0 1 0 50.1 36 Z"/></svg>)" },
        { "MidiBlue",
          R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100">
            <path fill="#41aaf7" fill-rule="evenodd" d="M50 8 A42 42 0 1 0 50.1 8 Z M50 20 A30 30 0 1 1 49.9 20 Z"/>
            <path fill="#41aaf7" d="M44 24 L56 24 L56 34 L44 34 Z M25 45 A5 5 0 1 0 25.1 45 Z M75 45 A5 5 0 1 0 75.1 45 Z M32 28 A5 5 0 1 0 32.1 28 Z M68 28 A5 5 0 1 0 68.1 28 Z M50 38 A5 5 0 1 0 50.1 38 Z"/></svg>)" },
    };
}

// Compares the whole name, with case, and a suffix counts as part of it: "TransportPlay.svg" is
// found, but "TransportPlay" is not.
const char* PanelIcons::getSvgText (const juce::String& name)
{
    // The first match wins, so a second entry under a name already in use would never be reached.
    for (const auto& icon : icons)
        if (name == icon.name)
            return icon.svg;

    return nullptr;
}

std::unique_ptr<juce::Drawable> PanelIcons::create (const juce::String& name)
{
    // The parsed XML tree lives only until the return. The drawable outlives it, since the SVG
    // reader builds its own shapes from the tree.
    if (auto* text = getSvgText (name))
        if (auto xml = juce::parseXML (juce::String (text)))
            return juce::Drawable::createFromSVG (*xml);

    // Reached in two cases: the name is not in the table, or its text is not well-formed XML. A
    // slip in one of the texts, such as an unclosed tag, therefore shows up as a missing picture
    // at run time and not as a build error.
    return {};
}
