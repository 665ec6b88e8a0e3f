#include <gtest/gtest.h>

#include "app/DispatchMessages.h"
#include "ui/look/DesktopWhileShown.h"

using namespace velmora::test;

namespace
{
    /** A window that is hidden rather than deleted, built on the desktop and hidden as the program's are. */
    struct HiddenWindow  : public juce::DocumentWindow
    {
        HiddenWindow() : juce::DocumentWindow ("Tool", juce::Colours::black, juce::DocumentWindow::closeButton, true)
        {
            setUsingNativeTitleBar (false);
            setBounds (120, 140, 300, 200);
        }

        DesktopWhileShown desktopWhileShown { *this };
    };

    // Every window with a native peer costs the framework's timer a wake at the display's refresh rate,
    // shown or not: a hidden window gives its peer up, and gets one back when shown.
    TEST (DesktopWhileShown, AHiddenWindowLeavesTheDesktopAfterTheCallThatHidItAndComesBackWhereItWasWhenShown)
    {
        HiddenWindow window;
        EXPECT_TRUE (window.isOnDesktop()) << "never from inside the call that hid it, which may be its peer's";
        ASSERT_TRUE (dispatchMessagesUntil ([&] { return ! window.isOnDesktop(); }, 20000));
        EXPECT_EQ (window.getPeer(), nullptr);

        window.setVisible (true);
        ASSERT_TRUE (window.isOnDesktop()) << "at once, for whoever places it and brings it to the front next";
        ASSERT_NE (window.getPeer(), nullptr);
        EXPECT_TRUE (window.isShowing());
        EXPECT_EQ (window.getBounds(), juce::Rectangle<int> (120, 140, 300, 200));
        EXPECT_EQ (window.getPeer()->getBounds(), juce::Rectangle<int> (120, 140, 300, 200));

        // Stays while shown, whatever the messages.
        deliverPendingMessages();
        EXPECT_TRUE (window.isOnDesktop());

        window.setVisible (false);
        EXPECT_TRUE (window.isOnDesktop());
        ASSERT_TRUE (deliverPendingMessages());
        EXPECT_FALSE (window.isOnDesktop());

        window.setVisible (true);
        EXPECT_TRUE (window.isShowing()) << "shown again as often as it is hidden";
    }

    TEST (DesktopWhileShown, AWindowShownAgainBeforeItLeftStaysOnTheDesktop)
    {
        HiddenWindow window;
        window.setVisible (true);
        ASSERT_TRUE (deliverPendingMessages());
        auto* peer = window.getPeer();
        ASSERT_NE (peer, nullptr);

        window.setVisible (false);
        window.setVisible (true);
        ASSERT_TRUE (deliverPendingMessages());

        EXPECT_TRUE (window.isShowing());
        EXPECT_EQ (window.getPeer(), peer) << "the peer it had, not taken away under the shown window";
    }
}
