#include "engine/MidiFrameClock.h"

#include <algorithm>
#include <limits>

// The process thread of the audio server: no locks, no allocation, no waiting.
double MidiFrameClock::getFirstFrameSeconds (std::uint32_t frameTime, std::uint32_t numFrames,
                                             double sampleRate, double nowSeconds) noexcept
{
    // The callback's own view: the input came in during the period that ended as it was woken.
    const auto periodSeconds = numFrames / sampleRate;
    const auto measured = nowSeconds - periodSeconds;

    // Unsigned difference: right across the 32-bit wrap, huge when the frame time went back.
    const auto advanced = (std::uint32_t) (frameTime - lastFrameTime);
    const auto elapsedSeconds = nowSeconds - lastNowSeconds;

    if (! anchored || sampleRate != rate || elapsedSeconds < 0.0
         || advanced > (elapsedSeconds + 1.0) * sampleRate)
    {
        anchor (frameTime, sampleRate, measured, nowSeconds);
        return measured;
    }

    framesSinceAnchor += advanced;
    lastFrameTime = frameTime;
    lastNowSeconds = nowSeconds;

    // This cycle's view of where the anchor's frame lies on the program's clock.
    const auto candidate = measured - framesSinceAnchor / sampleRate;

    anchorSeconds = std::min (anchorSeconds + creepPerSecond * elapsedSeconds, candidate);
    windowEarliestSeconds = std::min (windowEarliestSeconds, candidate);

    if (nowSeconds - windowStartSeconds >= lossWindowSeconds)
    {
        if (windowEarliestSeconds - anchorSeconds > lossThresholdSeconds)
            anchorSeconds = windowEarliestSeconds;

        windowStartSeconds = nowSeconds;
        windowEarliestSeconds = std::numeric_limits<double>::max();
    }

    anchorSeconds = std::max (anchorSeconds, candidate - maximumLagSeconds);
    return anchorSeconds + framesSinceAnchor / sampleRate;
}

void MidiFrameClock::anchor (std::uint32_t frameTime, double sampleRate, double firstFrameSeconds,
                             double nowSeconds) noexcept
{
    anchored = true;
    rate = sampleRate;
    lastFrameTime = frameTime;
    framesSinceAnchor = 0;
    anchorSeconds = firstFrameSeconds;
    lastNowSeconds = nowSeconds;
    windowStartSeconds = nowSeconds;
    windowEarliestSeconds = std::numeric_limits<double>::max();
}
