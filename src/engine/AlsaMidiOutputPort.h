#pragma once

#include "engine/MidiOutputPort.h"
#include "engine/graph/LightweightSemaphore.h"

#include <juce_audio_devices/juce_audio_devices.h>

/**
    An output port of the ALSA sequencer, opened through JUCE.

    JUCE's ALSA output must not be written from several threads at once, so the port has a sender thread
    of its own: it sleeps until messages are queued and writes them to the port one by one.
*/
class AlsaMidiOutputPort  : public MidiOutputPort,
                            private juce::Thread
{
public:
    /** Opens the ALSA port with JUCE's identifier; none when it cannot be opened. */
    static std::unique_ptr<MidiOutputPort> open (const MidiPortInfo& info, const juce::String& alsaIdentifier);

    ~AlsaMidiOutputPort() override;

private:
    AlsaMidiOutputPort (const MidiPortInfo& info, std::unique_ptr<juce::MidiOutput> output);

    void messagesQueued() noexcept override;
    void run() override;

    std::unique_ptr<juce::MidiOutput> output;
    graph::LightweightSemaphore queued { 0, 100 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AlsaMidiOutputPort)
};
