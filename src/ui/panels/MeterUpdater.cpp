#include "ui/panels/MeterUpdater.h"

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

void MeterUpdater::timerCallback()
{
}
