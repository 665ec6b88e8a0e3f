#include "ui/panels/MeterUpdater.h"
#include "ui/panels/LevelMeter.h"

void MeterUpdater::setInterval (int milliseconds)
{
    interval = milliseconds;

    if (isTimerRunning())
        start();
}

void MeterUpdater::start()
{
    startTimer (juce::jmax (1, interval));
}

void MeterUpdater::stop()
{
    stopTimer();
}

void MeterUpdater::addMeter (LevelMeter* meter)
{
    const juce::ScopedLock sl (lock);

    for (auto& entry : meters)
        if (entry.get() == meter)
            return;

    meters.add (meter);
}

void MeterUpdater::removeMeter (LevelMeter* meter)
{
    const juce::ScopedLock sl (lock);

    // A destroyed meter's entry is empty already; those go as well.
    meters.removeIf ([meter] (const juce::WeakReference<LevelMeter>& entry)
                     {
                         return entry.get() == meter || entry.get() == nullptr;
                     });
}

int MeterUpdater::getNumMeters() const
{
    const juce::ScopedLock sl (lock);
    return meters.size();
}

void MeterUpdater::timerCallback()
{
    const juce::ScopedLock sl (lock);

    for (auto& entry : meters)
        if (auto* meter = entry.get())
            meter->update();
}
