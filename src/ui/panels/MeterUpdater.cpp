/*
 * Refreshes the registered level meters from one timer and rests that timer while there is nothing
 * to show. The started flag says that refreshing is wanted, the running timer that it is
 * happening. A silent pass stops the timer but leaves the flag set, and wake relies on that
 * difference to tell sleeping from stopped.
 */
#include "ui/panels/MeterUpdater.h"
#include "ui/panels/LevelMeter.h"

MeterUpdater::MeterUpdater()
{
    MeterActivityWake::getInstance()->addListener (this);
}

MeterUpdater::~MeterUpdater()
{
    stopTimer();

    // Asking without creating keeps a late destruction from bringing the shared object back.
    if (auto* activityWake = MeterActivityWake::getInstanceWithoutCreating())
        activityWake->removeListener (this);
}

void MeterUpdater::setInterval (int milliseconds)
{
    interval = milliseconds;

    // A sleeping updater just keeps the new period; wake uses it later.
    if (isTimerRunning())
        start();
}

void MeterUpdater::start()
{
    started = true;
    startTimer (juce::jmax (1, interval));
}

void MeterUpdater::stop()
{
    started = false;
    stopTimer();
}

void MeterUpdater::wake()
{
    if (! started || isTimerRunning())
        return;

    // The timer starts before the pass, because a pass that finds silence stops it again; the
    // other way round that stop would be undone.
    startTimer (juce::jmax (1, interval));
    timerCallback();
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

    if (! allSilent())
        return;

    // Armed before the second look: a level measured after the first look either shows in it or wakes
    // the updater again.
    MeterActivityWake::getInstance()->arm();

    if (allSilent())
        stopTimer();
}

// Takes no lock itself, so the caller holds it. With no meters the answer is true, and the timer
// sleeps.
bool MeterUpdater::allSilent() const
{
    return std::all_of (meters.begin(), meters.end(), [] (const juce::WeakReference<LevelMeter>& entry)
    {
        auto* meter = entry.get();
        return meter == nullptr || meter->isSilent();
    });
}
