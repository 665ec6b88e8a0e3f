/*
 * Drives a notice window through the juce::Value it is built on: text shows it, an empty string
 * hides it. Value listeners are called asynchronously, so after each assignment the tests dispatch
 * messages until the window has followed or the wait runs out.
 */
#include <gtest/gtest.h>

#include "app/DispatchMessages.h"
#include "e2e/ComponentFinder.h"
#include "ui/shell/AudioDeviceNoticeWindow.h"

using namespace velmora::test;

namespace
{
    juce::Label* findNoticeText()
    {
        // The cast gives null for a component that is not a label, so callers check before
        // dereferencing.
        return dynamic_cast<juce::Label*> (vadozurev::e2e::ComponentFinder ("AudioDeviceNotice").findComponent ("audioDeviceNotice"));
    }
}

TEST (AudioDeviceNoticeWindow, ShowsTheNoticeWithoutTakingFocusAndHidesWhenItIsCleared)
{
    juce::Value notice;
    AudioDeviceNoticeWindow window (notice);
    EXPECT_FALSE (window.isVisible()) << "nothing to say";

    notice = "The audio device \"system\" (JACK) has stopped.";
    ASSERT_TRUE (dispatchMessagesUntil ([&] { return window.isShowing(); }, 5000));
    EXPECT_TRUE (window.isAlwaysOnTop());
    EXPECT_FALSE (window.isCurrentlyModal (false)) << "the show goes on around it";
    ASSERT_NE (findNoticeText(), nullptr);
    EXPECT_EQ (findNoticeText()->getText(), notice.toString());

    notice = juce::String();
    EXPECT_TRUE (dispatchMessagesUntil ([&] { return ! window.isVisible(); }, 5000));
}

TEST (AudioDeviceNoticeWindow, ANoticeSetBeforeItIsBuiltShowsAtOnceAndTheUserCanCloseIt)
{
    juce::Value notice ("The audio device \"system\" (JACK) could not be opened.");
    AudioDeviceNoticeWindow window (notice);
    // Checked with no messages dispatched, so the constructor itself must act on text already in
    // the value.
    EXPECT_TRUE (window.isVisible());

    window.closeButtonPressed();
    EXPECT_FALSE (window.isVisible());

    // The text must differ from the first, as juce::Value reports no change when assigned an equal
    // value.
    notice = "The audio device \"system\" (JACK) has stopped.";
    EXPECT_TRUE (dispatchMessagesUntil ([&] { return window.isVisible(); }, 5000)) << "a new notice shows again";
}

TEST (AudioDeviceNoticeWindow, KeepsNoNativeWindowWhileItHasNothingToSay)
{
    juce::Value notice;
    AudioDeviceNoticeWindow window (notice);
    // Stricter than being invisible: a hidden JUCE component can still hold its native peer.
    ASSERT_TRUE (dispatchMessagesUntil ([&] { return ! window.isOnDesktop(); }, 20000));

    notice = "The audio device \"system\" (JACK) has stopped.";
    ASSERT_TRUE (dispatchMessagesUntil ([&] { return window.isShowing(); }, 20000));
    EXPECT_NE (window.getPeer(), nullptr);

    notice = juce::String();
    EXPECT_TRUE (dispatchMessagesUntil ([&] { return ! window.isOnDesktop(); }, 20000));
}
