#pragma once

#include <juce_events/juce_events.h>

/**
    The one message-thread timer that refreshes every level meter. The application creates it with its
    interval before the main window, starts it once the window exists and stops it at quit; project
    loading stops and restarts it.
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

    void timerCallback() override;

private:
    int interval = 83;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MeterUpdater)
};
