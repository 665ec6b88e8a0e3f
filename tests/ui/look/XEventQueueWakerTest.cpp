#include <gtest/gtest.h>

#include "app/DispatchMessages.h"
#include "support/XDesktop.h"
#include "ui/look/XEventQueueWaker.h"

#include <juce_gui_basics/juce_gui_basics.h>

using namespace velmora::test;

namespace
{
    struct ClickTarget  : public juce::Component
    {
        void mouseDown (const juce::MouseEvent&) override   { ++presses; }
        void mouseUp (const juce::MouseEvent&) override     { ++releases; }

        int presses = 0, releases = 0;
    };

    // A request that waits for its reply (here the pointer's position, which the framework asks the
    // server for) reads the events that came before the reply off the socket. With nothing more
    // arriving, the click must still reach the window, as the user's next move is not to be waited for.
    TEST (XEventQueueWaker, AClickThatAReplyReadOffTheSocketReachesItsWindowWithoutMoreTraffic)
    {
        XEventQueueWaker waker;

        ClickTarget target;
        target.setBounds (300, 250, 240, 160);
        target.addToDesktop (juce::ComponentPeer::windowIsTemporary);
        target.setVisible (true);

        XDesktop desktop;
        ASSERT_TRUE (desktop.open (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {})));
        ASSERT_TRUE (dispatchMessagesUntil ([&] { return desktop.isViewable ((XDesktop::Window) target.getWindowHandle()); }, 10000));

        for (int click = 1; click <= 5; ++click)
        {
            desktop.moveTo (target.getScreenBounds().getCentre());
            desktop.press();
            desktop.release();
            desktop.sync();

            // Asked before any message is handled: the click's events now wait in the queue.
            juce::ignoreUnused (juce::Desktop::getMousePosition());

            EXPECT_TRUE (dispatchMessagesUntil ([&] { return target.releases == click; }, 3000))
                << "click " << click << ": " << target.presses << " presses and " << target.releases << " releases arrived";
            EXPECT_EQ (target.presses, click);
        }
    }
}
