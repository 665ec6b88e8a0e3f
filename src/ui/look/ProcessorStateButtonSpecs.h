#pragma once

#include <functional>

#include "ui/look/IconButton.h"

/**
    How a processor's state buttons look wherever they stand (wire view boxes, navigator rows, chain
    view boxes, the plug-in header bar): per state the button's name, tooltip, drawings and toggled-on
    background colour. A place takes a state's description, changes only what differs there, and
    applies it to its button; what a click does stays with the place.

    The drawings are named as NavigatorImages names them; places with drawings of their own leave
    them aside.
*/
class ProcessorStateButtonSpecs
{
public:
    enum class State { power, bypass, audioMute, midiMute, isolate, view, options };

    struct Spec
    {
        juce::String name;                      // also the id test tools find the button by
        juce::String tooltip;
        juce::String normalImage, toggledImage; // empty: none
        juce::uint32 toggledColour = 0;         // 0: the button's default
    };

    static Spec get (State);

    using ImageFactory = std::function<std::unique_ptr<juce::Drawable> (const juce::String&)>;

    /** Names the button and gives it the tooltip, the toggled-on colour unless it is 0 and, with an
        image factory, the normal and toggled-on drawings (no pressed one). */
    static void apply (const Spec&, IconButton&, const ImageFactory& createImage = nullptr);

    static constexpr juce::uint32 onColour = 0xff99eb3f;
    static constexpr juce::uint32 alertColour = 0xffff097a;
};
