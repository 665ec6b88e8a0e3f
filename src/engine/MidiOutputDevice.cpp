#include "engine/MidiOutputDevice.h"

MidiOutputDevice::MidiOutputDevice (std::shared_ptr<MidiPortLayer> portLayer)
    : MidiDeviceProcessor (std::move (portLayer))
{
}

MidiOutputDevice::~MidiOutputDevice()
{
    close();
}

//==============================================================================
void MidiOutputDevice::setHardwareDevice (int index)
{
    if (index == hardwareIndex)
        return;

    hardwareIndex = index;
    hardwareName = "No Device";

    if (index < 0)
    {
        close();
        return;
    }

    const auto available = getAvailablePorts();
    const auto port = available[index];     // an empty description past the end opens nothing

    ready = false;
    replacePort (port.identifier.isNotEmpty() ? ports->openOutput (port.identifier) : nullptr);
    hardwareName = port.name;

    if (midiOutput == nullptr)
    {
        hardwareIndex = -2;
        return;
    }

    if (name.isEmpty())
        name = hardwareName;

    ready = true;
}

void MidiOutputDevice::close()
{
    ready = false;
    replacePort (nullptr);
}

void MidiOutputDevice::replacePort (std::unique_ptr<MidiOutputPort> newPort)
{
    publishedPort.store (newPort.get());

    // A send that saw the old port finishes before the port goes.
    if (midiOutput != nullptr)
        senders.waitForReaders();

    midiOutput = std::move (newPort);
}

bool MidiOutputDevice::sendMessageNow (const juce::MidiMessage& message) noexcept
{
    // Any thread: no locks, no allocation, no waiting.
    const auto phase = senders.enter();
    auto* port = publishedPort.load();
    const auto sent = port != nullptr && port->sendMessageNow (message);
    senders.exit (phase);
    return sent;
}

// The graph's thread: no locks, no waiting, no allocation of its own (system exclusive messages
// included, such as a surface's display texts).
void MidiOutputDevice::processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer& midi)
{
    if (! ready.load())
        return;

    const auto phase = senders.enter();

    if (auto* port = publishedPort.load())
    {
        auto& aux = getAuxMidiFifo();

        while (aux.popInto (midi, 0)) {}

        port->sendBlockOfMessagesNow (midi);
    }

    senders.exit (phase);
}
