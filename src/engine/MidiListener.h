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

    /** Asked before any listener of the device receives the message. A listener that takes it for
        itself (a MIDI learn) returns true, and then no listener receives it: a message the operator
        plays to teach a trigger does not also fire what listens for it.
    */
    virtual bool catchMidiMessage (MidiInputDevice*, const juce::MidiMessage&)     { return false; }
};
