/*
 * Computes low-pass coefficients in prepare() and filters blocks in place in process(), carrying
 * each channel's two state values from one block to the next. Nothing here locks, so the two must
 * not run at once.
 */
#pragma once

#include <cmath>

//==============================================================================
/**
    A stereo low-pass biquad (transposed direct form II): the light DSP load of the graph benchmark,
    run the same way by the graph library's nodes and by the framework's processors.
*/
class BiquadFilter
{
public:
    static constexpr int maxChannels = 2;

    void prepare (double sampleRate, double cutoff = 1000.0, double q = 0.7071)
    {
        const auto omega = 2.0 * 3.141592653589793 * cutoff / sampleRate;
        const auto alpha = std::sin (omega) / (2.0 * q);
        const auto cosine = std::cos (omega);
        // Dividing by a0 here saves a division per sample; the gain at 0 Hz comes out as 1.
        const auto a0 = 1.0 + alpha;

        b0 = (float) ((1.0 - cosine) / 2.0 / a0);
        b1 = (float) ((1.0 - cosine) / a0);
        b2 = b0;
        a1 = (float) (-2.0 * cosine / a0);
        a2 = (float) ((1.0 - alpha) / a0);

        // Clears the history, so a new run starts from silence.
        for (auto& channelState : state)
            channelState[0] = channelState[1] = 0.0f;
    }

    void process (float* const* channels, int numChannels, int numFrames) noexcept
    {
        // Channels past the second have no state and stay unfiltered.
        for (int channel = 0; channel < numChannels && channel < maxChannels; ++channel)
        {
            auto* samples = channels[channel];
            auto z1 = state[channel][0], z2 = state[channel][1];

            for (int frame = 0; frame < numFrames; ++frame)
            {
                const auto in = samples[frame];
                const auto out = b0 * in + z1;
                // z1 takes the old z2, so it must be updated before z2.
                z1 = b1 * in - a1 * out + z2;
                z2 = b2 * in - a2 * out;
                samples[frame] = out;
            }

            state[channel][0] = z1;
            state[channel][1] = z2;
        }
    }

private:
    // These defaults pass the signal through unchanged until prepare() runs.
    float b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    float state[maxChannels][2] {};
};
