#pragma once

#include <algorithm>
#include <cassert>

namespace graph
{

//==============================================================================
/**
    A non-owning view of a few channels of float samples that all have the same length.

    Nodes get their output as one of these and read their inputs' outputs through it. The memory
    belongs to whoever made the view (for node outputs: the node, sized when its graph is prepared),
    so a view is cheap to copy and never allocates. The engine wraps framework buffers around the same
    channel pointers.
*/
struct AudioView
{
    float* const* channels = nullptr;
    int numChannels = 0;
    int numFrames = 0;

    float* getChannel (int channel) const noexcept
    {
        assert (channel >= 0 && channel < numChannels);
        return channels[channel];
    }

    /** Sets every sample of the view to zero. Real-time safe. */
    void clear() const noexcept
    {
        for (int channel = 0; channel < numChannels; ++channel)
            std::fill_n (channels[channel], numFrames, 0.0f);
    }
};

} // namespace graph
