/*
 * Holds the samples in one block with a pointer per channel, and hands players a view of them.
 * Channels lie one after another: with 3 channels of 300 frames they start at 0, 300 and 600.
 */
#pragma once

#include "engine/graph/AudioView.h"

#include <vector>

namespace graph::test
{

/** Channels to receive a player's output, cleared before each block. */
class OutputBuffer
{
public:
    OutputBuffer (int numChannels, int numFrames)
        : storage ((std::size_t) (numChannels * numFrames)), channels ((std::size_t) numChannels)
    {
        for (int channel = 0; channel < numChannels; ++channel)
            channels[(std::size_t) channel] = storage.data() + channel * numFrames;

        // Built last, as it points into both vectors, which are never resized afterwards.
        view = { channels.data(), numChannels, numFrames };
    }

    /** The view, cleared. */
    const AudioView& cleared() noexcept
    {
        view.clear();
        return view;
    }

    float get (int channel, int frame) const noexcept    { return view.getChannel (channel)[frame]; }

    AudioView view;

private:
    std::vector<float> storage;
    std::vector<float*> channels;
};

} // namespace graph::test
