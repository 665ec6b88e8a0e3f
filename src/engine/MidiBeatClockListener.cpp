#include "engine/MidiBeatClockListener.h"

#include <cmath>

namespace
{
    constexpr int clocksPerMeasurement = 6;     // a sixteenth note at 24 clocks per quarter note
    constexpr int defaultHistoryLength = 10;
    constexpr double jumpBpm = 10.0;            // a change this large starts the average again
}

MidiBeatClockListener::MidiBeatClockListener() = default;

MidiBeatClockListener::~MidiBeatClockListener()
{
    cancelPendingUpdate();
}

void MidiBeatClockListener::handleIncomingMidiMessage (MidiInputDevice*, const juce::MidiMessage& message)
{
    // The port stamps each message on the same millisecond clock when it arrives; the stamp is free of
    // the MIDI thread's delivery delays, which would otherwise jitter the intervals.
    const auto stampSeconds = message.getTimeStamp();
    handleMessageAt (message, stampSeconds > 0.0 ? stampSeconds * 1000.0 : juce::Time::getMillisecondCounterHiRes());
}

void MidiBeatClockListener::handleMessageAt (const juce::MidiMessage& message, double nowMs)
{
    // MIDI thread: no locks, no allocation.
    applyPendingReset();

    if (! active.load())
        return;

    if (! ignoreStartStop.load())
    {
        if (message.isMidiStop())
        {
            transportState = Stop;
            triggerAsyncUpdate();
        }
        else if (message.isMidiContinue() || message.isMidiStart())
        {
            lastClockTime = 0.0;
            transportState = message.isMidiStart() ? Start : Continue;
            triggerAsyncUpdate();
        }
    }

    if (! message.isMidiClock())
        return;

    if (lastClockTime == 0.0)
    {
        lastClockTime = nowMs;
        clockCount = 0;
    }
    else if (++clockCount >= clocksPerMeasurement)
    {
        measure (nowMs);
    }

    triggerAsyncUpdate();
}

void MidiBeatClockListener::measure (double nowMs) noexcept
{
    const auto rawBpm = 15000.0 / (nowMs - lastClockTime);
    clockCount = 0;
    lastClockTime = nowMs;

    // Clocks queued up and delivered in the same instant measure nothing.
    if (! std::isfinite (rawBpm))
        return;

    if (! applyAverage.load())
    {
        bpm = rawBpm;
        return;
    }

    storeInHistory (rawBpm);

    double sum = 0.0;

    for (int i = 0; i < historySize; ++i)
        sum += history[(size_t) i];

    bpm = std::round (sum / historySize);
}

void MidiBeatClockListener::storeInHistory (double rawBpm) noexcept
{
    if (historyIndex >= historyCapacity)
        historyIndex = 0;

    if (std::abs (rawBpm - lastBpm) > jumpBpm)
    {
        historySize = 0;
        historyIndex = 0;
    }

    lastBpm = rawBpm;

    // The entry at the index is replaced; a history not that long takes the measurement at its end.
    // A reset leaves the index where it was, so it may lie beyond the end for a while.
    if (historyIndex < historySize)
        history[(size_t) historyIndex] = rawBpm;
    else
        history[(size_t) historySize++] = rawBpm;

    ++historyIndex;
}

void MidiBeatClockListener::applyPendingReset() noexcept
{
    const auto request = pendingReset.exchange (noReset);

    if (request == noReset)
        return;

    // The history's place stays: the next measurement goes after the entries there are.
    if ((request & resetToDefault) != 0)
    {
        lastClockTime = 0.0;
        std::fill_n (history.begin(), defaultHistoryLength, 120.0);
        historySize = defaultHistoryLength;
    }

    // An empty history asked for after the reset to default replaces the default entries.
    if ((request & emptyHistory) != 0)
        historySize = 0;
}

void MidiBeatClockListener::setActive (bool shouldBeActive)
{
    // Replaces an emptying still pending: the default entries come after it.
    pendingReset = resetToDefault;
    active = shouldBeActive;
}

void MidiBeatClockListener::setApplyAverage (bool shouldAverage)
{
    if (shouldAverage)
        pendingReset.fetch_or (emptyHistory);

    applyAverage = shouldAverage;
}

void MidiBeatClockListener::handleAsyncUpdate()
{
    if (onChange != nullptr)
        onChange (transportState.load(), bpm.load());
}
