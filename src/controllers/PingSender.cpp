/*
 * Turns a repeating timer into change messages and carries its settings to and from a ValueTree,
 * where restoring also decides whether the timer runs.
 */
#include "controllers/PingSender.h"

#include "controllers/ControllerTreeIDs.h"

PingSender::~PingSender()
{
    stopTimer();
}

void PingSender::start()
{
    // An interval of 0 or below runs at 1 ms, yet is saved back as it stands.
    startTimer (juce::jmax (1, PingInterval));
}

void PingSender::timerCallback()
{
    sendChangeMessage();
}

void PingSender::writeToTree (juce::ValueTree& tree) const
{
    using namespace ControllerTreeIDs;

    tree.setProperty (pingEnabledId, isTimerRunning(), nullptr);
    tree.setProperty (pingIntervalId, PingInterval, nullptr);
    tree.setProperty (messageTypeId, MessageType, nullptr);
    tree.setProperty (startValueId, (double) StartValue, nullptr);
    tree.setProperty (countId, Count, nullptr);
}

void PingSender::restoreFromTree (const juce::ValueTree& tree)
{
    using namespace ControllerTreeIDs;

    // Read before the timer is touched, because start() takes its period from PingInterval.
    PingInterval = tree.getProperty (pingIntervalId, 500);

    if (isTimerRunning())
        start();

    if ((bool) tree.getProperty (pingEnabledId, false))
        start();
    else
        stopTimer();

    MessageType = tree.getProperty (messageTypeId, 0);
    StartValue = (float) (double) tree.getProperty (startValueId, 0.0);
    Count = tree.getProperty (countId, false);
}
