/*
 * Checks that the splash screen deletes itself, either when its minimum time has run out or when
 * it is clicked sooner. Each test makes a ShownSplash, which waits for the picture to show, calls
 * deleteAfterShowing and then pumps messages until the SafePointer reads null.
 */
#include "ui/shell/VmSplashScreen.h"
#include "WidgetWindow.h"

#include <optional>

using namespace velmora::test;

namespace
{
    struct ShownSplash
    {
        // Taken before the splash is made: its minimum time runs from its making.
        const double shownAtMs = juce::Time::getMillisecondCounterHiRes();
        juce::Component::SafePointer<VmSplashScreen> splash { new VmSplashScreen() };

        ShownSplash()
        {
            dispatchMessagesUntil ([this] { return splash->isShowing(); }, 10000);
        }

        ~ShownSplash()
        {
            // The SafePointer turns null when the splash deletes itself, so this deletes only one
            // that is still there, for instance after a failed assertion.
            delete splash.getComponent();
        }

        /** How long it stayed on the desktop, or nothing if it was still there after the time-out. */
        std::optional<double> waitUntilGone (int timeoutMs) const
        {
            if (! dispatchMessagesUntil ([this] { return splash == nullptr; }, timeoutMs))
                return std::nullopt;

            return juce::Time::getMillisecondCounterHiRes() - shownAtMs;
        }
    };
}

TEST (VmSplashScreen, GoesAfterItsMinimumTimeAndNotBefore)
{
    ShownSplash shown;
    ASSERT_TRUE (shown.splash->isShowing());
    EXPECT_TRUE (shown.splash->isAlwaysOnTop());

    shown.splash->deleteAfterShowing (700);

    auto shownMs = shown.waitUntilGone (20000);
    ASSERT_TRUE (shownMs.has_value()) << "the picture stayed up";
    EXPECT_GE (*shownMs, 700.0);
}

TEST (VmSplashScreen, AClickOnItTakesItAwayBeforeItsTime)
{
    ShownSplash shown;
    ASSERT_TRUE (shown.splash->isShowing());
    shown.splash->deleteAfterShowing (60000);

    // The condition is never true, so messages run for 200 ms; a splash that goes by itself is
    // caught before the click.
    dispatchMessagesUntil ([] { return false; }, 200);
    ASSERT_NE (shown.splash, nullptr) << "gone without a click";

    widgettest::x11Click (*shown.splash, { 100, 100 }, juce::ModifierKeys::leftButtonModifier);

    auto shownMs = shown.waitUntilGone (20000);
    ASSERT_TRUE (shownMs.has_value()) << "a click left the picture up";
    EXPECT_LT (*shownMs, 60000.0);
}
