/*
 * Checks the program's main component: its layout, its four view modes, the overlay shown during a
 * load, the window for missing plug-ins and the settings it restores when built. The fixture
 * supplies main, dataModule, appSettings and the calls that save and open a project.
 * progressCallback is the path from a load to the overlay, so a test that replaces it either cuts
 * the overlay off or passes the messages on itself. The missing plug-ins window is a top-level
 * window, so it is counted and deleted by its title.
 */
#include "app/ProjectFixture.h"

#include "app/Project.h"
#include "app/SettingsKeys.h"
#include "processors/ProcessorManager.h"
#include "ui/shell/SelfClearingTooltipWindow.h"
#include "ui/views/PatchGridView.h"

using velmora::test::ProjectWithWindowsFixture;
using velmora::test::dispatchMessages;

namespace
{
    struct UiComponentTest  : public ProjectWithWindowsFixture {};
}

TEST_F (UiComponentTest, IsDisabledWhileAProjectLoadsAndEnabledAgainWhenTheLoadEnds)
{
    // One chain goes into the saved file, so the count at the end can tell a load that replaces
    // the project from one that adds to it, which would give 2.
    dataModule->getProcessorManager().getChainManager().addChain ("Vocals", false, {}, false, nullptr);
    const auto file = save ("Show");

    // The load shows its progress text right after it has begun.
    juce::Array<bool> enabledDuringLoad;
    // This replaces the callback that feeds the overlay, so the overlay gets no text in this test.
    // It refers to the local array and runs again in the second load below.
    projects().progressCallback = [this, &enabledDuringLoad] (const juce::String&)
    {
        if (project().loadState == Project::loading)
            enabledDuringLoad.add (main->isEnabled());
    };

    ASSERT_TRUE (openProject (file, false));
    dispatchMessages();

    EXPECT_EQ (enabledDuringLoad, juce::Array<bool> (false));
    EXPECT_TRUE (main->isEnabled());
    EXPECT_EQ (dataModule->getProcessorManager().getChainManager().getChains().size(), 1);

    // Each further load ends the same way.
    ASSERT_TRUE (openProject (file, false));
    EXPECT_TRUE (main->isEnabled());
}

namespace
{
    /** Records a missing plug-in in the load logger when a load ends, before the main component hears of
        it (the listeners added last are told first). */
    struct MissingPluginRecorder  : public ProjectFileListener
    {
        void projectLoaded (Project* p) override
        {
            if (record)
                p->getLoadLogger().addMissingPlugin ({});
        }

        bool record = true;
    };

    int countWindowsTitled (const juce::String& title)
    {
        int count = 0;

        for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
            if (juce::TopLevelWindow::getTopLevelWindow (i)->getName() == title)
                ++count;

        return count;
    }

    void deleteWindowsTitled (const juce::String& title)
    {
        // Runs from the last index down because deleting a window takes it out of the list: with
        // three windows, deleting index 1 moves the one at 2 down to 1, and that one has been
        // looked at already.
        for (int i = juce::TopLevelWindow::getNumTopLevelWindows(); --i >= 0;)
            if (auto* w = juce::TopLevelWindow::getTopLevelWindow (i); w->getName() == title)
                delete w;
    }
}

TEST_F (UiComponentTest, FillsMostOfTheDisplayWithTheAppBarAboveThePanelManager)
{
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    ASSERT_NE (display, nullptr);

    const auto w = juce::roundToInt (display->userArea.getWidth() * 0.8);
    const auto h = juce::roundToInt (display->userArea.getHeight() * 0.8);
    EXPECT_EQ (main->getBounds(), juce::Rectangle<int> (0, 0, w, h));

    auto& panels = main->getPanelManager();
    EXPECT_EQ (main->getAppBar().getBounds(), juce::Rectangle<int> (0, 0, w, 40));
    EXPECT_EQ (panels.getBounds(), juce::Rectangle<int> (0, 40, w, h - 40));
    // From here on the bounds are relative to the panel manager, so y starts at 0 again; 224 is
    // the width of each side column.
    EXPECT_EQ (panels.getLeftArea().getBounds(), juce::Rectangle<int> (0, 0, 224, h - 40));
    EXPECT_EQ (panels.getRightArea().getBounds(), juce::Rectangle<int> (w - 224, 0, 224, h - 40));
    EXPECT_EQ (main->getViewSetBar().getBounds(), juce::Rectangle<int> (224, 0, w - 448, 40));
    EXPECT_EQ (main->getViewSetBar().getParentComponent(), &panels);
    // The app bar and the view-set bar take 40 each off the height and the two columns 224 each
    // off the width: a component of 1536 x 864 leaves a centre of 1088 x 784.
    EXPECT_EQ (panels.getCentreComponent()->getBounds(), juce::Rectangle<int> (224, 40, w - 448, h - 80));

    // At the test display's 864 pixels both columns of panels fit.
    EXPECT_FALSE (panels.getLeftArea().getViewport().getVerticalScrollBar().isVisible());
    EXPECT_FALSE (panels.getRightArea().getViewport().getVerticalScrollBar().isVisible());

    // Too low for the app bar: the panel manager gets no height, the app bar keeps its own.
    main->setSize (300, 30);
    EXPECT_EQ (panels.getHeight(), 0);
    EXPECT_EQ (main->getAppBar().getHeight(), 40);
}

TEST_F (UiComponentTest, ViewModesSwapTheCentreViewsWithoutRebuildingThem)
{
    auto& panels = main->getPanelManager();
    EXPECT_EQ (main->getViewMode(), 1);
    EXPECT_EQ (panels.getCentreComponent(), main->getViewForMode (1));

    juce::Array<juce::Component*> views;
    for (int mode = 1; mode <= 4; ++mode)
    {
        ASSERT_NE (main->getViewForMode (mode), nullptr);
        views.addIfNotAlreadyThere (main->getViewForMode (mode));
    }
    EXPECT_EQ (views.size(), 4);

    // Starting from mode 1, each step is a real change, and 4 comes twice to show that a view that
    // was swapped out returns as the same object.
    for (int mode : { 3, 2, 4, 1, 4 })
    {
        main->setViewMode (mode);
        EXPECT_EQ (main->getViewMode(), mode);
        EXPECT_EQ (panels.getCentreComponent(), views[mode - 1]);

        for (int other = 1; other <= 4; ++other)
        {
            EXPECT_EQ (main->getViewForMode (other), views[other - 1]);
            EXPECT_EQ (views[other - 1]->getParentComponent(), other == mode ? &panels : nullptr) << mode << " " << other;
        }

        // Only a view that fills its whole area (the wire view) may claim to cover what lies behind it.
        EXPECT_EQ (views[mode - 1]->isOpaque(), mode == UiComponent::wireViewMode) << mode;
    }
}

TEST_F (UiComponentTest, TheLoadOverlayShowsTheLatestMessageUntilTheProjectHasLoaded)
{
    auto& overlay = main->getProgressOverlay();
    EXPECT_FALSE (overlay.isShowing());
    EXPECT_EQ (overlay.getMessage(), "Please wait");

    // The busy bar animates on its own timer while it is visible itself: it goes with the overlay.
    const auto busyBarIsVisible = [&overlay]
    {
        // Reads the bar's own visible flag, not isShowing(), so it can be true under a hidden
        // overlay; that is the case the test must catch.
        for (auto* child : overlay.getChildren())
            if (auto* bar = dynamic_cast<juce::ProgressBar*> (child))
                return bar->isVisible();

        ADD_FAILURE() << "the overlay has no busy bar";
        return false;
    };

    EXPECT_FALSE (busyBarIsVisible());

    main->showLoadProgress ("Loading project");
    main->showLoadProgress ("Loading plugins");

    EXPECT_EQ (main->getChildren().getLast(), &overlay);
    EXPECT_EQ (overlay.getMessage(), "Loading plugins");
    EXPECT_EQ (overlay.getBounds(), juce::Rectangle<int> (300, 120).withCentre (main->getLocalBounds().getCentre()));
    EXPECT_TRUE (overlay.isVisible());
    EXPECT_TRUE (busyBarIsVisible());

    // The project manager hands its progress to the overlay; the end of the load hides it.
    const auto file = save ("Show");
    juce::StringArray seen;
    ASSERT_TRUE (projects().progressCallback != nullptr);
    // The copy has to be taken before the callback is replaced; a reference would make the new
    // callback call itself.
    auto forward = projects().progressCallback;
    // The message is passed on first, so what is then read from the overlay is the text it shows
    // for this message.
    projects().progressCallback = [&] (const juce::String& m) { forward (m); seen.add (overlay.getMessage()); };

    ASSERT_TRUE (openProject (file, false));
    velmora::test::dispatchMessages();

    EXPECT_TRUE (seen.contains ("Loading project"));
    EXPECT_FALSE (overlay.isVisible());
    EXPECT_FALSE (busyBarIsVisible()) << "a hidden overlay's bar would wake the program 33 times a second";

    main->showLoadProgress ("Loading project");
    EXPECT_TRUE (busyBarIsVisible()) << "and again at the next load";
}

TEST_F (UiComponentTest, TheOverlayPaintsItsDotsWithHalvesRoundedUp)
{
    auto& overlay = main->getProgressOverlay();
    overlay.setSize (300, 120);
    const auto image = overlay.createComponentSnapshot (overlay.getLocalBounds());
    const auto background = juce::Colour (0xff3f3f3f);

    EXPECT_EQ (image.getPixelAt (5, 110), background);

    // Dots 20 wide from x 120, 140 and 161, rows 71 to 90.
    struct Dot { int left; juce::uint32 colour; };
    // Each dot is probed at its middle column, for example 130 for the one from 120, on row 81,
    // and then on row 69, just above the dots' first row.
    for (auto dot : { Dot { 120, 0xff77ff58 }, Dot { 140, 0xff58b2ff }, Dot { 161, 0xffe93e98 } })
    {
        EXPECT_EQ (image.getPixelAt (dot.left + 10, 81), juce::Colour (dot.colour)) << dot.left;
        EXPECT_EQ (image.getPixelAt (dot.left + 10, 69), background) << dot.left;
    }

    // Columns 119 and 182 lie outside the dots, which run from 120 to 180, and 160 is the gap
    // between the second, ending at 159, and the third, starting at 161.
    EXPECT_EQ (image.getPixelAt (119, 81), background);
    EXPECT_EQ (image.getPixelAt (160, 81), background);     // a dot rounded to 160 would reach into it
    EXPECT_EQ (image.getPixelAt (182, 81), background);
}

TEST_F (UiComponentTest, ALoadThatMissedPluginsOpensTheMissingPluginsWindowOnce)
{
    MissingPluginRecorder recorder;
    projects().addProjectFileListener (&recorder);
    const auto file = save ("Show");

    ASSERT_TRUE (openProject (file, false));
    velmora::test::dispatchMessages();
    EXPECT_EQ (countWindowsTitled ("Missing Plugins"), 1);
    EXPECT_FALSE (main->getProgressOverlay().isVisible());

    // The second load misses nothing, so the count of 1 is the window of the first load: it is
    // neither closed nor joined by another.
    recorder.record = false;
    ASSERT_TRUE (openProject (file, false));
    velmora::test::dispatchMessages();
    EXPECT_EQ (countWindowsTitled ("Missing Plugins"), 1);

    // The recorder is a local object, so it must leave the listener list before it is destroyed.
    projects().removeProjectFileListener (&recorder);
    deleteWindowsTitled ("Missing Plugins");
}

TEST_F (UiComponentTest, TheMainComponentOfTheNextRunRestoresThePatchGridFlagsAndTooltipSetting)
{
    struct Flag { const juce::String& key; bool (PatchGridView::*isShowing)() const noexcept; };

    const Flag flags[] =
    {
        { SettingsKeys::patchGridShowHWI,      &PatchGridView::isShowingHardwareInputs },
        { SettingsKeys::patchGridShowHWO,      &PatchGridView::isShowingHardwareOutputs },
        { SettingsKeys::patchGridShowChainIn,  &PatchGridView::isShowingChainInputs },
        { SettingsKeys::patchGridShowChainOut, &PatchGridView::isShowingChainOutputs },
        { SettingsKeys::patchGridShowAudioCue, &PatchGridView::isShowingAudioCueOutputs },
    };

    EXPECT_NE (dynamic_cast<SelfClearingTooltipWindow*> (main->getTooltipWindow()), nullptr)
        << "the tip window that repaints what a tip leaves";

    // Each round turns one flag off and the other four on, so a flag restored from a neighbour's
    // key would show up.
    for (const auto& hidden : flags)
    {
        // The old component is destroyed before the settings are written, so nothing it may store
        // on its way out can replace them.
        main.reset();

        for (const auto& f : flags)
            appSettings->setValue (f.key, &f == &hidden ? false : true);

        appSettings->setValue (SettingsKeys::enableToolTips, false);
        main = std::make_unique<UiComponent> (dataModule);

        for (const auto& f : flags)
        {
            EXPECT_EQ ((main->getPatchGridView().*f.isShowing)(), &f != &hidden) << f.key;
            EXPECT_EQ (appSettings->getBoolValue (f.key, true), &f != &hidden) << f.key;
        }

        EXPECT_EQ (main->getTooltipWindow(), nullptr);
    }
}
