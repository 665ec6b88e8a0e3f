/*
 * Checks the fading flash by rendering a small flasher and reading its middle pixel. The fade is
 * stepped by calling timerCallback() by hand; no message loop runs meanwhile, so the started timer
 * adds no ticks of its own. The last test lets the timer do the work and counts its callbacks.
 */
#include "LookTestHelpers.h"

#include "ui/look/Flasher.h"

using looktest::coloursMatch;

namespace
{
    const juce::Colour flashColour (0xff379bc0);

    class CountingFlasher : public Flasher
    {
    public:
        // Counts first, then passes the tick on; without that call the fade would neither advance
        // nor stop.
        void timerCallback() override
        {
            ++callbacks;
            Flasher::timerCallback();
        }

        int callbacks = 0;
    };

    class FlasherFixture : public ::testing::Test
    {
    protected:
        FlasherFixture()
        {
            flasher.flashColour = flashColour;
            flasher.setBounds (0, 0, 10, 10);
        }

        juce::Colour shown()    { return looktest::render (flasher).getPixelAt (5, 5); }

        CountingFlasher flasher;
    };

    TEST_F (FlasherFixture, IsTransparentAndTakesNoClicks)
    {
        EXPECT_EQ (shown(), juce::Colour());

        bool clicksSelf = true, clicksChildren = true;
        flasher.getInterceptsMouseClicks (clicksSelf, clicksChildren);
        EXPECT_FALSE (clicksSelf);
        EXPECT_FALSE (clicksChildren);
    }

    // Tick t shows the flash colour at alpha (1 - t / 30) x 255; after the 29th tick nothing is left.
    TEST_F (FlasherFixture, FadesOutOverItsTicks)
    {
        flasher.flash();
        EXPECT_TRUE (flasher.isTimerRunning());
        EXPECT_EQ (flasher.getTimerInterval(), 50);

        // After t ticks the expected alpha is (29 - t) / 30 x 255: 238 or ee after tick 1, 204 or
        // cc after tick 5, 17 or 11 in hex after tick 27.
        const std::pair<int, int> alphaAfterTicks[] = { { 1, 0xee }, { 5, 0xcc }, { 14, 0x80 }, { 27, 0x11 } };
        int ticks = 0;

        for (const auto& [after, alpha] : alphaAfterTicks)
        {
            for (; ticks < after; ++ticks)
                flasher.timerCallback();

            EXPECT_NEAR (shown().getAlpha(), alpha, 1) << "after tick " << after;
            EXPECT_TRUE (flasher.isTimerRunning());
        }

        // Tick 28 still leaves the timer running; tick 29 below clears the flash and stops it.
        flasher.timerCallback();
        EXPECT_TRUE (flasher.isTimerRunning());

        flasher.timerCallback();
        EXPECT_EQ (shown(), juce::Colour());
        EXPECT_FALSE (flasher.isTimerRunning());
    }

    TEST_F (FlasherFixture, FlashRestartsARunningFade)
    {
        flasher.flash();

        for (int i = 0; i < 20; ++i)
            flasher.timerCallback();

        flasher.flash();
        // One tick after the restart gives ee; had the old fade gone on, tick 21 would give 68,
        // which is 44 in hex.
        flasher.timerCallback();
        EXPECT_TRUE (coloursMatch (shown(), flashColour.withAlpha ((juce::uint8) 0xee), 2));
    }

    TEST_F (FlasherFixture, BaseColourIsPaintedUnderTheFlash)
    {
        flasher.baseColour = juce::Colour (0xff000000);
        EXPECT_EQ (shown(), juce::Colour (0xff000000));

        flasher.flash();
        flasher.timerCallback();
        EXPECT_TRUE (coloursMatch (shown(), juce::Colour (0xff000000).overlaidWith (flashColour.withAlpha ((juce::uint8) 0xee)), 1));
    }

    TEST_F (FlasherFixture, RunsThirtyTicksOnItsTimerThenStops)
    {
        flasher.flash();

        ASSERT_TRUE (looktest::runMessageLoopUntil ([&] { return ! flasher.isTimerRunning(); }, 10000));
        // At 50 ms each, 29 ticks take about 1.5 s, well within the limit of 10 s.
        EXPECT_EQ (flasher.callbacks, 29);
        EXPECT_EQ (shown(), juce::Colour());
    }
}
