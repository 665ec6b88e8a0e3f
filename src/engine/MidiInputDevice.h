#pragma once

#include "engine/MidiDeviceProcessor.h"
#include "engine/MidiEventQueue.h"
#include "engine/MidiListener.h"
#include "engine/MidiOutputDevice.h"
#include "engine/graph/ReaderGate.h"

/**
    One MIDI input port of the machine as the engine sees it: a router node whose MIDI output carries
    what arrived from the port since the last block, and the source from which the rest of the program
    receives live MIDI.

    On the MIDI thread each message of an enabled device is queued for the next block, sent at once to
    the linked thru output and handed to every registered MidiListener, the last registered first.

    The listener list and the thru link change on the message thread while the MIDI thread walks them.
    A change publishes a new, immutable copy and frees the old one once no walk can still be using it,
    so the MIDI thread never waits, and a listener that has been removed is never called again once
    removeMidiListener has returned.
*/
class MidiInputDevice  : public MidiDeviceProcessor,
                         public MidiInputPort::Callback
{
public:
    explicit MidiInputDevice (std::shared_ptr<MidiPortLayer> portLayer);
    ~MidiInputDevice() override;

    //==============================================================================
    void setHardwareDevice (int index) override;

    /** The open port's name, or "No Device". */
    juce::String getHardwareName() const override;
    juce::Array<MidiPortInfo> getAvailablePorts() const override  { return ports->getAvailableInputs(); }

    bool hasOpenPort() const noexcept                   { return midiInput != nullptr; }

    //==============================================================================
    /** Appends the listener unless it is already registered; null is ignored. */
    void addMidiListener (MidiListener* listener);

    /** Removes the listener; once this returns, the MIDI thread no longer calls it. */
    void removeMidiListener (MidiListener* listener);

    bool hasMidiListener (MidiListener* listener) const;

    //==============================================================================
    /** "Not Connected" and "Device Missing" thru links. */
    static constexpr int thruNotConnected = -1;
    static constexpr int thruDeviceMissing = -2;

    /** Links the output that receives every message at once; null clears the link. */
    void setThruDevice (std::shared_ptr<MidiOutputDevice> device);

    /** Clears the link because the stored output is not there. */
    void setThruDeviceMissing();

    /** The id of a link whose output has been removed: no device holds it or can be given it, so no
        later output takes the link over; the thru name is empty. */
    static constexpr int thruDeviceGone = 0;

    /** Clears the link because its output is being removed. */
    void setThruDeviceGone();

    std::shared_ptr<MidiOutputDevice> getThruDevice() const;

    /** -1 not connected, -2 missing, 0 gone, otherwise the linked output's id. */
    int getThruDeviceId() const noexcept                { return thruDeviceId; }

    /** "Not Connected", "Device Missing", or the linked output's name (empty when it is gone). */
    juce::String getThruDeviceName() const;

    //==============================================================================
    /** Discards what waits for the next block and takes the rate (44100 for 0) for placing messages. */
    void prepareToPlay (double sampleRate, int blockSize) override;

    /** The graph's thread: adds the messages that arrived since the last block, spread over the block
        by their arrival times; see processBlockAt. */
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;

    /** processBlock for a block of numSamples that starts at nowMs on the high-resolution millisecond
        counter.

        As the framework's MidiMessageCollector reads a block: the time since the last block, but at
        most 32 block lengths, is squeezed into the block when it is longer, or fills its end when it is
        shorter. When that time was longer than 32 block lengths (200 ms at least), the messages older
        than that are dropped; those older than the last prepareToPlay always are. One block takes no
        more than a node's MIDI buffer holds without growing (nodeMidiBufferBytes); what is left waits
        for the next block.
    */
    void processBlockAt (juce::MidiBuffer&, int numSamples, double nowMs);

    /** The port's callback, on the MIDI thread. */
    void handleIncomingMidiMessage (MidiInputPort& source, const juce::MidiMessage& message) override;

private:
    /** What the MIDI thread passes each message on to; never changed once published. */
    struct FanOut
    {
        std::vector<MidiListener*> listeners;
        std::shared_ptr<MidiOutputDevice> thruDevice;
    };

    void publish (std::unique_ptr<FanOut> next);
    void setThruLink (std::shared_ptr<MidiOutputDevice> device, int newId);
    FanOut copyFanOut() const                           { return *fanOut; }

    std::unique_ptr<MidiInputPort> midiInput;
    int thruDeviceId = thruNotConnected;

    // Owned here, read by the MIDI thread through the published pointer inside the gate.
    std::unique_ptr<FanOut> fanOut;
    std::atomic<FanOut*> publishedFanOut { nullptr };
    graph::ReaderGate fanOutReaders;

    // Messages for the next block: written by the MIDI thread, read by the graph's thread.
    MidiEventQueue collector { 1024 };
    std::atomic<double> sampleRate { 44100.0 };
    std::atomic<double> discardBeforeMs { 0.0 };
    double lastBlockMs = 0.0;                   // graph's thread only; 0 before the first block
    juce::HeapBlock<juce::uint8> eventBytes;    // graph's thread only

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiInputDevice)
};
