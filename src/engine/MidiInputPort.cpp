/*
 * Ties a port's lifetime to a dispatcher slot: if add() finds none free, the tag is -1 and both
 * posting and removal are skipped.
 */
#include "engine/MidiInputPort.h"

#include "engine/MidiInputDispatcher.h"

// The tag is initialised last, because add() already makes this port visible to the MIDI thread.
MidiInputPort::MidiInputPort (const MidiPortInfo& portInfo, Callback& portCallback, MidiInputDispatcher& midiThread)
    : info (portInfo), callback (portCallback), dispatcher (midiThread), tag (midiThread.add (*this))
{
}

MidiInputPort::~MidiInputPort()
{
    if (isRegistered())
        dispatcher.remove (*this);
}

bool MidiInputPort::post (double timestampSeconds, const void* data, int size) noexcept
{
    return isRegistered() && dispatcher.push (tag, timestampSeconds, data, size);
}

void MidiInputPort::wakeMidiThread() noexcept
{
    dispatcher.wake();
}
