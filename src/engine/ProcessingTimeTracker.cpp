#include "engine/ProcessingTimeTracker.h"

namespace
{
    constexpr int tickIntervalMs = 500;

    /** The device's own overrun count, 0 without a device or when it keeps none. */
    int getDeviceOverruns (juce::AudioIODevice* device)
    {
        return device != nullptr ? juce::jmax (0, device->getXRunCount()) : 0;
    }
}

ProcessingTimeTracker::ProcessingTimeTracker (juce::AudioDeviceManager& deviceManager)
    : audioCore (deviceManager)
{
    audioCore.addChangeListener (this);
    startTimer (tickIntervalMs);
}

ProcessingTimeTracker::~ProcessingTimeTracker()
{
    audioCore.removeChangeListener (this);
    stopTimer();
}

int ProcessingTimeTracker::getMeasurerOverruns()
{
    // The manager's total is the device's count plus the measurer's.
    const auto measurerTotal = audioCore.getXRunCount() - getDeviceOverruns (audioCore.getCurrentAudioDevice());

    // The framework resets its measurer when a device starts: that reset stands for ours.
    if (measurerTotal < measurerBaseline)
        measurerBaseline = 0;

    return measurerTotal - measurerBaseline;
}

void ProcessingTimeTracker::timerCallback()
{
    const auto cpu = audioCore.getCpuUsage();
    const auto deviceOverruns = getDeviceOverruns (audioCore.getCurrentAudioDevice());
    const auto overruns = getMeasurerOverruns();

    dropouts = juce::jmax (0, overruns + deviceOverruns - overrunBaseline);
    measuredOverruns = overruns;

    // The measurer's load is an average that hides a single late block: an overrun shows as full load.
    load = lastMeasuredOverruns < overruns ? 1.0 : juce::jlimit (0.0, 1.0, cpu);
    peakLoad = juce::jmax (peakLoad, load);
    lastMeasuredOverruns = overruns;
}

void ProcessingTimeTracker::changeListenerCallback (juce::ChangeBroadcaster*)
{
    auto* device = audioCore.getCurrentAudioDevice();

    if (device == nullptr)
        return;

    restartMeasurement();
    setSampleRate (device->getCurrentSampleRate());
    setBlockSize (device->getCurrentBufferSizeSamples());
}

void ProcessingTimeTracker::resetStatistics()
{
    peakLoad = 0.0;
    load = 0.0;
    restartMeasurement();
}

void ProcessingTimeTracker::restartMeasurement()
{
    auto* device = audioCore.getCurrentAudioDevice();

    if (device == nullptr)
        return;

    // Both counts start again from 0, so that the next overrun shows as full load even when fewer
    // overruns have happened since the restart than before it.
    measuredOverruns = 0;
    lastMeasuredOverruns = 0;
    measurerBaseline += getMeasurerOverruns();
    overrunBaseline = getDeviceOverruns (device);

    // Read before the next tick (the app bar shows its lamps at once after a reset): nothing counted yet.
    dropouts = 0;
}
