#pragma once

#include <cstdint>

/**
    Places the frames of an audio server's cycles on the program's clock, to stamp the MIDI events that
    arrive in them.

    A busy machine runs the process callback late by a different amount every cycle: events stamped from
    the moment it runs would move the stamps of a steady beat clock apart and together. The frames are
    exact, so the stamps follow the frame count, anchored to the program's clock by the earliest any
    cycle has run (a callback can be late, never early). The anchor follows a server whose frames run
    slow against the program's clock by creeping forward, and frames lost for good (a server that
    restarts its timing after an overrun) by moving to the earliest cycle of the last second when every
    cycle of it ran later than the anchor by more than a few milliseconds. Stamps are never earlier
    than the callback's own time allows by more than a bound, so that a lost anchor cannot hold them back.

    Real-time safe: no locks, no allocation, no waiting. Used by one thread at a time.
*/
class MidiFrameClock
{
public:
    /** The program's time in seconds of the first frame of a cycle's input, which arrived during the
        period before the cycle: frameTime is the server's frame time at the cycle's start and
        nowSeconds the program's clock when its callback runs.
    */
    double getFirstFrameSeconds (std::uint32_t frameTime, std::uint32_t numFrames, double sampleRate,
                                 double nowSeconds) noexcept;

    /** How far the anchor moves forward a second at most while every cycle runs late. */
    static constexpr double creepPerSecond = 0.0005;

    /** A second of cycles all this much later than the anchor moves it. */
    static constexpr double lossThresholdSeconds = 0.010;
    static constexpr double lossWindowSeconds = 1.0;

    /** Stamps are at most this much earlier than the callback's own time would put them. */
    static constexpr double maximumLagSeconds = 0.100;

private:
    void anchor (std::uint32_t frameTime, double sampleRate, double firstFrameSeconds, double nowSeconds) noexcept;

    bool anchored = false;
    double rate = 0.0;
    std::uint32_t lastFrameTime = 0;
    std::int64_t framesSinceAnchor = 0;     // unwrapped: the server's frame time wraps at 32 bits
    double anchorSeconds = 0.0;             // the program's time of the anchor's frame
    double lastNowSeconds = 0.0;
    double windowStartSeconds = 0.0, windowEarliestSeconds = 0.0;
};
