#pragma once

#include <cmath>

/**
    The tempi the transport accepts. Tempi come from typed values, taps, cues, the network and a
    measured MIDI clock, any of which can be zero, negative, infinite or NaN: a tempo that is not a
    finite number above 0 is refused here, in one place, before it reaches the plug-ins through the
    play head. Any other tempo is taken as it is.
*/
struct Tempo
{
    static bool isUsable (double bpm) noexcept
    {
        return std::isfinite (bpm) && bpm > 0.0;
    }
};
