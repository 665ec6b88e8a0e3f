#include "engine/MidiInputDevice.h"

namespace
{
    constexpr double defaultSampleRate = 44100.0;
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

std::shared_ptr<MidiOutputDevice> MidiInputDevice::getThruDevice() const
{
    return fanOut->thru;
}

juce::String MidiInputDevice::getThruDeviceName() const
{
    if (thruDeviceId == thruNotConnected)
        return "Not Connected";

    if (thruDeviceId == thruDeviceMissing)
        return "Device Missing";

    return fanOut->thru != nullptr ? fanOut->thru->getName() : juce::String();
}

void MidiInputDevice::setThruLink (std::shared_ptr<MidiOutputDevice> device, int newId)
{
    auto next = std::make_unique<FanOut> (copyFanOut());
    next->thru = std::move (device);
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

// The graph's thread: no locks, no allocation (the node's buffer has room reserved), no waiting.
void MidiInputDevice::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const auto nowMs = juce::Time::getMillisecondCounterHiRes();
    const auto rate = sampleRate.load();
    const auto numSamples = buffer.getNumSamples();

    // The first block, or one after a long pause, covers just its own length.
    const auto blockMs = numSamples * 1000.0 / rate;

    if (lastBlockMs <= 0.0 || nowMs - lastBlockMs > 1000.0)
        lastBlockMs = nowMs - blockMs;

    // The messages that arrived since the last block are spread over this one by arrival time; a span
    // longer than the block is squeezed into it, a shorter one fills its end.
    const auto spanSamples = juce::jmax (1, juce::roundToInt ((nowMs - lastBlockMs) * 0.001 * rate));
    const auto discardBefore = discardBeforeMs.load();
    const auto passOn = isEnabled();
    MidiEventQueue::Header header;

    while (collector.peek (header))
    {
        const auto stampMs = header.timestamp * 1000.0;

        if (! passOn || stampMs < discardBefore)
        {
            collector.pop (nullptr);
            continue;
        }

        collector.pop (eventBytes);

        const auto offset = juce::roundToInt ((stampMs - lastBlockMs) * 0.001 * rate);
        const auto position = spanSamples > numSamples ? (juce::int64) offset * numSamples / spanSamples
                                                       : (juce::int64) (numSamples - spanSamples + offset);
        midi.addEvent (eventBytes, header.size, (int) juce::jlimit ((juce::int64) 0, (juce::int64) juce::jmax (0, numSamples - 1), position));
    }

    lastBlockMs = nowMs;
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
        if (current->thru != nullptr)
            current->thru->sendMessageNow (message);

        for (auto i = current->listeners.size(); i-- > 0;)
            current->listeners[i]->handleIncomingMidiMessage (this, message);
    }

    fanOutReaders.exit (phase);
}
