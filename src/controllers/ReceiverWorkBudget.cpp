/*
 * Keeps one running balance in milliseconds: elapsed time fills it, finished work drains it, and
 * reading or charging it first brings it up to date.
 */
#include "controllers/ReceiverWorkBudget.h"

#include <ctime>

ReceiverWorkBudget::ReceiverWorkBudget (Clock timeClock)
    : clock (std::move (timeClock)), lastMs (clock())
{
}

double ReceiverWorkBudget::getThreadProcessorMs()
{
    timespec now {};
    ::clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return (double) now.tv_sec * 1000.0 + (double) now.tv_nsec / 1.0e6;
}

void ReceiverWorkBudget::update()
{
    const auto now = clock();
    leftMs = juce::jmin (burstMs, leftMs + juce::jmax (0.0, now - lastMs) * maxShare);
    lastMs = juce::jmax (lastMs, now);
}

bool ReceiverWorkBudget::mayStart()
{
    update();
    return leftMs > 0.0;
}

void ReceiverWorkBudget::spend (double ms)
{
    update();
    // After 600 ms of work update() has refilled to 50, and 50 - 600 is held at -50, so
    // getMsUntilStart() right afterwards gives 100 ms.
    leftMs = juce::jmax (-maxDebtMs, leftMs - juce::jmax (0.0, ms));
}

double ReceiverWorkBudget::getMsUntilStart()
{
    update();
    // Work starts once some share is left, not when none is.
    return leftMs > 0.0 ? 0.0 : juce::jmax (0.001, -leftMs / maxShare);
}
