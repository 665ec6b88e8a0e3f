#pragma once

#include <algorithm>
#include <cmath>
#include <optional>

/**
    The tempo range the transport accepts. Tempi come from typed values, taps, cues, the network and
    a measured MIDI clock, any of which can be zero, infinite, NaN or absurd: those are refused or
    brought into range here, in one place, before they reach the plug-ins through the play head.
*/
struct Tempo
{
    static constexpr double minBpm = 10.0;
    static constexpr double maxBpm = 999.0;

    /** Two taps closer than this would be faster than the fastest tempo: a bounce, not a tap. */
    static constexpr double minTapIntervalMs = 60000.0 / maxBpm;

    /** The tempo to use for bpm: none for a non-finite or non-positive value, otherwise bpm kept
        within the range. */
    static std::optional<double> limit (double bpm) noexcept
    {
        if (! std::isfinite (bpm) || bpm <= 0.0)
            return std::nullopt;

        return std::clamp (bpm, minBpm, maxBpm);
    }
};
