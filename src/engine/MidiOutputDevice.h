#pragma once

#include "engine/AuxMidiInput.h"
#include "engine/MidiDeviceProcessor.h"
#include "engine/graph/ReaderGate.h"

/**
    One MIDI output port of the machine as the engine sees it: a router node that sends to its port the
    MIDI routed to it, plus what other parts push into its aux MIDI input (sent with its next block).
    Input devices send their thru messages through it at once, and the MIDI handler its feedback to all
    outputs.

    Every send goes through the port's one sender (MidiOutputPort), so the graph's threads, the MIDI
    thread and the message thread may send at the same time. Closing the port happens on the message
    thread: the port is unpublished first and deleted only once no sender can still be using it, so
    neither the audio nor the MIDI thread ever waits for the message thread.

    The "Use" switch only decides whether the device is offered in device choices; sending ignores it.
*/
class MidiOutputDevice  : public MidiDeviceProcessor,
                          public AuxMidiInput
{
public:
    explicit MidiOutputDevice (std::shared_ptr<MidiPortLayer> portLayer);
    ~MidiOutputDevice() override;

    //==============================================================================
    void setHardwareDevice (int index) override;

    /** The port's name as the machine lists it; "No Device" while no port is chosen. Stored as "HWname". */
    juce::String getHardwareName() const override                 { return hardwareName; }
    juce::Array<MidiPortInfo> getAvailablePorts() const override  { return ports->getAvailableOutputs(); }

    /** True while the port is open; blocks are sent only then. */
    bool isReady() const noexcept                       { return ready.load(); }

    /** Closes the port, so that nothing is sent any more. Message thread. */
    void close();

    /** Any thread, lock-free: sends the message through the port at once, when one is open. */
    bool sendMessageNow (const juce::MidiMessage& message) noexcept;

    //==============================================================================
    bool acceptsMidi() const override                   { return true; }
    bool producesMidi() const override                  { return true; }

    /** The graph's thread: sends this block's MIDI, and what waits in the aux input, all at once. */
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;

private:
    void replacePort (std::unique_ptr<MidiOutputPort> newPort);

    juce::String hardwareName { "No Device" };
    std::atomic<bool> ready { false };

    // The message thread owns the port; senders use the published pointer inside the gate.
    std::unique_ptr<MidiOutputPort> midiOutput;
    std::atomic<MidiOutputPort*> publishedPort { nullptr };
    graph::ReaderGate senders;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiOutputDevice)
};
