/*
 * Copies each cycle's MIDI events from a JACK buffer to the base class's post; the back-end's
 * process callback reaches the port only between attach and detach.
 */
#include "engine/JackMidiInputPort.h"

#include "engine/JackMidiBackend.h"

#include <jack/midiport.h>

JackMidiInputPort::JackMidiInputPort (JackMidiBackend& owner, const MidiPortInfo& source, Callback& callback,
                                      MidiInputDispatcher& dispatcher)
    : MidiInputPort (source, callback, dispatcher), backend (owner)
{
    // Otherwise jackPort stays null, isOpen() is false and openInput returns null.
    if (isRegistered())
        backend.attach (*this, source);
}

JackMidiInputPort::~JackMidiInputPort()
{
    backend.detach (*this);
}

bool JackMidiInputPort::readEvents (jack_nframes_t numFrames, double firstFrameSeconds, double secondsPerFrame) noexcept
{
    // JACK's process thread: no locks, no allocation, no logging, no waiting.
    auto* buffer = jack_port_get_buffer (jackPort, numFrames);
    const auto numEvents = jack_midi_get_event_count (buffer);
    auto posted = false;

    for (jack_nframes_t i = 0; i < numEvents; ++i)
    {
        jack_midi_event_t event;

        // post stands left of || so that it still runs after an earlier event was posted. At 48000
        // Hz, frame 240 is stamped 5 ms after firstFrameSeconds.
        if (jack_midi_event_get (&event, buffer, i) == 0)
            posted = post (firstFrameSeconds + event.time * secondsPerFrame, event.buffer, (int) event.size) || posted;
    }

    return posted;
}
