#pragma once

#include <juce_events/juce_events.h>

class LevelMeter;

/**
    The one message-thread timer that refreshes every level meter. The application creates it with its
    interval before the main window, starts it once the window exists and stops it at quit; project
    loading stops and restarts it. Meters register themselves while they exist; a tick copies each
    meter's source levels into it (LevelMeter::update).
*/
class MeterUpdater  : public juce::Timer
{
public:
    MeterUpdater() = default;

    /** Stores the period; a running timer restarts with it. */
    void setInterval (int milliseconds);
    int getInterval() const noexcept { return interval; }

    /** Starts the timer with the stored period (at least 1 ms). */
    void start();
    void stop();

    /** Called by the meters' constructors and destructors; a meter is registered at most once. */
    void addMeter (LevelMeter*);
    void removeMeter (LevelMeter*);
    int getNumMeters() const;

    /** One refresh of every registered meter, in registration order. */
    void timerCallback() override;

private:
    int interval = 83;
    juce::Array<juce::WeakReference<LevelMeter>> meters;

    // Keeps meters from coming or going during a pass.
    juce::CriticalSection lock;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MeterUpdater)
};
