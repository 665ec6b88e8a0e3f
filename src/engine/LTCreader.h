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

    Every frame the decoder reads is handed on at the next tick, whatever its time: a start, a jump,
    timecode running backwards and a lone frame among others all reach the listeners at once.

    LTC carries no checksum, and the decoder takes the last 80 bits before a sync word as a frame: when
    a block of the input never reached it (a missed cycle of the device, the reader switched off for a
    while), the bits on either side of the hole can make one frame that was never sent. Such a frame
    shows where it sits in the input: the decoder lost the sync word before it (its bits begin neither
    where the frame before ended nor long after it), or its samples are fewer than its bits take, or it
    holds bits read before the reader was last switched on. Only a frame with such a mark is checked:
    it is handed on when it follows the frame handed on before it in its direction of play, or once the
    frame after it follows it; otherwise it reaches no listener. A time that no generator can send
    (an hour past 23, a minute or second past 59, a frame past 29) never does either.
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
        /** Message thread, once for every frame handed on, oldest first. */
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
    /** A decoded frame with where its bits lay in the input since the reader was built, counted in
        samples fed to the decoder, and where the input began again when the reader was last switched on. */
    struct DecodedFrame
    {
        LTCFrame frame {};
        juce::int64 firstSample = 0, lastSample = 0, resumedAt = 0;
        bool reverse = false;
    };

    /** Message thread: what is known of the frame decoded before the one being read. */
    struct PreviousFrame
    {
        SMPTETimecode time {};
        juce::int64 lastSample = 0;
        bool exists = false, handedOn = false, refused = false;
    };

    static BusesProperties getReaderBuses();
    void timerCallback() override;
    void take (const DecodedFrame&);
    void handOn (const SMPTETimecode&);

    Timecode currentTimecode;
    std::atomic<bool> enabled { false };
    LTCDecoder* decoder = nullptr;
    juce::ListenerList<Listener> listeners;

    // Audio thread: samples fed to the decoder so far, and where feeding began again after the reader
    // was switched on (the switch raises resumePending).
    juce::int64 samplesFed = 0, resumedAt = 0;
    std::atomic<bool> resumePending { false };

    // Message thread.
    PreviousFrame previous;
    juce::int64 lastResumedAt = -1;
    double usualFrameLength = 0;

    // One slot more than libltc's queue, so that everything it held in one block fits.
    juce::AbstractFifo frameFifo { decoderQueueSize + 1 };
    std::array<DecodedFrame, decoderQueueSize + 1> frameSlots {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LTCreader)
};
