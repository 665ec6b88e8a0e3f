#include "controllers/ReceiverWorkBudget.h"

#include <ctime>

namespace
{
    constexpr double logIntervalMs = 10000.0;
}

ReceiverWorkBudget::ReceiverWorkBudget (const juce::String& receiverName, Clock timeClock, Clock threadClock)
    : name (receiverName), clock (std::move (timeClock)), workClock (std::move (threadClock)),
      lastMs (clock()), lastArrivedMs (lastMs)
{
}

double ReceiverWorkBudget::getThreadProcessorMs()
{
    timespec now {};
    ::clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (double) now.tv_sec * 1000.0 + (double) now.tv_nsec / 1.0e6;
}

bool ReceiverWorkBudget::countSent (double arrivedMs, double numMessages)
{
    // Messages are handled in the order they came, so arrivals only move on.
    sentLevel = juce::jmax (0.0, sentLevel - juce::jmax (0.0, arrivedMs - lastArrivedMs) * paceMessagesPerSecond / 1000.0);
    lastArrivedMs = juce::jmax (lastArrivedMs, arrivedMs);
    // A long flood tells no more than a short one: once it stops, its sender is at a human pace again
    // within a fraction of a second, and a fader moved for a minute costs the next GO nothing.
    sentLevel = juce::jmin (sentLevel + numMessages, maxMessagesAtOnce + 1.0);
    return sentLevel > maxMessagesAtOnce;
}

bool ReceiverWorkBudget::begin (bool flood, double now)
{
    spentMs = juce::jmax (0.0, spentMs - (now - lastMs) * maxShare);
    lastMs = now;

    if (! flood || spentMs < burstMs)
        return true;

    drop (1, now);
    return false;
}

void ReceiverWorkBudget::countDropped (int numMessages)
{
    const auto now = clock();
    countSent (now, numMessages);
    drop (numMessages, now);
}

void ReceiverWorkBudget::drop (int numMessages, double now)
{
    const auto first = numDropped == 0;
    numDropped += numMessages;

    // A flood drops message after message: told at its start and then now and again.
    if (first || now - lastLogMs >= logIntervalMs)
    {
        juce::Logger::writeToLog (name + ": messages come faster than they can be handled; "
                                  + juce::String (numDropped) + " dropped so far");
        lastLogMs = now;
    }
}

bool ReceiverWorkBudget::isIdle() const
{
    const auto now = clock();
    return spentMs <= (now - lastMs) * maxShare
            && sentLevel <= juce::jmax (0.0, now - lastArrivedMs) * paceMessagesPerSecond / 1000.0;
}

ReceiverWorkBudget::Work::Work (ReceiverWorkBudget& b, double arrivedMs)
    : budget (b), flood (budget.countSent (arrivedMs)), allowed (budget.begin (flood, budget.clock())),
      startedMs (budget.workClock())
{
}

ReceiverWorkBudget::Work::Work (ReceiverWorkBudget& b)  : Work (b, b.clock()) {}

ReceiverWorkBudget::Work::~Work()
{
    if (flood && allowed)
        budget.spentMs += juce::jmax (0.0, budget.workClock() - startedMs);
}
