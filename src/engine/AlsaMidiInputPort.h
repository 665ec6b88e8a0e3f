#pragma once

#include "engine/MidiInputPort.h"

#include <juce_audio_devices/juce_audio_devices.h>

/**
    An input port of the ALSA sequencer, opened through JUCE.

    JUCE calls back on its ALSA input thread; the port stamps each message with the time of arrival and
    passes it to the MIDI thread, so that ALSA and JACK inputs reach their callbacks on the same thread.
*/
class AlsaMidiInputPort  : public MidiInputPort,
                           private juce::MidiInputCallback
{
public:
    /** Opens the ALSA port with JUCE's identifier; none when it cannot be opened. */
    static std::unique_ptr<MidiInputPort> open (const MidiPortInfo& info, const juce::String& alsaIdentifier,
                                                Callback& callback, MidiInputDispatcher& dispatcher);

    ~AlsaMidiInputPort() override;

private:
    AlsaMidiInputPort (const MidiPortInfo& info, Callback& callback, MidiInputDispatcher& dispatcher);

    void handleIncomingMidiMessage (juce::MidiInput* source, const juce::MidiMessage& message) override;

    std::unique_ptr<juce::MidiInput> input;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AlsaMidiInputPort)
};
