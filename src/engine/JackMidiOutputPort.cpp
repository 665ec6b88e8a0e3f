#include "engine/JackMidiOutputPort.h"

#include "engine/JackMidiBackend.h"

#include <jack/midiport.h>

JackMidiOutputPort::JackMidiOutputPort (JackMidiBackend& owner, const MidiPortInfo& destination)
    : MidiOutputPort (destination), backend (owner)
{
    backend.attach (*this, destination);
}

JackMidiOutputPort::~JackMidiOutputPort()
{
    backend.detach (*this);
}

void JackMidiOutputPort::writeEvents (jack_nframes_t numFrames) noexcept
{
    // JACK's process thread: no locks, no allocation, no logging, no waiting.
    auto* buffer = jack_port_get_buffer (jackPort, numFrames);
    jack_midi_clear_buffer (buffer);
    auto wroteAny = false;

    // Room is checked before reserving: libjack reports a failed reservation on standard error.
    while (auto size = (size_t) getNextMessageSize())
    {
        auto* destination = size <= jack_midi_max_event_size (buffer) ? jack_midi_event_reserve (buffer, 0, size)
                                                                       : nullptr;
        if (destination != nullptr)
        {
            takeNextMessage (destination);
            wroteAny = true;
        }
        else if (! wroteAny)
        {
            takeNextMessage (nullptr);    // longer than an empty buffer holds: it could never leave
        }
        else
        {
            break;                        // the rest leaves with the next cycle
        }
    }
}
