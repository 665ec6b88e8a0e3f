#pragma once

#include "processors/MeterActivityWake.h"

#include <juce_events/juce_events.h>

class LevelMeter;

/**
    The one message-thread timer that refreshes every level meter. The application creates it with its
    interval before the main window, starts it once the window exists and stops it at quit; project
    loading stops and restarts it. Meters register themselves while they exist; a tick copies each
    meter's source levels into it (LevelMeter::update).

    A tick after which every meter is silent puts the timer to sleep: the audio thread's first level
    a meter would show (MeterActivityWake), a meter's new source or a cleared clip box wakes it, and
    the waking tick comes at once.
*/
class MeterUpdater  : public juce::Timer,
                      private MeterActivityWake::Listener
{
public:
    MeterUpdater();
    ~MeterUpdater() override;

    /** Stores the period; a running timer restarts with it. */
    void setInterval (int milliseconds);
    int getInterval() const noexcept { return interval; }

    /** Starts the timer with the stored period (at least 1 ms). */
    void start();

    /** Stops the timer; nothing wakes it until the next start. */
    void stop();

    /** Started and not asleep. */
    bool isRefreshing() const noexcept              { return isTimerRunning(); }

    /** A started updater that sleeps refreshes at once and runs again. */
    void wake();

    /** Called by the meters' constructors and destructors; a meter is registered at most once. */
    void addMeter (LevelMeter*);
    void removeMeter (LevelMeter*);
    int getNumMeters() const;

    /** One refresh of every registered meter, in registration order; asleep afterwards when every
        meter is silent. */
    void timerCallback() override;

private:
    void meterActivityStarted() override             { wake(); }
    bool allSilent() const;

    int interval = 83;
    bool started = false;
    juce::Array<juce::WeakReference<LevelMeter>> meters;

    // Keeps meters from coming or going during a pass.
    juce::CriticalSection lock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MeterUpdater)
};
