#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/look/IconButton.h"
#include "ui/look/ProcessorStateButtonSpecs.h"

/**
    The drawings and the buttons that the chain view's header boxes, plug-in boxes and strips share,
    so that every state button of the view is set up one way.
*/
struct ChainViewButtons
{
    enum class Icon { plus, power, bypass, mute, midiMute, isolate, listen, cog, clock, eye, eyeOn };

    static std::unique_ptr<juce::Drawable> createIcon (Icon icon);

    /** Names the component and gives it the id that test tools find it by: the component ID when
        there is one, else the name. */
    static void tag (juce::Component& component, const juce::String& name, const juce::String& componentId = {});

    /** A state button: the icon as normal drawing (and as toggled-on drawing when toggledIcon is set),
        the toggled-on background colour unless it is transparent, the listener, made visible in the
        parent. */
    static std::unique_ptr<IconButton> createStateButton (juce::Component& parent, juce::Button::Listener& listener,
                                                          const juce::String& name, const juce::String& componentId,
                                                          juce::Rectangle<int> bounds, Icon icon, std::optional<Icon> toggledIcon,
                                                          juce::Colour toggledColour, const juce::String& tooltip);

    /** A processor state button as above, with the state's name as component ID and its tooltip and
        toggled-on colour; the chain view draws its own icons. */
    static std::unique_ptr<IconButton> createStateButton (juce::Component& parent, juce::Button::Listener& listener,
                                                          const juce::String& name, const ProcessorStateButtonSpecs::Spec& spec,
                                                          juce::Rectangle<int> bounds, Icon icon, std::optional<Icon> toggledIcon);

    /** The round "+" buttons that add chains and plug-ins. */
    static std::unique_ptr<IconButton> createAddButton (const juce::String& name, const juce::String& tooltip);

    static constexpr juce::uint32 onColour = ProcessorStateButtonSpecs::onColour;
    static constexpr juce::uint32 alertColour = ProcessorStateButtonSpecs::alertColour;
};
