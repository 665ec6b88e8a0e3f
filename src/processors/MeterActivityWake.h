#pragma once

#include "processors/AudioThreadWake.h"

/**
    Wakes the meters' refreshers on the message thread when levels or MIDI start while they sleep.

    A refresher that has nothing left to show arms the wake, looks once more, and stops its timer.
    The audio thread calls activityStarted when it measures a level a meter shows or a block that
    carries MIDI; the first such call after an arm disarms the wake and has every listener called on
    the message thread, where each sleeping refresher starts again. While nothing sounds and no MIDI
    comes nothing wakes. One per process.
*/
class MeterActivityWake  : public juce::DeletedAtShutdown
{
public:
    MeterActivityWake();
    ~MeterActivityWake() override;

    struct Listener
    {
        virtual ~Listener() = default;

        /** Message thread: levels or MIDI started after an arm. */
        virtual void meterActivityStarted() = 0;
    };

    /** Message thread. */
    void addListener (Listener*);
    void removeListener (Listener*);

    /** Message thread: the next activity calls the listeners. */
    void arm() noexcept                             { armed = true; }
    bool isArmed() const noexcept                   { return armed.load(); }

    /** Any thread, the audio thread included: no lock, no allocation, no message. */
    static void activityStarted() noexcept;

    /** Not on the audio thread: wakes the listeners, armed or not, for a change no level or MIDI
        shows (cleared clip boxes); on the message thread at once. */
    static void wakeListeners();

    JUCE_DECLARE_SINGLETON (MeterActivityWake, false)

private:
    void callListeners();

    std::atomic<bool> armed { false };
    juce::ListenerList<Listener> listeners;
    AudioThreadWake wake;

    JUCE_DECLARE_NON_COPYABLE (MeterActivityWake)
};
