#include "MeterTestKit.h"

#include "../shell/WidgetWindow.h"
#include "app/AwaitTimers.h"
#include "ui/panels/LevelMeter.h"

#include <thread>

using metertest::block;
using metertest::ScopedMeterUpdater;
using velmora::test::dispatchMessagesUntil;

namespace
{
    constexpr juce::uint32 lineColour = 0xff161616;

    /** Counts the repaints a component asks for, whole or in part, where its window would take them. */
    struct RepaintCounter  : public juce::CachedComponentImage
    {
        explicit RepaintCounter (juce::Component& c) : component (c) {}

        void paint (juce::Graphics& g) override                       { component.paintEntireComponent (g, false); }
        bool invalidateAll() override                                 { ++count; return true; }
        bool invalidate (const juce::Rectangle<int>&) override        { ++count; return true; }
        void releaseResources() override                              {}

        juce::Component& component;
        int count = 0;
    };

    struct LevelMeterTest  : public ::testing::Test
    {
        LevelMeterTest()
        {
            source.setNumChannels (2, 2);
            velmora::test::dispatchMessages();
        }

        /** The meter on the source's input side, 180 pixels high: one segment is 10 pixels. */
        std::unique_ptr<LevelMeter> makeInputMeter (int width = 20, int height = 180)
        {
            auto meter = std::make_unique<LevelMeter> (true);
            meter->setSource (&source);
            meter->setSize (width, height);
            return meter;
        }

        /** Sets the source's input level of every channel, as one measured block does. */
        void measure (float level)
        {
            source.updateInputLevels (block (source.getNumInputLevels(), level));
        }

        ScopedMeterUpdater updater;
        MeterSource source;
    };
}

TEST_F (LevelMeterTest, BarTopsFollowTheFourthRootOfTheLevelInWholeSegments)
{
    auto meter = makeInputMeter();

    struct Case { float level; int top; };

    for (auto c : { Case { 1.0f, 0 }, Case { 2.0f, 0 }, Case { 0.5f, 30 }, Case { 0.1f, 80 }, Case { 0.01f, 120 },
                    Case { 0.001f, 150 }, Case { 0.0001f, 160 }, Case { 0.0f, 180 } })
        EXPECT_EQ (meter->levelToPixels (c.level), c.top) << c.level;

    // Shorter than two segments per step: a segment is one pixel, so full scale stops 18 pixels down.
    meter->setSize (20, 20);
    EXPECT_EQ (meter->levelToPixels (1.0f), 2);
    EXPECT_EQ (meter->levelToPixels (0.0f), 20);
}

TEST_F (LevelMeterTest, TheMeterShowsOnlyWhileItsSideHasChannelsAndFollowsTheirCount)
{
    auto input = makeInputMeter();
    LevelMeter output (false);
    output.setSource (&source);

    EXPECT_TRUE (input->isVisible());
    EXPECT_EQ (input->getNumChannels(), 2);

    source.setNumChannels (3, 0);
    ASSERT_TRUE (dispatchMessagesUntil ([&] { return input->getNumChannels() == 3; }, 5000));
    EXPECT_TRUE (input->isVisible());
    EXPECT_FALSE (output.isVisible()) << "an output side without channels hides the meter";
    EXPECT_EQ (output.getNumChannels(), 0);

    // The bar image is laid out again for the new count: three bars share the width.
    measure (1.0f);
    updater.tick();
    const auto image = input->createComponentSnapshot (input->getLocalBounds());
    EXPECT_EQ (image.getPixelAt (3, 100), juce::Colour (0xff25a7fc)) << "first bar";
    EXPECT_EQ (image.getPixelAt (17, 100), juce::Colour (0xff25a7fc)) << "third bar";

    input->setSource (nullptr);
    EXPECT_FALSE (input->isVisible());
    EXPECT_EQ (input->getNumChannels(), 0);
}

TEST_F (LevelMeterTest, AShownLevelFallsByAFactorPerTickAndReachesZeroAtThe57thTick)
{
    auto meter = makeInputMeter();
    measure (1.0f);
    updater.tick();
    EXPECT_FLOAT_EQ (meter->getDisplayLevel (0), 1.0f);

    // The source falls silent; its own decay takes it far below what the meter shows.
    for (int i = 0; i < 300; ++i)
        measure (0.0f);

    updater.tick();
    EXPECT_FLOAT_EQ (meter->getDisplayLevel (0), 0.85f);

    updater.tick (55);
    EXPECT_GT (meter->getDisplayLevel (0), 0.0f) << "56 ticks";
    updater.tick();
    EXPECT_EQ (meter->getDisplayLevel (0), 0.0f) << "57 ticks";

    // A higher source level replaces the falling one at once.
    measure (0.5f);
    updater.tick();
    EXPECT_FLOAT_EQ (meter->getDisplayLevel (0), 0.5f);
}

TEST_F (LevelMeterTest, OnlySixteenChannelsAreUpdated)
{
    source.setNumChannels (20, 0);
    auto meter = makeInputMeter (200);
    ASSERT_EQ (meter->getNumChannels(), 20);

    measure (0.5f);
    updater.tick();

    EXPECT_FLOAT_EQ (meter->getDisplayLevel (15), 0.5f);
    EXPECT_EQ (meter->getDisplayLevel (16), 0.0f);
    EXPECT_EQ (meter->getDisplayLevel (19), 0.0f);
}

TEST_F (LevelMeterTest, PaintsSegmentedBarsOnTheBackgroundAndTheClipBoxUntilClicked)
{
    auto meter = makeInputMeter();

    // Silence: background with a line at every segment, no bar (only the bar's transparent last row).
    auto image = meter->createComponentSnapshot (meter->getLocalBounds());
    EXPECT_EQ (image.getPixelAt (5, 0), juce::Colour (lineColour));
    EXPECT_EQ (image.getPixelAt (5, 170), juce::Colour (lineColour));
    EXPECT_EQ (image.getPixelAt (5, 175), juce::Colour (0xff1f1f1f));
    EXPECT_EQ (image.getPixelAt (5, 179), juce::Colour (0xff1f1f1f));

    // Level 0.5: the bar starts two rows below its top of 30, on both channels (10 pixels each).
    measure (0.5f);
    updater.tick();
    image = meter->createComponentSnapshot (meter->getLocalBounds());

    for (int x : { 5, 15 })
    {
        EXPECT_EQ (image.getPixelAt (x, 30), juce::Colour (lineColour)) << x;
        EXPECT_EQ (image.getPixelAt (x, 31), juce::Colour (0xff1f1f1f)) << x;
        EXPECT_EQ (image.getPixelAt (x, 33), juce::Colour (0xff25a7fc)) << x;
        EXPECT_EQ (image.getPixelAt (x, 150), juce::Colour (0xff25a7fc)) << x;
    }

    EXPECT_EQ (image.getPixelAt (0, 105), juce::Colour (0xff1f1f1f)) << "a one-pixel gap left of each bar";
    EXPECT_FALSE (meter->getClipFlag (0));

    // A peak over the clip threshold: pink box at the top, outlined darker.
    measure (0.99f);
    updater.tick();
    ASSERT_TRUE (meter->getClipFlag (0));
    image = meter->createComponentSnapshot (meter->getLocalBounds());
    EXPECT_EQ (image.getPixelAt (5, 5), juce::Colour (0xffff097a));
    EXPECT_EQ (image.getPixelAt (0, 5), juce::Colour (0xffb60657));

    // Clicking the input meter clears every clip flag of the processor, outputs included.
    source.updateOutputLevels (block (2, 1.0f));
    ASSERT_TRUE (source.getOutputClip (0));
    widgettest::Window window (*meter, meter->getBounds());
    widgettest::click (*meter, { 5, 100 });
    EXPECT_FALSE (source.getInputClip (0));
    EXPECT_FALSE (source.getOutputClip (0));
    EXPECT_TRUE (meter->getClipFlag (0)) << "the meter's own flags follow at the next tick";

    updater.tick();
    EXPECT_FALSE (meter->getClipFlag (0));
    image = meter->createComponentSnapshot (meter->getLocalBounds());
    EXPECT_NE (image.getPixelAt (0, 5), juce::Colour (0xffb60657)) << "no outlined box; the bar's own top segment stays";
}

// A clip box that comes shows with the repaint of the bar that rises with it: a clip flag set under a
// bar that stands still does not repaint the meter by itself. A box that goes repaints at once: a click
// on the processor's other meter clears it, and nothing else would take it off a still bar.
TEST_F (LevelMeterTest, AClipBoxThatComesShowsWithItsBarAndOneThatGoesRepaintsAtOnce)
{
    auto input = makeInputMeter();
    auto* repaints = new RepaintCounter (*input);
    input->setCachedComponentImage (repaints);

    const auto tickAt = [&] (float level, int ticks)
    {
        for (int i = 0; i < ticks; ++i)
        {
            measure (level);
            updater.tick();
        }
    };

    tickAt (0.97f, 1);
    ASSERT_EQ (repaints->count, 1) << "the bar rose to its top";
    ASSERT_FALSE (input->getClipFlag (0)) << "0.97 is below the clip threshold";

    tickAt (0.99f, 1);
    EXPECT_TRUE (input->getClipFlag (0));
    EXPECT_EQ (repaints->count, 1) << "a clip under a bar that stayed at its top";

    // The bar falls to a steady 0.5; its repaints draw the box.
    tickAt (0.5f, 10);
    ASSERT_EQ (input->getDisplayLevel (0), 0.5f);
    const auto afterFall = repaints->count;
    EXPECT_GT (afterFall, 1);
    tickAt (0.5f, 3);
    EXPECT_EQ (repaints->count, afterFall) << "a still bar with its box";

    LevelMeter output (false);
    output.setSource (&source);
    widgettest::Window window (output, { 0, 0, 20, 180 });
    widgettest::click (output, { 5, 100 });
    EXPECT_TRUE (input->getClipFlag (0)) << "the meter's own flags follow at the next tick";

    tickAt (0.5f, 1);
    EXPECT_FALSE (input->getClipFlag (0));
    EXPECT_EQ (repaints->count, afterFall + 1) << "the box went under a still bar";

    tickAt (0.5f, 3);
    EXPECT_EQ (repaints->count, afterFall + 1);
}

TEST_F (LevelMeterTest, TheUpdaterKeepsEachMeterOnceForItsLifeAndSkipsMetersWithoutSource)
{
    auto meter = makeInputMeter();
    EXPECT_EQ (updater.updater.getNumMeters(), 1);

    updater.updater.addMeter (meter.get());
    EXPECT_EQ (updater.updater.getNumMeters(), 1) << "registered once";

    LevelMeter detached (true);
    EXPECT_EQ (updater.updater.getNumMeters(), 2);
    measure (0.5f);
    updater.tick();
    EXPECT_EQ (detached.getNumChannels(), 0);
    EXPECT_FLOAT_EQ (meter->getDisplayLevel (0), 0.5f);

    // The source goes: the meter keeps what it showed and the tick passes it by.
    {
        MeterSource shortLived;
        shortLived.setNumChannels (1, 1);
        meter->setSource (&shortLived);
        shortLived.updateInputLevels (block (1, 0.1f));
        updater.tick();
    }
    updater.tick();
    EXPECT_GT (meter->getDisplayLevel (0), 0.0f);

    meter.reset();
    EXPECT_EQ (updater.updater.getNumMeters(), 1);
}

TEST (LevelMeterWithoutUpdater, IsMadeAndDrawnButNeverRefreshed)
{
    ASSERT_EQ (meterUpdater, nullptr);
    MeterSource source;
    source.setNumChannels (1, 1);
    LevelMeter meter (false);
    meter.setSource (&source);
    meter.setSize (10, 90);

    ScopedMeterUpdater laterUpdater;
    source.updateOutputLevels (block (1, 1.0f));
    laterUpdater.tick();

    EXPECT_EQ (laterUpdater.updater.getNumMeters(), 0);
    EXPECT_EQ (meter.getDisplayLevel (0), 0.0f);
    EXPECT_TRUE (meter.createComponentSnapshot (meter.getLocalBounds()).isValid());
}

// The source measures every block whether or not a meter is attached: a meter attached later shows the
// level and the clip measured before it came, and a meter that lets go leaves the levels as they are.
TEST_F (LevelMeterTest, TheSourceIsMeasuredWhetherOrNotAMeterIsAttachedToIt)
{
    measure (1.0f);
    measure (0.0f);

    auto meter = makeInputMeter();
    updater.tick();
    EXPECT_FLOAT_EQ (meter->getDisplayLevel (0), 0.9f);
    EXPECT_TRUE (meter->getClipFlag (0)) << "the clip came while no meter showed the source";

    MeterSource other;
    other.setNumChannels (1, 1);
    meter->setSource (&other);
    EXPECT_FLOAT_EQ (source.getInputLevel (0), 0.9f) << "the meter let go; the level stays";

    meter.reset();
    measure (0.0f);
    EXPECT_FLOAT_EQ (source.getInputLevel (0), 0.81f);

    meter = makeInputMeter();
    updater.tick();
    EXPECT_FLOAT_EQ (meter->getDisplayLevel (0), 0.81f);
}

// The started updater runs while a bar shows and sleeps from the tick that takes the last one down;
// the first level a bar would show, measured on another thread as the audio thread does, wakes it
// and shows at once. Quieter blocks and an updater stopped by the program stay asleep.
TEST_F (LevelMeterTest, TheUpdaterSleepsThroughSilenceAndWakesOnTheFirstLevelABarShows)
{
    auto meter = makeInputMeter();
    auto& timer = updater.updater;
    timer.setInterval (5);
    measure (1.0f);
    timer.start();
    ASSERT_TRUE (dispatchMessagesUntil ([&] { return meter->getDisplayLevel (0) == 1.0f; }, 20000));

    const auto fallsAsleep = [&]
    {
        for (int i = 0; i < 300; ++i)
            measure (0.0f);

        float lowestWhileRunning = 1.0f;
        const auto slept = dispatchMessagesUntil ([&]
        {
            if (timer.isRefreshing())
                lowestWhileRunning = juce::jmin (lowestWhileRunning, meter->getDisplayLevel (0));
            else
                EXPECT_EQ (meter->getDisplayLevel (0), 0.0f) << "asleep while a bar shows";

            return ! timer.isRefreshing();
        }, 20000);

        EXPECT_LT (lowestWhileRunning, 0.01f) << "it refreshed through the fall";
        return slept;
    };

    ASSERT_TRUE (fallsAsleep());

    // The first block clipped: the box stays through the sleep, and a click's waking refresh clears it.
    ASSERT_TRUE (meter->getClipFlag (0));
    {
        widgettest::Window window (*meter, meter->getBounds());
        widgettest::click (*meter, { 5, 100 });
    }
    EXPECT_FALSE (meter->getClipFlag (0));
    ASSERT_TRUE (dispatchMessagesUntil ([&] { return ! timer.isRefreshing(); }, 20000));

    measure (0.5f * MeterSource::silenceLevel);
    ASSERT_TRUE (velmora::test::awaitTimersDueWithin (timer.getInterval()));
    EXPECT_FALSE (timer.isRefreshing()) << "a level no bar shows";

    std::thread ([this] { measure (0.5f); }).join();
    ASSERT_TRUE (dispatchMessagesUntil ([&] { return timer.isRefreshing(); }, 20000));
    EXPECT_FLOAT_EQ (meter->getDisplayLevel (0), 0.5f) << "the waking refresh comes at once";

    // Stopped by the program (a project load, the quit) while asleep, the wake leaves it stopped.
    ASSERT_TRUE (fallsAsleep());
    timer.stop();

    struct WakeCounter  : public MeterActivityWake::Listener
    {
        void meterActivityStarted() override    { ++wakes; }
        int wakes = 0;
    } counter;

    MeterActivityWake::getInstance()->addListener (&counter);
    std::thread ([this] { measure (0.9f); }).join();
    EXPECT_TRUE (dispatchMessagesUntil ([&] { return counter.wakes > 0; }, 20000));
    MeterActivityWake::getInstance()->removeListener (&counter);
    EXPECT_FALSE (timer.isRefreshing());
}
