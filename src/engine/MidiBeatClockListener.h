#pragma once

#include "engine/MidiListener.h"

#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <functional>

/**
    Lets the transport follow an external MIDI beat clock: measures the tempo from the timing clocks of
    the input it listens to, follows start, continue and stop, and reports state and tempo on the
    message thread through onChange. The same state is reported many times a second; receivers treat a
    repeated state as no change.

    Messages arrive on the MIDI thread, which alone touches the measurement. The message thread only
    sets the options and asks for the measurement to start over (setActive, setApplyAverage); the MIDI
    thread does that itself at its next message, so neither thread ever waits for the other.
*/
class MidiBeatClockListener  : public MidiListener,
                               public juce::AsyncUpdater
{
public:
    enum MBCtransportState
    {
        Stop = 0,
        Start = 1,
        Continue = 2
    };

    MidiBeatClockListener();
    ~MidiBeatClockListener() override;

    /** MIDI thread. */
    void handleIncomingMidiMessage (MidiInputDevice* source, const juce::MidiMessage&) override;

    /** The same, with the time of arrival on the high-resolution millisecond counter given. */
    void handleMessageAt (const juce::MidiMessage&, double nowMs);

    /** Switches clock following on or off; the measurement starts again from ten entries of 120,
        the history's place where it was. */
    void setActive (bool shouldBeActive);

    /** Averages over recent measurements; switching it on empties the history (its place stays). */
    void setApplyAverage (bool shouldAverage);
    bool isApplyingAverage() const noexcept                 { return applyAverage.load(); }

    MBCtransportState getTransportState() const noexcept   { return transportState.load(); }
    double getBpm() const noexcept                          { return bpm.load(); }

    std::atomic<bool> active { false };
    std::atomic<int> sourceDeviceId { -1 };         // the input listened to, kept by the audio core
    std::atomic<bool> ignoreStartStop { false };
    std::atomic<int> offsetSamples { 0 };           // where a rewind puts the transport while following

    /** Called on the message thread with the last command received and the reported tempo. */
    std::function<void (MBCtransportState, double)> onChange;

private:
    void handleAsyncUpdate() override;
    void applyPendingReset() noexcept;
    void measure (double nowMs) noexcept;
    void storeInHistory (double rawBpm) noexcept;

    static constexpr int historyCapacity = 21;

    // Bits of pendingReset: requests made back to back (the project loader sets both) all take effect,
    // in the order they were made.
    enum ResetRequest { noReset = 0, resetToDefault = 1, emptyHistory = 2 };

    std::atomic<bool> applyAverage { false };
    std::atomic<int> pendingReset { noReset };
    std::atomic<double> bpm { 120.0 };
    std::atomic<MBCtransportState> transportState { Stop };

    // MIDI thread only.
    double lastClockTime = 0.0;     // 0: no measurement running
    double lastBpm = 120.0;
    int clockCount = 0;
    std::array<double, historyCapacity> history {};
    int historySize = 0;
    int historyIndex = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiBeatClockListener)
};
