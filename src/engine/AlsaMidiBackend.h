#pragma once

#include "engine/MidiInputPort.h"
#include "engine/MidiOutputPort.h"

#include <juce_audio_devices/juce_audio_devices.h>

/**
    MIDI through the ALSA sequencer, by way of JUCE. A machine without a sequencer (no sound hardware,
    as on CI machines) lists no ports here.

    Identifiers are "alsa:" followed by JUCE's identifier of the port.
*/
class AlsaMidiBackend
{
public:
    explicit AlsaMidiBackend (MidiInputDispatcher& dispatcher);

    /** True for identifiers of this back-end. */
    static bool isOwnIdentifier (const juce::String& identifier);

    juce::Array<MidiPortInfo> getInputs() const;
    juce::Array<MidiPortInfo> getOutputs() const;

    /** Opens a port of the lists above; none when it cannot be opened. */
    std::unique_ptr<MidiInputPort> openInput (const MidiPortInfo& port, MidiInputPort::Callback& callback);
    std::unique_ptr<MidiOutputPort> openOutput (const MidiPortInfo& port);

private:
    static juce::Array<MidiPortInfo> toPortInfos (const juce::Array<juce::MidiDeviceInfo>& devices);
    static juce::String toAlsaIdentifier (const MidiPortInfo& port);

    MidiInputDispatcher& dispatcher;

    JUCE_DECLARE_NON_COPYABLE (AlsaMidiBackend)
};
