#pragma once

#include "engine/MidiInputPort.h"

#include <jack/jack.h>

class JackMidiBackend;

/**
    An input of the program's JACK client: a JACK MIDI port of its own, connected to the chosen port of
    another client. Any other JACK client may connect to it as well.
*/
class JackMidiInputPort  : public MidiInputPort
{
public:
    JackMidiInputPort (JackMidiBackend& backend, const MidiPortInfo& source, Callback& callback,
                       MidiInputDispatcher& dispatcher);
    ~JackMidiInputPort() override;

    /** False when the JACK port could not be made or connected; such a port is thrown away. */
    bool isOpen() const noexcept                    { return jackPort != nullptr && isRegistered(); }

    /** JACK's process thread: passes this cycle's events to the MIDI thread, stamping event frame f with
        firstFrameSeconds + f * secondsPerFrame. True when something was passed on.
    */
    bool readEvents (jack_nframes_t numFrames, double firstFrameSeconds, double secondsPerFrame) noexcept;

private:
    friend class JackMidiBackend;

    JackMidiBackend& backend;
    jack_port_t* jackPort = nullptr;    // null once the client has closed

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (JackMidiInputPort)
};
