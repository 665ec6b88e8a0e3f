#pragma once

#include <juce_core/juce_core.h>

/** Names of the MIDI device setup as "DefaultMidiDeviceSetup.xml" and the project's "MidiDevices" tree
    carry them. Each unit that includes this holds its own copy.
*/
namespace MidiDeviceSetupIDs
{
    static const juce::Identifier midiDeviceSetup ("MidiDeviceSetup");
    static const juce::Identifier midiDevices ("MidiDevices");
    static const juce::Identifier midiInputDevices ("MidiInputDevices");
    static const juce::Identifier inputDevice ("InputDevice");
    static const juce::Identifier midiOutputDevices ("MidiOutputDevices");
    static const juce::Identifier outputDevice ("OutputDevice");

    static const juce::Identifier id ("ID");
    static const juce::Identifier hwName ("HWname");
    static const juce::Identifier hwIndex ("HWindex");
    static const juce::Identifier userLabel ("UserLabel");
    static const juce::Identifier thruDeviceId ("ThruDeviceId");
    static const juce::Identifier thruDeviceName ("ThruDeviceName");
    static const juce::Identifier enabled ("Enabled");

    static const juce::String defaultSetupFileName ("DefaultMidiDeviceSetup.xml");
}
