#pragma once

#include "support/AppDriver.h"
#include "support/XDesktop.h"

namespace velmora::test
{
    /** The X window of the program's window of that id, once it shows; 0 when none shows within 20 s. */
    inline XDesktop::Window waitForProgramWindow (AppDriver& app, XDesktop& desktop, const juce::String& windowId)
    {
        XDesktop::Window found = 0;
        app.waitUntil ([&]
        {
            const auto bounds = app.getScreenBounds ({}, windowId);
            return ! bounds.isEmpty() && (found = desktop.findWindow (bounds)) != 0;
        }, 20000);
        return found;
    }
}
