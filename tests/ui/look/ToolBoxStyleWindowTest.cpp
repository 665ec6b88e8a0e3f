/*
 * Checks the floating tool windows through the state JUCE keeps for them. A window becomes
 * floating either by being built as a ToolBoxStyleWindow or by passing a component it holds to
 * makeToolWindow. ToolWindowHider is then told that the application goes inactive and active
 * again, and must bring back just the windows it hid itself.
 */
#include "LookTestHelpers.h"

#include "ui/look/MakeToolWindow.h"
#include "ui/look/ToolBoxStyleWindow.h"
#include "ui/look/ToolWindowHider.h"

namespace
{
    // Bare Xvfb has no window manager to keep windows above others, so these tests look at JUCE's own
    // state of the windows rather than at the screen.
    TEST (ToolBoxStyleWindow, IsAFloatingDocumentWindowOnTheDesktop)
    {
        ToolBoxStyleWindow window ("Cue List", juce::Colours::black, juce::DocumentWindow::allButtons);

        EXPECT_TRUE (window.isOnDesktop());
        EXPECT_NE (window.getPeer(), nullptr);
        EXPECT_TRUE (window.isAlwaysOnTop());
        EXPECT_EQ (window.getName(), "Cue List");
        EXPECT_EQ (window.getBackgroundColour(), juce::Colours::black);
        EXPECT_NE (window.getCloseButton(), nullptr);
        EXPECT_NE (window.getMinimiseButton(), nullptr);
        EXPECT_NE (window.getMaximiseButton(), nullptr);

        const auto flags = window.getPeer()->getStyleFlags();
        // The style flags are bits of one int, so a non-zero result of the mask means that the
        // flag is set.
        EXPECT_NE (flags & juce::ComponentPeer::windowAppearsOnTaskbar, 0);
        EXPECT_NE (flags & juce::ComponentPeer::windowHasCloseButton, 0);
    }

    TEST (MakeToolWindow, FloatsTheDesktopWindowThatHoldsTheComponent)
    {
        juce::DocumentWindow window ("Plug-in", juce::Colours::black, 0, false);
        juce::Component content;
        content.setSize (100, 100);
        window.setContentNonOwned (&content, true);
        window.addToDesktop();

        // Without this precondition the check after makeToolWindow would prove nothing, as the
        // window could have been on top from the start.
        ASSERT_FALSE (window.isAlwaysOnTop());
        makeToolWindow (content);

        EXPECT_TRUE (window.isAlwaysOnTop());
        EXPECT_TRUE (window.isOnDesktop());
        // The content still shares the window's peer, so it was floated where it is and not moved
        // to a desktop window of its own.
        EXPECT_EQ (content.getPeer(), window.getPeer());

        // The content is declared after the window and is destroyed first, so the window, which
        // does not own it, lets go of it here.
        window.clearContentComponent();
    }

    TEST (MakeToolWindow, ToolWindowsHideWhileTheProgramIsInTheBackground)
    {
        ToolBoxStyleWindow shown ("Shown", juce::Colours::black, 0);
        ToolBoxStyleWindow keptHidden ("Hidden", juce::Colours::black, 0);
        shown.setVisible (true);

        auto& hider = *ToolWindowHider::getInstance();

        hider.setApplicationActive (false);
        EXPECT_FALSE (shown.isVisible());
        EXPECT_FALSE (keptHidden.isVisible());

        hider.setApplicationActive (true);
        EXPECT_TRUE (shown.isVisible());
        EXPECT_FALSE (keptHidden.isVisible()) << "a window its owner hid must stay hidden";

        // A window deleted while hidden is forgotten.
        {
            ToolBoxStyleWindow shortLived ("Short", juce::Colours::black, 0);
            shortLived.setVisible (true);
            hider.setApplicationActive (false);
        }

        // If the hider still held shortLived, this call would reach a destroyed window. It also
        // leaves the shared hider in the active state for later tests.
        hider.setApplicationActive (true);
        EXPECT_TRUE (shown.isVisible());
    }
}
