#include "engine/MidiInputDevice.h"
#include "engine/AudioProcessorNode.h"

#include <algorithm>

namespace
{
    constexpr double defaultSampleRate = 44100.0;

    // As the framework's collector: after a pause of more than this many block lengths, the messages
    // older than that are dropped, but never younger ones than the least kept: a message stamped by the
    // server's frames can be that much older than a block whose callback a busy machine ran late.
    constexpr int maxBlocksKept = 32;
    constexpr double leastKeptMs = 200.0;
}

MidiInputDevice::MidiInputDevice (std::shared_ptr<MidiPortLayer> portLayer)
    : MidiDeviceProcessor (std::move (portLayer)),
      fanOut (std::make_unique<FanOut>())
{
    publishedFanOut = fanOut.get();
    eventBytes.malloc ((size_t) collector.getMaxEventSize());
}

MidiInputDevice::~MidiInputDevice()
{
    // First of all, so that no callback runs while the rest goes.
    midiInput.reset();
}

//==============================================================================
void MidiInputDevice::setHardwareDevice (int index)
{
    if (index == hardwareIndex)
        return;

    hardwareIndex = index;

    if (index < 0)
    {
        midiInput.reset();
        return;
    }

    const auto port = getAvailablePorts()[index];     // an empty description past the end opens nothing
    midiInput = port.identifier.isNotEmpty() ? ports->openInput (port.identifier, *this) : nullptr;

    if (midiInput != nullptr && name.isEmpty())
        name = midiInput->getInfo().name;
}

juce::String MidiInputDevice::getHardwareName() const
{
    return midiInput != nullptr ? midiInput->getInfo().name : juce::String ("No Device");
}

//==============================================================================
void MidiInputDevice::addMidiListener (MidiListener* listener)
{
    if (listener == nullptr || hasMidiListener (listener))
        return;

    auto next = std::make_unique<FanOut> (copyFanOut());
    next->listeners.push_back (listener);
    publish (std::move (next));
}

void MidiInputDevice::removeMidiListener (MidiListener* listener)
{
    if (! hasMidiListener (listener))
        return;

    auto next = std::make_unique<FanOut> (copyFanOut());
    auto& listeners = next->listeners;
    listeners.erase (std::find (listeners.begin(), listeners.end(), listener));
    publish (std::move (next));
}

bool MidiInputDevice::hasMidiListener (MidiListener* listener) const
{
    const auto& listeners = fanOut->listeners;
    return std::find (listeners.begin(), listeners.end(), listener) != listeners.end();
}

void MidiInputDevice::setThruDevice (std::shared_ptr<MidiOutputDevice> device)
{
    const auto newId = device != nullptr ? device->getId() : thruNotConnected;
    setThruLink (std::move (device), newId);
}

void MidiInputDevice::setThruDeviceMissing()
{
    setThruLink (nullptr, thruDeviceMissing);
}

void MidiInputDevice::setThruDeviceGone()
{
    setThruLink (nullptr, thruDeviceGone);
}

std::shared_ptr<MidiOutputDevice> MidiInputDevice::getThruDevice() const
{
    return fanOut->thruDevice;
}

juce::String MidiInputDevice::getThruDeviceName() const
{
    if (thruDeviceId == thruNotConnected)
        return "Not Connected";

    if (thruDeviceId == thruDeviceMissing)
        return "Device Missing";

    return fanOut->thruDevice != nullptr ? fanOut->thruDevice->getName() : juce::String();
}

void MidiInputDevice::setThruLink (std::shared_ptr<MidiOutputDevice> device, int newId)
{
    auto next = std::make_unique<FanOut> (copyFanOut());
    next->thruDevice = std::move (device);
    publish (std::move (next));
    thruDeviceId = newId;
}

void MidiInputDevice::publish (std::unique_ptr<FanOut> next)
{
    // Never on the MIDI thread: waiting there for its own walk would never end.
    publishedFanOut.store (next.get());
    fanOutReaders.waitForReaders();
    fanOut = std::move (next);
}

//==============================================================================
void MidiInputDevice::prepareToPlay (double newSampleRate, int)
{
    sampleRate = newSampleRate > 0.0 ? newSampleRate : defaultSampleRate;
    discardBeforeMs = juce::Time::getMillisecondCounterHiRes();
}

void MidiInputDevice::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    processBlockAt (midi, buffer.getNumSamples(), juce::Time::getMillisecondCounterHiRes());
}

// The graph's thread: no locks, no allocation (at most what the node's buffer has room for), no waiting.
void MidiInputDevice::processBlockAt (juce::MidiBuffer& midi, int numSamples, double nowMs)
{
    if (numSamples <= 0)
        return;

    const auto samplesPerMs = sampleRate.load() * 0.001;

    // Messages queued while no block ran (the engine stopped) must not come out all at once later. While
    // blocks run, a message that reached the device late (its thread held up) still plays, at the block's
    // start: its age then tells of the delivery, not of a stopped engine.
    const auto keptMs = juce::jmax (maxBlocksKept * numSamples / samplesPerMs, leastKeptMs);
    const auto noBlockRan = nowMs - lastBlockMs > keptMs;
    const auto oldestMs = juce::jmax (noBlockRan ? nowMs - keptMs : 0.0, discardBeforeMs.load());
    const auto spanStartMs = juce::jmax (lastBlockMs, oldestMs);
    const auto spanSamples = juce::jmax (1, juce::roundToInt ((nowMs - spanStartMs) * samplesPerMs));
    lastBlockMs = nowMs;

    const auto passOn = isEnabled();
    auto roomLeft = AudioEngine::nodeMidiBufferBytes;
    MidiEventQueue::Header header;

    while (collector.peek (header))
    {
        const auto stampMs = header.timestamp * 1000.0;
        const auto space = AudioEngine::getMidiBufferSpace (header.size);

        if (! passOn || stampMs < oldestMs || space > AudioEngine::nodeMidiBufferBytes)
        {
            collector.pop (nullptr);
            continue;
        }

        if (space > roomLeft)
            break;

        collector.pop (eventBytes);
        roomLeft -= space;

        // A message left over from a full block, stamped before this span, goes to its start.
        const auto offset = (stampMs - spanStartMs) * samplesPerMs;
        const auto position = spanSamples > numSamples ? offset * numSamples / spanSamples
                                                       : offset + (numSamples - spanSamples);
        midi.addEvent (eventBytes, header.size, (int) juce::jlimit (0.0, numSamples - 1.0, position));
    }
}

// MIDI thread: no locks, no allocation, never waits for the message thread.
void MidiInputDevice::handleIncomingMidiMessage (MidiInputPort&, const juce::MidiMessage& message)
{
    if (! isEnabled())
        return;

    const auto timestamp = message.getTimeStamp() > 0.0 ? message.getTimeStamp()
                                                        : juce::Time::getMillisecondCounterHiRes() * 0.001;
    collector.push (0, timestamp, message.getRawData(), message.getRawDataSize());

    const auto phase = fanOutReaders.enter();

    if (auto* current = publishedFanOut.load())
    {
        if (current->thruDevice != nullptr)
            current->thruDevice->sendMessageNow (message);

        // Every listener, a learn's among them: a message that teaches a trigger still reaches the
        // beat clock, the controllers and the lists (the trigger it teaches ignores it, see
        // isMessageLearnedFrom).
        const auto& listeners = current->listeners;

        for (auto i = listeners.size(); i-- > 0;)
            listeners[i]->handleIncomingMidiMessage (this, message);
    }

    fanOutReaders.exit (phase);
}
