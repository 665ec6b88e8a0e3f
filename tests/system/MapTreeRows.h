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

    /** A press 40 pixels into the row: inside the badge of every row down to the parameters. */
    inline bool pressMapTreeRow (AppDriver& app, int row, const juce::String& window = "Controllers")
    {
        AppDriver::Gesture press;
        press.point = juce::Point<float> (40.0f, (float) (row * mapTreeRowHeight + mapTreeRowHeight / 2));
        return app.mouseGesture ("mapTree", press, window).ok();
    }

    /** Repeats an action on the map tree until its effect shows. The tree makes its rows anew a moment
        after a change (entering mapping mode is one), and a click or press that arrives after its row
        was replaced is lost. Each command is answered after what the one before it posted, so one
        answer after the action it has arrived or been lost: a repeat never doubles one that arrived. */
    inline bool actOnMapTreeUntil (AppDriver& app, const std::function<bool()>& act, const std::function<bool()>& done)
    {
        return app.waitUntil ([&] { return act() && app.send ("ProjectName").ok() && done(); });
    }

    /** Presses a group's row until a row that only its members reach is listed: a press can be lost as
        above, and an opened group is laid out a few rounds of the message loop later. */
    inline bool openMapTreeGroup (AppDriver& app, int row, int memberRow, const juce::String& window = "Controllers")
    {
        return app.waitUntil ([&]
        {
            if (mapTreeRowIsListed (app, memberRow, window))
                return true;

            if (mapTreeRowIsListed (app, row, window))
                pressMapTreeRow (app, row, window);

            for (int round = 0; round < 3; ++round)
                app.send ("ProjectName");

            return mapTreeRowIsListed (app, memberRow, window);
        });
    }
}
