#pragma once

#include "engine/MidiPortInfo.h"

#include <juce_audio_basics/juce_audio_basics.h>

class MidiInputDispatcher;

/**
    An opened MIDI input port of the port layer (MidiPortLayer::openInput).

    Its callback runs on the layer's one MIDI thread, whatever back-end the port belongs to, with each
    message's timestamp in seconds on the clock of Time::getMillisecondCounterHiRes(). Deleting the port
    closes it; once the destructor has returned, its callback is not running and is never called again.
    Delete it on any thread but the MIDI thread (not from inside its own callback).

    The back-ends derive from this class: they hand what arrives on their own threads to post().
*/
class MidiInputPort
{
public:
    /** Receives the messages of one input port, on the MIDI thread. */
    class Callback
    {
    public:
        virtual ~Callback() = default;
        virtual void handleIncomingMidiMessage (MidiInputPort& source, const juce::MidiMessage& message) = 0;
    };

    virtual ~MidiInputPort();

    const MidiPortInfo& getInfo() const noexcept        { return info; }

protected:
    MidiInputPort (const MidiPortInfo& info, Callback& callback, MidiInputDispatcher& dispatcher);

    /** False when the MIDI thread has no room for another port: such a port receives nothing. */
    bool isRegistered() const noexcept                  { return tag >= 0; }

    /** Any thread, lock-free: queues one message for the MIDI thread; the caller then wakes it with
        wakeMidiThread() (once for a run of messages). False when the message was dropped.
    */
    bool post (double timestampSeconds, const void* data, int size) noexcept;
    void wakeMidiThread() noexcept;

private:
    friend class MidiInputDispatcher;
    void deliver (const juce::MidiMessage& message)     { callback.handleIncomingMidiMessage (*this, message); }

    const MidiPortInfo info;
    Callback& callback;
    MidiInputDispatcher& dispatcher;
    const int tag;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiInputPort)
};
