#pragma once

#include "engine/EngineProcessor.h"

#include <ltc.h>

#include <array>

/**
    Decodes linear timecode from its one audio input and tells its listeners, on the message thread,
    the time of each frame decoded.

    While enabled, each block is fed to a libltc decoder on the worker thread that processes the reader;
    decoded frames are moved at once, on that same thread, into the reader's own single-writer queue
    (libltc's queue is not safe between threads), and a 33 ms message-thread timer hands them on.

    LTC carries no checksum: a block that missed its cycle can splice two frames into one that was
    never sent. So a frame is handed on only when it follows the frame decoded before it, or once the
    frame decoded after it follows it; a time off the run reaches no listener.
*/
class LTCreader  : public EngineProcessor,
                   private juce::Timer
{
public:
    /** The last decoded time; written only on the message thread. */
    struct Timecode
    {
        std::atomic<juce::int32> hours { 0 }, minutes { 0 }, seconds { 0 }, frames { 0 };
    };

    class Listener
    {
    public:
        /** Message thread, once for every frame confirmed by its neighbour, oldest first. */
        virtual void timecodeReceived (const Timecode&) = 0;
        virtual ~Listener() = default;
    };

    static constexpr int timerIntervalMs = 33;
    static constexpr int decoderQueueSize = 30;

    explicit LTCreader (DataModule&);
    ~LTCreader() override;

    /** Starts (or restarts) delivery when true, stops it when false; only a change does anything. */
    void setEnabled (bool shouldBeEnabled);
    bool isEnabled() const noexcept                         { return enabled.load(); }

    const Timecode& getCurrentTimecode() const noexcept     { return currentTimecode; }

    /** Listeners are called from the last added to the first. */
    void addListener (Listener*);
    void removeListener (Listener*);

    /** "HH:MM:SS:FF", each value with at least two digits. */
    static juce::String timecodeToString (const Timecode&);

    //==============================================================================
    const juce::String getName() const override             { return "Timecode"; }

    /** Audio thread: decodes channel 0 and silences the block; no locks, allocation, logging or waits. */
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;

    bool hasRoutableAudioInput() override                   { return true; }
    bool hasRoutableAudioOutput() override                  { return false; }
    juce::String getControllableType() override             { return "TCinput"; }

private:
    static BusesProperties getReaderBuses();
    void timerCallback() override;
    void handOn (const SMPTETimecode&);

    Timecode currentTimecode;
    std::atomic<bool> enabled { false };
    LTCDecoder* decoder = nullptr;
    juce::ListenerList<Listener> listeners;

    // Message thread: the frame decoded last and whether it was handed on.
    SMPTETimecode previousFrame {};
    bool hasPreviousFrame = false, previousHandedOn = false;

    // One slot more than libltc's queue, so that everything it held in one block fits.
    juce::AbstractFifo frameFifo { decoderQueueSize + 1 };
    std::array<LTCFrame, decoderQueueSize + 1> frameSlots {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LTCreader)
};
