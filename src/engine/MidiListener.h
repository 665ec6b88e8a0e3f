#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

class MidiInputDevice;

//==============================================================================
/**
    Receives every message of a MIDI input device, on the device's MIDI thread. Listeners only queue
    what they receive (or act without waiting); they never wait for the message thread.
*/
class MidiListener
{
public:
    virtual ~MidiListener() = default;

    virtual void handleIncomingMidiMessage (MidiInputDevice* source, const juce::MidiMessage& message) = 0;
};
