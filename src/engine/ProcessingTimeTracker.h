#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

/**
    The load, peak load and dropout count of the audio device callback, for the performance monitor.

    Every 500 ms, also while no device is open, it samples the device manager's measured callback
    load and overrun counts (a missing device counts no overruns). The framework keeps its load measurer to itself, so the measurement cannot be reset
    from here: each restart (a device change or resetStatistics) instead takes the overrun counts of
    that moment as its baseline, and only overruns after it count. Message thread only.
*/
class ProcessingTimeTracker  : public juce::Timer,
                               public juce::ChangeListener
{
public:
    /** Listens to the device manager's changes and starts ticking. */
    explicit ProcessingTimeTracker (juce::AudioDeviceManager&);
    ~ProcessingTimeTracker() override;

    /** A tick: updates load, peak and dropouts. */
    void timerCallback() override;

    /** A device change: restarts the measurement for the new device. */
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    virtual void setSampleRate (double newSampleRate)   { sampleRate = juce::jmax (1.0, newSampleRate); }
    virtual void setBlockSize (int newBlockSize)        { blockSize = juce::jmax (1, newBlockSize); }

    /** The performance panel's reset: load and peak to 0, and the dropout count starts again. */
    void resetStatistics();

    //==============================================================================
    // Read by the performance panel.

    /** Highest load since construction or the last reset. */
    double peakLoad = 0.0;

    /** Share of the block's duration the last callbacks used, 0 to 1; 1 when an overrun happened
        since the tick before. */
    double load = 0.0;

    /** Overruns since the device was (re)started or the statistics were reset. */
    int dropouts = 0;

    /** The overrun total at the restart; until the first device change a fixed 50, so that start-up
        overruns do not count. */
    int overrunBaseline = 50;

    /** The load measurer's overruns since the restart, at the last tick and at the tick before. */
    int measuredOverruns = 0;
    int lastMeasuredOverruns = 0;

    double sampleRate = 48000.0;
    int blockSize = 512;

private:
    void restartMeasurement();

    /** The load measurer's overruns since the restart. */
    int getMeasurerOverruns();

    juce::AudioDeviceManager& audioCore;

    /** The framework's measurer count at the restart, which stands for its reset to 0. */
    int measurerBaseline = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProcessingTimeTracker)
};
