#pragma once

#include "engine/MidiFrameClock.h"
#include "engine/MidiInputPort.h"
#include "engine/MidiOutputPort.h"

#include <jack/jack.h>

#include <array>
#include <atomic>

class JackMidiInputPort;
class JackMidiOutputPort;

/**
    MIDI through a JACK server: the program becomes a JACK client of its own, so that any other client,
    inside or outside the program, can connect to its MIDI inputs and outputs.

    The ports to choose from are the other clients' MIDI ports, by full port name; identifiers are
    "jack:" followed by that name. Opening one registers a port of the program's client (one per opened
    input or output, named "from " or "to " and the other port's name) and connects the two. The process
    callback passes what arrived on the inputs to the MIDI thread and writes the outputs' queues into
    their buffers. The client is active only while it has ports, so that without any it costs the
    process nothing per period.

    Opening, closing and the ports' own opening and closing happen on the message thread. Ports outlive
    a closed client (or a server that went away) as dead ports that send and receive nothing; every port
    must be deleted before the back-end.
*/
class JackMidiBackend
{
public:
    explicit JackMidiBackend (MidiInputDispatcher& dispatcher);
    ~JackMidiBackend();

    //==============================================================================
    /** Connects to the default JACK server (the one JACK_DEFAULT_SERVER names, else "default") as a
        client of that name, without starting a server; false, with getLastError(), when it cannot.
    */
    bool open (const juce::String& clientName);
    void close();

    /** True while the client is open and its server runs. */
    bool isOpen() const noexcept;

    /** True from the moment the server of the open client has gone until the next open() or close(). */
    bool hasLostServer() const noexcept;

    /** Why the client or the last port could not be opened. */
    const juce::String& getLastError() const noexcept   { return error; }

    /** The client's name as the server gave it (with a number added when the name was taken). */
    juce::String getClientName() const;

    //==============================================================================
    /** True for identifiers of this back-end. */
    static bool isOwnIdentifier (const juce::String& identifier);

    /** The other clients' MIDI ports that send (inputs) or receive (outputs); empty while not open. */
    juce::Array<MidiPortInfo> getInputs() const;
    juce::Array<MidiPortInfo> getOutputs() const;

    /** Opens a port of the lists above; none when it cannot be opened. */
    std::unique_ptr<MidiInputPort> openInput (const MidiPortInfo& source, MidiInputPort::Callback& callback);
    std::unique_ptr<MidiOutputPort> openOutput (const MidiPortInfo& destination);

private:
    friend class JackMidiInputPort;
    friend class JackMidiOutputPort;

    static constexpr int maxPorts = 256;
    template <typename Port> using PortTable = std::array<std::atomic<Port*>, maxPorts>;

    void attach (JackMidiInputPort& port, const MidiPortInfo& source);
    void attach (JackMidiOutputPort& port, const MidiPortInfo& destination);
    void detach (JackMidiInputPort& port);
    void detach (JackMidiOutputPort& port);

    template <typename Port> void attachPort (Port& port, const MidiPortInfo& other, PortTable<Port>& table, bool asInput);
    template <typename Port> void detachPort (Port& port, PortTable<Port>& table);
    template <typename Port> void releasePorts (PortTable<Port>& table);

    jack_port_t* registerPort (const MidiPortInfo& other, bool asInput);
    bool activateAndConnect (jack_port_t* port, const MidiPortInfo& other, bool asInput);
    bool hasAttachedPorts() const noexcept;
    juce::String findFreePortName (const juce::String& wanted) const;
    juce::Array<MidiPortInfo> listPorts (unsigned long flags) const;
    void waitUntilOutsideProcess() const noexcept;
    void waitForNextCycle() const noexcept;

    static constexpr juce::uint32 maxCycleWaitMs = 200;

    static int processCallback (jack_nframes_t numFrames, void* backend);
    static int sampleRateCallback (jack_nframes_t newRate, void* backend);
    static void shutdownCallback (void* backend);
    int process (jack_nframes_t numFrames) noexcept;

    MidiInputDispatcher& dispatcher;
    jack_client_t* client = nullptr;
    juce::String error;
    std::atomic<bool> serverGone { false }, insideProcess { false };
    std::atomic<juce::uint32> cyclesBegun { 0 };
    bool active = false;    // message thread: activated while it has ports
    std::atomic<double> sampleRate { 0.0 };
    MidiFrameClock frameClock;              // the process thread's, reset while no client runs
    PortTable<JackMidiInputPort> inputs {};
    PortTable<JackMidiOutputPort> outputs {};

    JUCE_DECLARE_NON_COPYABLE (JackMidiBackend)
};
