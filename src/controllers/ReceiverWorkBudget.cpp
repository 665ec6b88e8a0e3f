#include "controllers/ReceiverWorkBudget.h"

#include <ctime>

namespace
{
    constexpr double logIntervalMs = 10000.0;
}

ReceiverWorkBudget::ReceiverWorkBudget (const juce::String& receiverName, Clock timeClock, Clock threadClock)
    : name (receiverName), clock (std::move (timeClock)), workClock (std::move (threadClock)), lastMs (clock())
{
}

double ReceiverWorkBudget::getThreadProcessorMs()
{
    timespec now {};
    ::clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (double) now.tv_sec * 1000.0 + (double) now.tv_nsec / 1.0e6;
}

bool ReceiverWorkBudget::begin (double now)
{
    spentMs = juce::jmax (0.0, spentMs - (now - lastMs) * maxShare);
    lastMs = now;

    if (spentMs < burstMs)
        return true;

    drop (1, now);
    return false;
}

void ReceiverWorkBudget::countDropped (int numMessages)
{
    drop (numMessages, clock());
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
    return spentMs <= (clock() - lastMs) * maxShare;
}

ReceiverWorkBudget::Work::Work (ReceiverWorkBudget& b)
    : budget (b), allowed (budget.begin (budget.clock())), startedMs (budget.workClock())
{
}

ReceiverWorkBudget::Work::~Work()
{
    if (allowed)
        budget.spentMs += juce::jmax (0.0, budget.workClock() - startedMs);
}
