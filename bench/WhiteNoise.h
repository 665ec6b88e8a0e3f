#pragma once

#include <cstdint>

//==============================================================================
/** Cheap white noise for the graph benchmark's input: it keeps the filters away from denormals. */
class WhiteNoise
{
public:
    void fill (float* const* channels, int numChannels, int numFrames) noexcept
    {
        for (int channel = 0; channel < numChannels; ++channel)
            for (int frame = 0; frame < numFrames; ++frame)
            {
                state ^= state << 13;
                state ^= state >> 17;
                state ^= state << 5;
                channels[channel][frame] = (float) (int32_t) state * (0.25f / 2147483648.0f);
            }
    }

private:
    std::uint32_t state = 0x12345678u;
};
