#include "engine/JackMidiBackend.h"

#include "engine/FreeDescriptors.h"
#include "engine/JackMidiInputPort.h"
#include "engine/JackMidiOutputPort.h"
#include "engine/MidiInputDispatcher.h"

#include <algorithm>

namespace
{
    const juce::String identifierPrefix ("jack:");

    juce::String toJackName (const MidiPortInfo& port)
    {
        return port.identifier.fromFirstOccurrenceOf (identifierPrefix, false, false);
    }
}

JackMidiBackend::JackMidiBackend (MidiInputDispatcher& midiThread)
    : dispatcher (midiThread)
{
}

JackMidiBackend::~JackMidiBackend()
{
    // Every port must be deleted before the back-end.
    for (auto& port : inputs)
        jassertquiet (port.load() == nullptr);

    for (auto& port : outputs)
        jassertquiet (port.load() == nullptr);

    close();
}

//==============================================================================
bool JackMidiBackend::open (const juce::String& clientName)
{
    close();

    // libjack ends the process when one of its opens fails part way through.
    if (! FreeDescriptors::atLeast (FreeDescriptors::forJackClient))
    {
        error = "Too many open files to open a JACK client";
        return false;
    }

    jack_status_t status {};
    client = jack_client_open (clientName.toRawUTF8(), JackNoStartServer, &status);

    if (client == nullptr)
    {
        error = "Could not connect to the JACK server (status 0x" + juce::String::toHexString ((int) status) + ")";
        return false;
    }

    serverGone = false;
    sampleRate = (double) jack_get_sample_rate (client);
    frameClock = {};
    jack_set_process_callback (client, processCallback, this);
    jack_set_sample_rate_callback (client, sampleRateCallback, this);
    jack_on_shutdown (client, shutdownCallback, this);

    // The client is activated with its first port: until then the server does not wake its process
    // thread every period for nothing.
    active = false;
    error.clear();
    return true;
}

void JackMidiBackend::close()
{
    if (client == nullptr)
        return;

    // libjack frees the clients of a server that ended as soon as the process opens its next client
    // (the audio device looks for its server every second), so such a client is only forgotten.
    if (active && ! serverGone.load())
        jack_deactivate (client);    // no process callback runs after this

    active = false;

    releasePorts (inputs);
    releasePorts (outputs);

    if (! serverGone.load())
        jack_client_close (client);

    client = nullptr;
}

bool JackMidiBackend::isOpen() const noexcept
{
    return client != nullptr && ! serverGone.load();
}

bool JackMidiBackend::hasLostServer() const noexcept
{
    return client != nullptr && serverGone.load();
}

juce::String JackMidiBackend::getClientName() const
{
    return client != nullptr ? juce::String::fromUTF8 (jack_get_client_name (client)) : juce::String();
}

//==============================================================================
bool JackMidiBackend::isOwnIdentifier (const juce::String& identifier)
{
    return identifier.startsWith (identifierPrefix);
}

juce::Array<MidiPortInfo> JackMidiBackend::getInputs() const
{
    return listPorts (JackPortIsOutput);
}

juce::Array<MidiPortInfo> JackMidiBackend::getOutputs() const
{
    return listPorts (JackPortIsInput);
}

juce::Array<MidiPortInfo> JackMidiBackend::listPorts (unsigned long flags) const
{
    juce::Array<MidiPortInfo> ports;

    if (! isOpen())
        return ports;

    // The program's own ports are left out: connecting one to another would feed MIDI back into itself.
    const auto ownPrefix = getClientName() + ":";

    if (auto** names = jack_get_ports (client, nullptr, JACK_DEFAULT_MIDI_TYPE, flags))
    {
        for (auto** name = names; *name != nullptr; ++name)
        {
            auto fullName = juce::String::fromUTF8 (*name);

            if (! fullName.startsWith (ownPrefix))
                ports.add ({ fullName, identifierPrefix + fullName });
        }

        jack_free (names);
    }

    return ports;
}

std::unique_ptr<MidiInputPort> JackMidiBackend::openInput (const MidiPortInfo& source, MidiInputPort::Callback& callback)
{
    auto port = std::make_unique<JackMidiInputPort> (*this, source, callback, dispatcher);
    return port->isOpen() ? std::move (port) : nullptr;
}

std::unique_ptr<MidiOutputPort> JackMidiBackend::openOutput (const MidiPortInfo& destination)
{
    auto port = std::make_unique<JackMidiOutputPort> (*this, destination);
    return port->isOpen() ? std::move (port) : nullptr;
}

//==============================================================================
void JackMidiBackend::attach (JackMidiInputPort& port, const MidiPortInfo& source)            { attachPort (port, source, inputs, true); }
void JackMidiBackend::attach (JackMidiOutputPort& port, const MidiPortInfo& destination)      { attachPort (port, destination, outputs, false); }
void JackMidiBackend::detach (JackMidiInputPort& port)                                         { detachPort (port, inputs); }
void JackMidiBackend::detach (JackMidiOutputPort& port)                                        { detachPort (port, outputs); }

template <typename Port>
void JackMidiBackend::attachPort (Port& port, const MidiPortInfo& other, PortTable<Port>& table, bool asInput)
{
    jassert (port.jackPort == nullptr);

    for (auto& slot : table)
    {
        if (slot.load() != nullptr)
            continue;

        // The process callback has the port before any other client can reach it, so that the port's
        // buffer is written (an output's cleared) in every cycle in which it is connected: a reader of
        // a buffer never written gets an invalid one.
        port.jackPort = registerPort (other, asInput);

        if (port.jackPort == nullptr)
            return;

        slot.store (&port);

        if (! activateAndConnect (port.jackPort, other, asInput))
            detachPort (port, table);

        return;
    }
}

template <typename Port>
void JackMidiBackend::detachPort (Port& port, PortTable<Port>& table)
{
    // Disconnected while the process callback still has it: a reader of an output that is no longer
    // written would get its last block again. The server drops the connection from its next cycle on;
    // a port unregistered in the cycle that still has it connected reads as an invalid buffer there.
    if (port.jackPort != nullptr && ! serverGone.load() && jack_port_connected (port.jackPort) > 0)
    {
        jack_port_disconnect (client, port.jackPort);
        waitForNextCycle();
    }

    for (auto& slot : table)
    {
        if (slot.load() == &port)
        {
            slot.store (nullptr);
            waitUntilOutsideProcess();
        }
    }

    if (port.jackPort != nullptr && ! serverGone.load())
        jack_port_unregister (client, port.jackPort);

    port.jackPort = nullptr;

    if (active && ! serverGone.load() && ! hasAttachedPorts())
    {
        jack_deactivate (client);
        active = false;
    }
}

bool JackMidiBackend::hasAttachedPorts() const noexcept
{
    const auto isUsed = [] (const auto& slot) { return slot.load() != nullptr; };
    return std::any_of (inputs.begin(), inputs.end(), isUsed) || std::any_of (outputs.begin(), outputs.end(), isUsed);
}

template <typename Port>
void JackMidiBackend::releasePorts (PortTable<Port>& table)
{
    for (auto& slot : table)
        if (auto* port = slot.exchange (nullptr))
            port->jackPort = nullptr;
}

jack_port_t* JackMidiBackend::registerPort (const MidiPortInfo& other, bool asInput)
{
    if (! isOpen())
    {
        error = "The program is not connected to a JACK server";
        return nullptr;
    }

    const auto name = findFreePortName ((asInput ? "from " : "to ") + toJackName (other).replaceCharacter (':', '/'));
    auto* port = jack_port_register (client, name.toRawUTF8(), JACK_DEFAULT_MIDI_TYPE,
                                     asInput ? JackPortIsInput : JackPortIsOutput, 0);

    if (port == nullptr)
        error = "Could not make the JACK port " + name;

    return port;
}

bool JackMidiBackend::activateAndConnect (jack_port_t* port, const MidiPortInfo& other, bool asInput)
{
    // Only an active client's ports can be connected.
    if (! active)
    {
        if (jack_activate (client) != 0)
        {
            error = "Could not activate the JACK client";
            return false;
        }

        active = true;
    }

    const auto otherName = toJackName (other);
    const auto* ownName = jack_port_name (port);
    const auto result = asInput ? jack_connect (client, otherName.toRawUTF8(), ownName)
                                : jack_connect (client, ownName, otherName.toRawUTF8());

    if (result != 0)
    {
        error = "Could not connect the JACK port " + juce::String::fromUTF8 (jack_port_short_name (port)) + " to "
              + otherName + " (error " + juce::String (result) + ")";
        return false;
    }

    return true;
}

juce::String JackMidiBackend::findFreePortName (const juce::String& wanted) const
{
    // Two devices may open the same port; each gets a port of its own.
    const auto base = wanted.substring (0, 200);
    const auto prefix = getClientName() + ":";
    auto name = base;

    for (int number = 2; jack_port_by_name (client, (prefix + name).toRawUTF8()) != nullptr; ++number)
        name = base + " " + juce::String (number);

    return name;
}

void JackMidiBackend::waitForNextCycle() const noexcept
{
    // A cycle that begins after this one has begun runs on the server's newest connections. Without
    // cycles (an inactive client, a stalled server) there is nothing to wait for, hence the bound.
    const auto first = cyclesBegun.load();
    const auto deadline = juce::Time::getMillisecondCounter() + maxCycleWaitMs;

    while (active && ! serverGone.load() && cyclesBegun.load() - first < 2
           && juce::Time::getMillisecondCounter() < deadline)
        juce::Thread::sleep (1);
}

void JackMidiBackend::waitUntilOutsideProcess() const noexcept
{
    // A cycle that began before the slot was cleared may still use the port; one that begins after
    // cannot see it.
    while (insideProcess.load())
        juce::Thread::yield();
}

//==============================================================================
int JackMidiBackend::processCallback (jack_nframes_t numFrames, void* backend)
{
    return static_cast<JackMidiBackend*> (backend)->process (numFrames);
}

int JackMidiBackend::sampleRateCallback (jack_nframes_t newRate, void* backend)
{
    static_cast<JackMidiBackend*> (backend)->sampleRate = (double) newRate;
    return 0;
}

void JackMidiBackend::shutdownCallback (void* backend)
{
    static_cast<JackMidiBackend*> (backend)->serverGone = true;
}

int JackMidiBackend::process (jack_nframes_t numFrames) noexcept
{
    // JACK's process thread: no locks, no allocation, no logging, no waiting.
    insideProcess.store (true);
    cyclesBegun.fetch_add (1);

    const auto rate = sampleRate.load();
    const auto secondsPerFrame = 1.0 / rate;
    const auto firstFrameSeconds = frameClock.getFirstFrameSeconds (jack_last_frame_time (client), numFrames, rate,
                                                                    juce::Time::getMillisecondCounterHiRes() * 0.001);

    auto received = false;

    for (auto& slot : inputs)
        if (auto* port = slot.load())
            received = port->readEvents (numFrames, firstFrameSeconds, secondsPerFrame) || received;

    for (auto& slot : outputs)
        if (auto* port = slot.load())
            port->writeEvents (numFrames);

    insideProcess.store (false);

    if (received)
        dispatcher.wake();

    return 0;
}
