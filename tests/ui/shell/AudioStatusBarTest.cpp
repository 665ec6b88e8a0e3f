#include "ui/shell/AudioStatusBar.h"

#include "app/ApiController.h"
#include "app/ProjectFixture.h"
#include "engine/AudioCore.h"
#include "engine/JackDataModule.h"
#include "WidgetWindow.h"

using namespace velmora::test;

TEST (AudioStatusBarFormatTest, BufferAndLatencyTexts)
{
    struct Case { int size; double rate; const char* buffer; const char* latency; };

    for (const auto& c : { Case { 256, 48000.0, "256@48K", "5.3 ms" },
                           Case { 512, 48000.0, "512@48K", "10.7 ms" },
                           Case { 512, 44100.0, "512@44.1K", "11.6 ms" },
                           Case { 64, 96000.0, "64@96K", "0.7 ms" },
                           Case { 128, 88200.0, "128@88.2K", "1.5 ms" } })
    {
        EXPECT_EQ (AudioStatusBar::formatBuffer (c.size, c.rate), c.buffer);
        EXPECT_EQ (AudioStatusBar::formatLatency (c.size, c.rate), c.latency);
    }
}

TEST (AudioStatusBarFormatTest, LampLevelsAndColoursByDropoutCount)
{
    using Lamp = AudioStatusBar::WarningLight;
    const std::pair<int, juce::uint32> cases[] = { { 0, 0xffb3eb76 }, { 10, 0xffb3eb76 }, { 11, 0xffebde34 }, { 30, 0xffebde34 },
                                                   { 31, 0xfffca525 }, { 60, 0xfffca525 }, { 61, 0xffff097a } };

    for (const auto& [count, colour] : cases)
    {
        Lamp lamp ("Dev.");
        lamp.setSize (30, 24);
        lamp.setLevel (Lamp::levelForCount (count));
        EXPECT_EQ (widgettest::pixelAt (lamp, { 15, 20 }), juce::Colour (colour)) << count;
    }
}

namespace
{
    /** The section on a data module without an audio device; the tracker is set by the test. */
    struct AudioStatusBarTest  : public ProjectFixture
    {
        AudioStatusBarTest()
        {
            tracker().stopTimer();
            bar.setSize (400, 40);
        }

        ProcessingTimeTracker& tracker()    { return dataModule->getAudioCore().getProcessingTimeTracker(); }

        void tick (double load, double peak, int dropouts = 0, int ownOverruns = 0)
        {
            tracker().load = load;
            tracker().peakLoad = peak;
            tracker().dropouts = dropouts;
            tracker().measuredOverruns = ownOverruns;
            bar.timerCallback();
        }

        AudioStatusBar bar { dataModule->getAudioCore() };
    };
}

TEST_F (AudioStatusBarTest, WithoutADeviceSaysSoAndStopsPolling)
{
    EXPECT_TRUE (bar.isTimerRunning());
    EXPECT_EQ (bar.getProcessingLabel().getText(), "") << "empty until the first tick";

    dataModule->getAudioCore().sendChangeMessage();
    dispatchMessages();

    EXPECT_EQ (bar.getBufferLabel().getText(), "No Audio");
    EXPECT_EQ (bar.getLatencyLabel().getText(), "Device!");
    EXPECT_EQ (bar.getProcessingLabel().getText(), "No Audio Device");
    EXPECT_FALSE (bar.isTimerRunning());
}

TEST_F (AudioStatusBarTest, ProcessingTextIsTheLoadTimesTheBufferDuration)
{
    tracker().setBlockSize (512);
    tracker().setSampleRate (48000.0);
    tick (0.5, 0.5);
    EXPECT_EQ (bar.getProcessingLabel().getText(), "5.33 ms");

    tracker().setBlockSize (256);
    tick (0.0, 0.5);
    EXPECT_EQ (bar.getProcessingLabel().getText(), "0.00 ms");
}

TEST_F (AudioStatusBarTest, DisplayedLoadFollowsANewPeakAndDecaysTowardsTheCurrentLoad)
{
    tick (0.8, 0.8);
    EXPECT_DOUBLE_EQ (bar.getDisplayedLoad(), 0.8);

    // Below the peak it decays by 9 % a tick, falls below the load once, then jumps back to it.
    double expected = 0.8;

    while (expected > 0.5)
    {
        tick (0.5, 0.8);
        expected *= 0.91;
        EXPECT_DOUBLE_EQ (bar.getDisplayedLoad(), expected);
    }

    tick (0.5, 0.8);
    EXPECT_DOUBLE_EQ (bar.getDisplayedLoad(), 0.5);

    // "Processing Time" zeroes the tracker's figures; the bar changes only at the next tick, which
    // then shows the current load rather than decaying from the peak.
    tick (0.9, 0.9);
    widgettest::Window window (bar, bar.getBounds());
    widgettest::click (bar, bar.getProcessingLabel().getBounds().getCentre());
    EXPECT_EQ (tracker().load, 0.0);
    EXPECT_EQ (tracker().peakLoad, 0.0);
    EXPECT_DOUBLE_EQ (bar.getDisplayedLoad(), 0.9);

    tick (0.3, 0.3);
    EXPECT_DOUBLE_EQ (bar.getDisplayedLoad(), 0.3);
}

// The load bar is bound to the displayed load and follows it by its own polling while shown: a poll
// that raises the load is not drawn at once, the bar then glides up to it; a lower load it takes
// at its next look, and the filled part ends at the load.
TEST_F (AudioStatusBarTest, TheLoadBarFollowsTheDisplayedLoadByItsOwnPolling)
{
    widgettest::Window window (bar, bar.getBounds());
    auto& loadBar = bar.getLoadBar();

    const auto shows = [&] (double load)
    {
        const auto image = loadBar.createComponentSnapshot (loadBar.getLocalBounds());
        const auto y = image.getHeight() / 2;
        const auto filled = image.getPixelAt ((int) (image.getWidth() * (load - 0.1)), y);
        const auto empty = image.getPixelAt ((int) (image.getWidth() * (load + 0.05)), y);
        return filled.getARGB() != empty.getARGB() && filled == loadBar.findColour (juce::ProgressBar::foregroundColourId);
    };

    EXPECT_EQ (loadBar.findColour (juce::ProgressBar::foregroundColourId), juce::Colour (0xff29aae1));
    ASSERT_TRUE (dispatchMessagesUntil ([&] { return ! shows (0.3); }, 5000)) << "empty at start";

    for (const auto load : { 0.5, 0.9, 0.2 })
    {
        SCOPED_TRACE (load);
        const auto rises = load > bar.getDisplayedLoad();
        tick (load, load);

        if (rises)
            EXPECT_FALSE (shows (load)) << "drawn at once";

        EXPECT_TRUE (dispatchMessagesUntil ([&] { return shows (load); }, 5000));
    }
}

TEST_F (AudioStatusBarTest, LampsFollowTheDeviceAndInternalCountsUpAndDown)
{
    struct Case { int dropouts, own, deviceLevel, internalLevel; };

    for (const auto& c : { Case { 10, 0, 0, 0 }, Case { 11, 10, 1, 0 }, Case { 31, 11, 2, 1 }, Case { 61, 31, 3, 2 },
                           Case { 70, 61, 3, 3 }, Case { 5, 12, 0, 1 } })
    {
        tick (0.1, 0.1, c.dropouts, c.own);
        EXPECT_EQ (bar.getDeviceLamp().getLevel(), c.deviceLevel) << c.dropouts;
        EXPECT_EQ (bar.getInternalLamp().getLevel(), c.internalLevel) << c.own;
    }

    EXPECT_EQ (bar.getDeviceLamp().getText(), "Dev.");
    EXPECT_EQ (bar.getInternalLamp().getText(), "Int.");
    EXPECT_LT (bar.getInternalLamp().getX(), bar.getDeviceLamp().getX()) << "\"Int.\" on the left";
}

//==============================================================================
namespace
{
    /** The section in a window, on a private JACK dummy server at 48 kHz with 256 frames. */
    struct AudioStatusBarJackTest  : public ::testing::Test
    {
        void SetUp() override
        {
            jack.start();
            ASSERT_FALSE (HasFatalFailure());
            api = std::make_unique<ApiController> (jack.dataModule);
            apiController = api.get();
            bar = std::make_unique<AudioStatusBar> (jack.core());
            window = std::make_unique<widgettest::Window> (*bar, juce::Rectangle<int> (0, 0, 400, 40));

            // The device opened before the section listened: the engine's next change message fills it.
            jack.core().sendChangeMessage();
            dispatchMessagesUntil ([this] { return bar->getBufferLabel().getText().isNotEmpty(); }, 10000);
        }

        void TearDown() override
        {
            // A call-out box belongs to the callback that launched it; dismissed, it goes by itself.
            if (auto* box = findCallOut())
                box->dismiss();

            dispatchMessagesUntil ([] { return findCallOut() == nullptr; }, 10000);

            window.reset();
            bar.reset();
            apiController = nullptr;
            api.reset();
        }

        static juce::CallOutBox* findCallOut()
        {
            auto& desktop = juce::Desktop::getInstance();

            for (int i = 0; i < desktop.getNumComponents(); ++i)
                if (auto* box = dynamic_cast<juce::CallOutBox*> (desktop.getComponent (i)))
                    return box;

            return nullptr;
        }

        JackDataModule jack;
        std::unique_ptr<ApiController> api;
        std::unique_ptr<AudioStatusBar> bar;
        std::unique_ptr<widgettest::Window> window;
    };

    struct DeviceChangeCounter  : public juce::ChangeListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override   { ++count; }
        int count = 0;
    };
}

TEST_F (AudioStatusBarJackTest, ShowsTheDevicesBufferAndRate)
{
    EXPECT_EQ (bar->getBufferLabel().getText(), "256@48K");
    EXPECT_EQ (bar->getLatencyLabel().getText(), "5.3 ms");
    EXPECT_TRUE (bar->isTimerRunning());
}

TEST_F (AudioStatusBarJackTest, AClickOnDropoutsReBasesTheCountAndClearsBothLamps)
{
    auto& tracker = jack.core().getProcessingTimeTracker();
    tracker.stopTimer();
    tracker.dropouts = 70;
    tracker.measuredOverruns = 40;
    bar->timerCallback();
    ASSERT_EQ (bar->getDeviceLamp().getLevel(), 3);
    ASSERT_EQ (bar->getInternalLamp().getLevel(), 2);

    // A click on the lamp goes through to the section under it.
    widgettest::click (*bar, bar->getDeviceLamp().getBounds().getCentre());

    EXPECT_EQ (bar->getDeviceLamp().getLevel(), 0);
    EXPECT_EQ (bar->getInternalLamp().getLevel(), 0);
    EXPECT_EQ (tracker.dropouts, 0);
    EXPECT_EQ (tracker.measuredOverruns, 0);
}

TEST_F (AudioStatusBarJackTest, AClickOnBufferOpensTheSettingsWhichIgnoreASelectionOutsideTheList)
{
    widgettest::click (*bar, bar->getBufferSection().getBounds().getCentre());
    dispatchMessagesUntil ([] { return findCallOut() != nullptr; }, 10000);

    auto* box = findCallOut();
    ASSERT_NE (box, nullptr);

    auto* settings = dynamic_cast<AudioStatusBar::BufferSettingsComp*> (box->getChildComponent (0));
    ASSERT_NE (settings, nullptr);
    EXPECT_EQ (settings->getBounds().getWidth(), 200);
    EXPECT_EQ (settings->getBounds().getHeight(), 134);
    EXPECT_EQ (settings->getSampleRateBox().getText(), "48000");
    EXPECT_EQ (settings->getBufferSizeBox().getText(), "256");

    // Clearing a box selects nothing in the list: the device must not be told a size or rate of 0.
    DeviceChangeCounter deviceChanges;
    jack.core().addChangeListener (&deviceChanges);
    settings->getBufferSizeBox().setSelectedId (0, juce::sendNotificationSync);
    settings->getSampleRateBox().setSelectedId (0, juce::sendNotificationSync);
    dispatchMessages();
    jack.core().removeChangeListener (&deviceChanges);

    EXPECT_EQ (deviceChanges.count, 0);
    EXPECT_EQ (jack.core().getAudioDeviceSetup().bufferSize, 256);
    EXPECT_EQ (jack.core().getAudioDeviceSetup().sampleRate, 48000.0);
}
