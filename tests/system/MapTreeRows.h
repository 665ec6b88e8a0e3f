#pragma once

#include "support/AppDriver.h"

namespace velmora::test
{
    /** The height of a row of the controller window's map tree. */
    constexpr int mapTreeRowHeight = 24;

    /** Whether the controller window's map tree lists a row there: something is drawn in it, where
        empty rows below the last show only the background. */
    inline bool mapTreeRowIsListed (AppDriver& app, int row, const juce::String& window = "Controllers")
    {
        const auto image = app.getScreenshot ("mapTree", window);

        if (! image.isValid() || image.getHeight() < (row + 1) * mapTreeRowHeight)
            return false;

        const auto background = image.getPixelAt (image.getWidth() - 3, row * mapTreeRowHeight + 2);
        int drawn = 0;

        for (int y = row * mapTreeRowHeight + 2; y < (row + 1) * mapTreeRowHeight - 2; ++y)
            for (int x = 0; x < image.getWidth() / 2; ++x)
                drawn += image.getPixelAt (x, y) != background ? 1 : 0;

        return drawn > 30;
    }
}
