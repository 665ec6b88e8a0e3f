#pragma once

#include "engine/MidiOutputPort.h"

#include <jack/jack.h>

class JackMidiBackend;

/**
    An output of the program's JACK client: a JACK MIDI port of its own, connected to the chosen port of
    another client. Any other JACK client may connect to it as well. The JACK process callback is the
    port's one sender: each cycle it writes what has been queued into the port's buffer.
*/
class JackMidiOutputPort  : public MidiOutputPort
{
public:
    JackMidiOutputPort (JackMidiBackend& backend, const MidiPortInfo& destination);
    ~JackMidiOutputPort() override;

    /** False when the JACK port could not be made or connected; such a port is thrown away. */
    bool isOpen() const noexcept                    { return jackPort != nullptr; }

    /** JACK's process thread: writes the queued messages into this cycle's buffer, as many as fit. */
    void writeEvents (jack_nframes_t numFrames) noexcept;

private:
    friend class JackMidiBackend;

    JackMidiBackend& backend;
    jack_port_t* jackPort = nullptr;    // null once the client has closed

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (JackMidiOutputPort)
};
