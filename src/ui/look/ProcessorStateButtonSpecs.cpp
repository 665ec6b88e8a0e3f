/*
 * Holds the table of button descriptions and the routine that puts one on an IconButton. A caller
 * fetches a Spec by value, may alter its copy, and passes it to apply().
 */
#include "ui/look/ProcessorStateButtonSpecs.h"

// The initialisers follow the field order of Spec: name, tooltip, normal image, toggled image,
// toggled colour.
ProcessorStateButtonSpecs::Spec ProcessorStateButtonSpecs::get (State state)
{
    switch (state)
    {
        case State::power:
            return { "powerButton", "Toggle processing of this plugin.\nWhen processing is turned off, the plugin's DSP code is not executed, saving CPU",
                     "Power", {}, onColour };
        case State::bypass:
            return { "bypassButton", "Toggle audio bypass.\nWhen bypass is on the audio inputs are routed directly to the outputs",
                     "Bypass", "BypassOn", alertColour };
        case State::audioMute:
            return { "audioMuteButton", "Mute the audio output of this plugin", "Speaker", "SpeakerMuted", alertColour };
        case State::midiMute:
            return { "midiMuteButton", "Toggle Midi Mute for this plugin.\nWhen MIDI Mute is on no new notes or controllers are sent to the plugin",
                     "Midi", "MidiMuted", alertColour };
        case State::isolate:
            return { "isolateButton", "Exclude plugin from all automation", "Isolate", {}, alertColour };
        case State::view:
            return { "viewPluginButton", "View / Hide the plugins editor window", "Eye", "EyeGreen", 0 };
        case State::options:
            return { "optionsButton", "Show options menu", {}, {}, 0 };
    }

    // Reached only by a value outside the enum; the switch has no default, so compilers can warn
    // when a new state lacks a case.
    jassertfalse;
    return {};
}

void ProcessorStateButtonSpecs::apply (const Spec& spec, IconButton& button, const ImageFactory& createImage)
{
    button.setName (spec.name);
    button.setTooltip (spec.tooltip);

    if (createImage != nullptr)
    {
        const auto normal = spec.normalImage.isNotEmpty() ? createImage (spec.normalImage) : nullptr;
        const auto toggled = spec.toggledImage.isNotEmpty() ? createImage (spec.toggledImage) : nullptr;
        // setImages() copies what it gets, so these local drawings may be destroyed afterwards. A
        // null one leaves the button's present drawing in place.
        button.setImages (normal.get(), nullptr, toggled.get());
    }

    if (spec.toggledColour != 0)
        button.setColour (IconButton::backgroundOnColourId, juce::Colour (spec.toggledColour));
}
