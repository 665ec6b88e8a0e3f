#pragma once

#include "support/AppDriver.h"
#include "support/XDesktop.h"

namespace velmora::test
{
    /** The X window that `find` picks for the bounds of the program's window of that id, once it shows;
        0 when none shows within 20 s. */
    template <typename Finder>
    XDesktop::Window waitForProgramWindowFoundBy (AppDriver& app, const juce::String& windowId, Finder&& find)
    {
        XDesktop::Window found = 0;
        app.waitUntil ([&]
        {
            const auto bounds = app.getScreenBounds ({}, windowId);
            return ! bounds.isEmpty() && (found = find (bounds)) != 0;
        }, 20000);
        return found;
    }

    /** The X window of the program's window of that id, once it shows; 0 when none shows within 20 s. */
    inline XDesktop::Window waitForProgramWindow (AppDriver& app, XDesktop& desktop, const juce::String& windowId)
    {
        return waitForProgramWindowFoundBy (app, windowId, [&] (juce::Rectangle<int> bounds) { return desktop.findWindow (bounds); });
    }

    /** As waitForProgramWindow, also for a window without a title: the innermost X window of its bounds. */
    inline XDesktop::Window waitForAnyProgramWindow (AppDriver& app, XDesktop& desktop, const juce::String& windowId)
    {
        return waitForProgramWindowFoundBy (app, windowId, [&] (juce::Rectangle<int> bounds) { return desktop.findInnermostWindow (bounds); });
    }
}
