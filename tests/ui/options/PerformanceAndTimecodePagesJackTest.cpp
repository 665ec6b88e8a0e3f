// The "Performance Options" and "Timecode Options" pages and the stand-alone "Performance Monitor"
// window, over the engine on a private JACK dummy server.

#include "app/DispatchMessages.h"
#include "engine/JackDataModule.h"
#include "OptionsTestKit.h"
#include "ui/options/PerformanceMonitor.h"
#include "ui/options/TimeCodeInputTab.h"
#include "engine/AudioHardwareProcessor.h"
#include "engine/Router.h"
#include "ui/plugins/AudioPatchComponent.h"
#include "ui/shell/MenuAnswerer.h"
#include "ui/shell/WidgetWindow.h"

using namespace velmora::test;
using namespace optionstest;

namespace
{
    class PerformancePageTest  : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            jack.start();
            // A fatal assertion inside a helper returns only from that helper. This check ends
            // SetUp as well, and gtest then skips the test body, which would otherwise use an
            // engine that did not start.
            ASSERT_FALSE (HasFatalFailure());
        }

        // Each call also points slider and modeBox at the new monitor's parts. They are null when
        // a part is missing or has another type, and they dangle once the returned monitor is
        // destroyed.
        std::unique_ptr<PerformanceMonitor> makeMonitor (bool showAdvancedOptions)
        {
            auto monitor = std::make_unique<PerformanceMonitor> (*jack.dataModule, showAdvancedOptions);
            slider = findByTestId<juce::Slider> (*monitor, "threadSlider");
            modeBox = findByTestId<juce::ComboBox> (*monitor, "modeBox");
            return monitor;
        }

        AudioEngine::ProcessingGraph& graph()       { return jack.core().getProcessingGraph(); }
        SettingsFile& settings()                    { return *jack.settingsFile; }

        JackDataModule jack;
        juce::Slider* slider = nullptr;
        juce::ComboBox* modeBox = nullptr;
    };
}

TEST_F (PerformancePageTest, TheSliderShowsTheWorkersPlusOneAndEveryChangeSetsTheThreadsAtOnce)
{
    // Three workers are set before the page is built, so the slider must open at 3 + 1 = 4.
    graph().setNumberOfThreads (3);
    auto monitor = makeMonitor (true);
    ASSERT_NE (slider, nullptr);

    EXPECT_EQ (slider->getMinimum(), 1.0);
    EXPECT_EQ (slider->getMaximum(), 96.0);
    EXPECT_EQ (slider->getInterval(), 1.0);
    EXPECT_EQ (slider->getSliderStyle(), juce::Slider::IncDecButtons);
    EXPECT_EQ (slider->getValue(), 4.0);
    EXPECT_EQ (slider->getBounds(), juce::Rectangle<int> (16, 34, 144, 24));

    // The slider counts one thread more than the graph does: 6 sets 5 workers, and the minimum of
    // 1 sets none.
    for (const auto value : { 6, 1, 2 })
    {
        SCOPED_TRACE (value);
        slider->setValue (value, juce::sendNotificationSync);
        EXPECT_EQ (graph().getNumberOfThreads(), value - 1);
        // The fallback of -1 tells a missing key from the valid stored 0 that the slider value 1
        // gives.
        EXPECT_EQ (settings().getIntValue ("NumberOfThreads", -1), value - 1);
    }

    auto* label = findByTestId<juce::Label> (*monitor, "new label");
    ASSERT_NE (label, nullptr);
    EXPECT_EQ (label->getText(), juce::String ("Number processing threads"));
    EXPECT_EQ (label->getBounds(), juce::Rectangle<int> (10, 9, 188, 24));
}

TEST_F (PerformancePageTest, TheModeBoxListsTheModesInOrderAndStoresTheChoiceInTheSavedSettings)
{
    auto monitor = makeMonitor (true);
    ASSERT_NE (modeBox, nullptr);

    juce::StringArray items;

    // Text and id are joined to check both at once, because the list order differs from the id
    // order: "Apple" is second but has id 4.
    for (int i = 0; i < modeBox->getNumItems(); ++i)
        items.add (modeBox->getItemText (i) + " " + juce::String (modeBox->getItemId (i)));

    EXPECT_EQ (items, juce::StringArray ({ "Realtime 1", "Apple 4", "Hybrid 2", "Semaphore 3" }));
    EXPECT_EQ (modeBox->getSelectedId(), 1) << "without a stored mode: Realtime";

    struct Case { int id; const char* stored; };
    // Id 1 comes last because the box already starts on it, and selecting the current id again
    // sends no change, so nothing would be stored.
    const Case cases[] = { { 4, "applesilicon" }, { 2, "hybrid" }, { 3, "semaphore" }, { 1, "realtime" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.stored);
        modeBox->setSelectedId (c.id, juce::sendNotificationSync);
        EXPECT_EQ (settings().getValue ("GraphThreadMode"), juce::String (c.stored));
        EXPECT_FALSE (settings().needsToBeSaved()) << "saved at once";

        // The new monitor is built before the assignment destroys the old one, and makeMonitor has
        // by then moved modeBox to the new box, so the pointer stays valid.
        monitor = makeMonitor (true);
        EXPECT_EQ (modeBox->getSelectedId(), c.id) << "the next opening shows the stored mode";
    }

    // An unknown text is treated differently from a missing key: it gives id 0, which is a combo
    // box's "nothing selected", and not Realtime.
    settings().setValue ("GraphThreadMode", "turbo");
    monitor = makeMonitor (true);
    EXPECT_EQ (modeBox->getSelectedId(), 0) << "an unknown mode selects nothing";
}

TEST_F (PerformancePageTest, TheTabShowsTheAdvancedOptionsAndTheStandAloneMonitorHidesThem)
{
    for (const auto show : { true, false })
    {
        auto monitor = makeMonitor (show);
        auto* options = findByTestId (*monitor, "advancedOptions");
        ASSERT_NE (options, nullptr);
        EXPECT_EQ (options->isVisible(), show);
        EXPECT_EQ (monitor->getWidth(), 600);
        EXPECT_EQ (monitor->getHeight(), 600);
        EXPECT_EQ (options->getBounds(), juce::Rectangle<int> (0, 0, 600, 176));
    }

    // The window deletes itself when closed, so it is held by a safe pointer whose turning null is
    // the sign of closing.
    juce::Component::SafePointer<juce::DialogWindow> dialog (PerformanceMonitor::launch (*jack.dataModule, nullptr));
    ASSERT_NE (dialog.getComponent(), nullptr);
    dispatchMessages();
    EXPECT_EQ (dialog->getName(), juce::String ("Performance Monitor"));
    EXPECT_TRUE (dialog->isResizable());
    EXPECT_FALSE (dialog->isUsingNativeTitleBar());
    auto* monitor = dynamic_cast<PerformanceMonitor*> (dialog->getContentComponent());
    ASSERT_NE (monitor, nullptr);
    EXPECT_FALSE (findByTestId (*monitor, "advancedOptions")->isVisible());

    static_cast<juce::Component&> (*dialog).keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_TRUE (dispatchMessagesUntil ([&] { return dialog == nullptr; }, 10000)) << "Escape closes it";
}

// The stand-alone window shows no figures of its own: only the empty 600 x 600 panel, also while the
// engine has load and dropouts to show (the "Audio Performance" side panel shows them).
TEST_F (PerformancePageTest, TheStandAloneMonitorWindowShowsOnlyTheEmptyPanel)
{
    auto& tracker = jack.core().getProcessingTimeTracker();
    // The timer is stopped before the figures are set by hand, so that no later tick can replace
    // them while the window is examined.
    tracker.stopTimer();
    tracker.load = 0.25;
    tracker.peakLoad = 0.5;
    tracker.dropouts = 3;

    juce::Component::SafePointer<juce::DialogWindow> dialog (PerformanceMonitor::launch (*jack.dataModule, nullptr));
    ASSERT_NE (dialog.getComponent(), nullptr);
    // The window has to be on screen first, so that the checks describe what a user sees and not a
    // window still being opened.
    ASSERT_TRUE (dispatchMessagesUntil ([&] { return dialog->isShowing(); }, 10000));
    auto* monitor = dialog->getContentComponent();
    ASSERT_NE (monitor, nullptr);
    EXPECT_EQ (monitor->getLocalBounds(), juce::Rectangle<int> (0, 0, 600, 600));

    // The monitor does have children, but they are all hidden, which is why the snapshot below
    // must hold nothing but the fill.
    for (auto* child : monitor->getChildren())
        EXPECT_FALSE (child->isVisible()) << child->getName();

    const auto image = monitor->createComponentSnapshot (monitor->getLocalBounds());
    // The differing pixels are summed and checked once, since an expectation for each of the 600 x
    // 600 pixels could report 360000 failures.
    int other = 0;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            other += image.getPixelAt (x, y) != juce::Colour (0xff3b3b3b) ? 1 : 0;

    EXPECT_EQ (other, 0) << "pixels other than the panel's fill";
    // This only ends the modal state; the window goes when later messages are dispatched, hence
    // the wait.
    dialog->exitModalState (0);
    EXPECT_TRUE (dispatchMessagesUntil ([&] { return dialog == nullptr; }, 10000));
}

TEST_F (PerformancePageTest, TheTimecodePageShowsItsRowsWithinTheTop98Pixels)
{
    TimeCodeInputTab tab (*jack.dataModule);
    // The expected rows follow from a 10-pixel margin: the width is 680 - 20 = 660, and heights of
    // 25, 25 and 48 stack from y = 10 to 35, 60 and 108, which is exactly 10 + 98.
    tab.setSize (680, 660);

    auto* heading = findByTestId<juce::Label> (tab, "headingLabel");
    auto* caption = findByTestId<juce::Label> (tab, "captionLabel");
    auto* patch = findByTestId (tab, "patchComponent");
    ASSERT_NE (heading, nullptr);
    ASSERT_NE (caption, nullptr);
    ASSERT_NE (patch, nullptr);
    EXPECT_NE (dynamic_cast<AudioPatchComponent*> (patch), nullptr) << "the timecode reader's routing editor";

    EXPECT_EQ (heading->getText(), juce::String ("Time Code Input Settings"));
    EXPECT_EQ (heading->getFont().getHeight(), 18.0f);
    EXPECT_EQ (caption->getText(), juce::String ("Audio input used by Cue Lists TC-Triggers"));
    EXPECT_EQ (heading->getBounds(), juce::Rectangle<int> (10, 10, 660, 25));
    EXPECT_EQ (caption->getBounds(), juce::Rectangle<int> (10, 35, 660, 25));
    EXPECT_EQ (patch->getBounds(), juce::Rectangle<int> (10, 60, 660, 48));
    EXPECT_LE (patch->getBottom(), 10 + 98);

    // Margins of 10 on both sides need 20 pixels, more than either 15 or 12, so every part must
    // end up empty and not with a negative size.
    tab.setSize (15, 12);
    for (auto* child : tab.getChildren())
        EXPECT_TRUE (child->getBounds().isEmpty()) << "a page too small leaves no room";
}

TEST_F (PerformancePageTest, TheTimecodePagesRowShowsAndSetsTheTimecodeReadersInput)
{
    using AudioEngine::Router;
    auto& router = jack.core().getRouter();
    // The test moves the reader from the first hardware input to the second, so it needs two
    // channels.
    ASSERT_GE (router.getHardwareInput()->getTotalNumOutputChannels(), 2);

    TimeCodeInputTab tab (*jack.dataModule);
    // Declared after the tab, the window is destroyed before it and never holds a component that
    // is gone.
    widgettest::Window window (tab, { 0, 0, 680, 400 });
    auto* patch = dynamic_cast<AudioPatchComponent*> (findByTestId (tab, "patchComponent"));
    ASSERT_NE (patch, nullptr);
    ASSERT_EQ (patch->getInputsPatch().getNumRows(), 1) << "the reader's one input";

    // A connection made elsewhere shows in the row: the page looks at the reader and nothing else.
    const auto firstInput = router.getHardwareInput()->getHardwareInputName (0);
    ASSERT_TRUE (router.addConnection (Router::hardwareInputNodeId, Router::timecodeReaderNodeId, 0, 0, true));
    // The row does not have to change within addConnection itself, so the test dispatches messages
    // until the text ends with the input's name.
    ASSERT_TRUE (dispatchMessagesUntil ([&] { return patch->getInputsPatch().getRow (0)->getText().endsWith (firstInput); }, 10000))
        << patch->getInputsPatch().getRow (0)->getText() << " for " << firstInput;

    // The user's choice in the row's menu replaces it on the router, for the reader.
    const auto secondInput = router.getHardwareInput()->getHardwareInputName (1);
    // The answerer must exist before the click, as it picks the entry with this name from the menu
    // that the click opens.
    widgettest::MenuAnswerer answerer (secondInput);
    auto& row = *patch->getInputsPatch().getRow (0);
    widgettest::click (row, row.getLocalBounds().getCentre());
    ASSERT_TRUE (answerer.waitForMenus()) << "no menu for the row";

    juce::Array<Router::Connection> intoReader;

    // The router holds other connections too, so only those that end at the timecode reader are
    // collected.
    for (const auto& c : router.getConnections())
        if (c.destNodeId == Router::timecodeReaderNodeId)
            intoReader.add (c);

    // A size of 1 proves that the choice replaced the earlier connection from channel 0; had it
    // been added, there would be two.
    ASSERT_EQ (intoReader.size(), 1) << answerer.menus[0];
    EXPECT_EQ (intoReader[0].sourceNodeId, Router::hardwareInputNodeId);
    EXPECT_EQ (intoReader[0].sourceChannel, 1);
    EXPECT_EQ (intoReader[0].destChannel, 0);
    EXPECT_TRUE (row.getText().endsWith (secondInput)) << row.getText();
}
