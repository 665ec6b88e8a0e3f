#pragma once

#include "support/AppDriver.h"

namespace velmora::test
{
    /** The drag of a cue type from a list window's toolbar (index from 0, 30 pixels a tool) onto the
        list's tree, released in its middle, where the new cue lands in a new group: its row is the
        second. */
    inline AppDriver::Gesture dragCueToolOntoList (int toolIndex, const juce::String& window)
    {
        AppDriver::Gesture drag;
        const float toolX = (float) toolIndex * 30.0f + 15.0f;
        drag.point = juce::Point<float> (toolX, 15.0f);

        for (int step = 1; step <= 5; ++step)
            drag.path.add ({ toolX + 10.0f * (float) step, 15.0f + 30.0f * (float) step });

        drag.releaseComponentId = "cueListUiComp";
        drag.releaseWindowId = window;
        drag.releasePoint = juce::Point<float> (200.0f, 100.0f);
        return drag;
    }
}
