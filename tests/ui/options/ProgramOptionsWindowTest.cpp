// "Program Options" on a real data module and settings file: what each page shows for stored and
// missing keys, what a click stores and when the file is written, the pages' layout, the backup timer
// the "Auto Save" page drives, and the tooltip window that OK applies in the main component.

#include "app/ProjectFixture.h"
#include "ui/options/OptionsTestKit.h"

#include "app/AutoSave.h"
#include "app/SettingsKeys.h"
#include "ui/look/SpecialLooks.h"
#include "ui/options/ProgramOptionsWindow.h"
#include "ui/shell/NamedParts.h"
#include "ui/shell/SelfClearingTooltipWindow.h"

using namespace velmora::test;
using optionstest::findByTestId;

namespace
{
    // The upper limit, in milliseconds, for waiting on a window that closes or a callback that
    // runs.
    constexpr int waitMs = 10000;

    // The values are used directly as tab indices, from 0 for General to 3 for Auto Save, so their
    // order must match the order of the window's tabs.
    enum Tabs { generalTab, messagesTab, globalSnapshotsTab, autoSaveTab };

    /** A fresh window over the fixture's settings file, built after each test has stored what it needs. */
    struct ProgramOptionsWindowTest  : public ProjectFixture
    {
        // The constructor's body runs after looks is built, so the global pointer is ready before
        // any test calls open().
        ProgramOptionsWindowTest()   { specialLooks = &looks; }

        ~ProgramOptionsWindowTest() override
        {
            // The window goes first, while the look, the settings and the data module it was built
            // over still exist; the base fixture is destroyed only after this body.
            window.reset();
            specialLooks = nullptr;
        }

        void open()
        {
            // A second call builds the new window before the old one is destroyed, and every
            // reference obtained from the old one through page() or child() is then invalid.
            window = std::make_unique<ProgramOptionsWindow> ([this] { ++okCalls; }, dataModule.get());
        }

        juce::Component& page (int tab)                                 { return optionstest::showTab (*window->tabbedComponent, tab); }

        // Looking a part up also switches the window to its tab. The default type suits the many
        // toggles; sliders need their type named, as a part of another type counts as not found.
        template <typename T = juce::ToggleButton>
        T& child (int tab, const juce::String& testId)                  { return optionstest::childOnTab<T> (*window->tabbedComponent, tab, testId); }

        /** A click as the user makes it (delivered as a message), on an enabled button only. */
        static void click (juce::Button& button)
        {
            // The state is noted before triggerClick, which only posts a message, so that the wait
            // below can see the change.
            const auto before = button.getToggleState();
            // Clicking a radio button that is already on leaves it on, so waiting for a change
            // would use up the whole limit. This flag ends the wait at once, and the dispatch
            // after it delivers the click.
            const auto radioOn = button.getRadioGroupId() != 0 && before;
            button.triggerClick();
            dispatchMessagesUntil ([&] { return radioOn || button.getToggleState() != before; }, 2000);
            dispatchMessages();
        }

        /** Types into a slider's text box and confirms it. */
        static void type (juce::Slider& slider, const juce::String& text)
        {
            // A slider's text box is a Label among its children. The synchronous notification
            // makes the slider parse, limit and round the text within this call, so a test can
            // check the result on its next line.
            for (auto* c : slider.getChildren())
                if (auto* box = dynamic_cast<juce::Label*> (c))
                    box->setText (text, juce::sendNotificationSync);
        }

        // The fallback text lets a test tell a key that was never stored from one stored with an
        // empty value.
        juce::String stored (const juce::String& key) const           { return appSettings->getValue (key, "(missing)"); }

        /** The value in "settings.xml" on disk. */
        juce::String onDisk (const juce::String& key) const
        {
            // The file is parsed afresh on every call and the values in memory are ignored, so
            // comparing this with stored() shows whether a change has been written yet. A file
            // that cannot be read also gives "(missing)".
            if (auto xml = juce::parseXML (appSettings->getFile()))
                for (auto* value : xml->getChildWithTagNameIterator ("VALUE"))
                    if (value->getStringAttribute ("name") == key)
                        return value->getStringAttribute ("val");

            return "(missing)";
        }

        SpecialLooks looks;
        std::unique_ptr<ProgramOptionsWindow> window;
        int okCalls = 0;
    };

    // shownWhenMissing is the toggle's state when the settings lack its key; one test expects it
    // as it is, another stores its opposite first.
    struct GeneralToggle { const char* testId; const juce::String& key; bool shownWhenMissing; };

    // The pairs are abortLastProject with openLastProject, and shareThumbnails with
    // createThumbnails. A dependent toggle is disabled while its master is off, so with a pair
    // reversed the click would go to a disabled toggle.
    const GeneralToggle generalToggles[] = {
        // Each dependent toggle before its master, which the test clicks off.
        { "abortLastProject",              SettingsKeys::silentProjectLoad,                false },
        { "openLastProject",               SettingsKeys::openProjectOnStartup,             false },
        { "minimizeOnStartUp",             SettingsKeys::minimizeOnStartUp,                false },
        { "resetAudioDevice",              SettingsKeys::restAudioOnProjectLoad,           true },
        { "forceSnapshotsBtn",             SettingsKeys::forceSnapshots,                   true },
        { "snapshotsInChainUiBtn",         SettingsKeys::showSnapshotNamesInChain,         false },
        { "loadAudioDeviceSettingsButton", SettingsKeys::loadAudioDeviceSettings,          false },
        { "openPluginWindows",             SettingsKeys::openPluginWindowWhenAddingPlugin, true },
        { "pluginWindowsToTop",            SettingsKeys::pluginWindowsOnTop,               false },
        { "useAllTapsButton",              SettingsKeys::useAllTaps,                       false },
        { "shareThumbnails",               SettingsKeys::uploadPluginThumnails,            false },
        { "createThumbnails",              SettingsKeys::createPluginThumnails,            false },
    };

    /** The test-ids of a page's children from the top down. */
    juce::StringArray topToBottom (juce::Component& page, const juce::StringArray& ids)
    {
        // An id that is not on the page puts a null pointer here, which the sort would
        // dereference, so callers must pass only ids that exist.
        juce::Array<juce::Component*> found;

        for (auto& id : ids)
            found.add (findByTestId (page, id));

        // Being stable, the sort keeps parts with the same y in the order they were passed. A
        // caller that compares the result with its own list therefore accepts parts that share a
        // row.
        std::stable_sort (found.begin(), found.end(), [] (auto* a, auto* b) { return a->getY() < b->getY(); });

        juce::StringArray order;

        for (auto* c : found)
            order.add (c->getProperties()["test-id"].toString());

        return order;
    }
}

//==============================================================================
TEST_F (ProgramOptionsWindowTest, HasItsFourTabsAtItsSizeAndOkRunsTheCallbackOnce)
{
    open();
    EXPECT_EQ (window->getWidth(), 600);
    EXPECT_EQ (window->getHeight(), 500);
    EXPECT_EQ (window->tabbedComponent->getTabBarDepth(), 180);
    EXPECT_EQ (window->tabbedComponent->getTabNames(), juce::StringArray ({ "General", "Messages", "Global Snapshots", "Auto Save" }));
    EXPECT_EQ (window->tabbedComponent->getCurrentTabIndex(), generalTab);

    window->okButton->triggerClick();
    ASSERT_TRUE (dispatchMessagesUntil ([this] { return okCalls > 0; }, waitMs));
    // The wait ends at the first call, so the remaining messages are dispatched before the count;
    // a second call would show up as 2.
    dispatchMessages();
    EXPECT_EQ (okCalls, 1);
}

// Each page, part by part: every part known by its name and text, and on the pages that place their
// parts at fixed places, there.
TEST_F (ProgramOptionsWindowTest, EachPageNamesEachPart)
{
    open();
    using R = juce::Rectangle<int>;
    using T = juce::String;

    // The General and Messages entries give no bounds; the order of those two columns is checked
    // by separate tests through topToBottom.
    widgettest::expectNamedParts (page (generalTab), {
        { "openLastProject",   T ("Open last project on startup"),                            {} },
        { "abortLastProject",  T ("Don't show any warnings or messages when opening project"), {} },
        { "minimizeOnStartUp", T ("Minimize on startup"),                                      {} },
        { "new slider",        {},                                                             {} },
    });

    widgettest::expectNamedParts (page (messagesTab), {
        { "confirmPlugSnapUpdate",    T ("Confirm update of plugin snapshots"),            {} },
        { "promtSaveCheck",           T ("Show Save Project dialog when closing project"), {} },
        { "confirmPluginReplacement", T ("Confirm replacement of plugin"),                 {} },
        { "showToolTips",             T ("Show Tool Tips"),                                {} },
        { "warnOnExit",               T ("Warn on application exit"),                      {} },
        { "new label",                T ("Messages:"),                                     {} },
    });

    auto& snapshots = page (globalSnapshotsTab);
    // The two question labels stretch with the page and are 6 pixels narrower than it, while the
    // other parts have fixed widths, so the width is read from the page as shown.
    const auto w = snapshots.getWidth();

    widgettest::expectNamedParts (snapshots, {
        { "filterUnFiltered", T ("Unfiltered"),           R (3, 93, 100, 24) },
        { "new label",        T ("Global Snapshots:"),    R (0, 0, 150, 24) },
        { "new label",        T ("When adding a new plugin, how should the plugin be filtered in existing snapshots?"), R (1, 71, w - 6, 24) },
        { "filterFiltered",   T ("Filtered"),             R (97, 93, 100, 24) },
        { "filterChain",      T ("Same as parent chain"), R (177, 93, 179, 24) },
        { "new label",        T ("When recalling a snapshot, plugins that have not been updated in the snapshot should:"), R (0, 22, w - 6, 24) },
        { "isoButton",        T ("Be left as is"),        R (3, 44, 100, 24) },
        { "bypassButton",     T ("Be bypassed"),          R (120, 44, 128, 24) },
    });

    auto& autoSave = page (autoSaveTab);

    // Both labels start at x = 2 and are 2 pixels narrower than the page, so they end exactly at
    // its right edge.
    widgettest::expectNamedParts (autoSave, {
        { "sliderInterval",  {},                             R (8, 50, 150, 24) },
        { "lblInterval",     T ("Save interval (Minutes)"),  R (2, 26, autoSave.getWidth() - 2, 24) },
        { "sliderCopyCount", {},                             R (8, 106, 150, 24) },
        { "lblCopies",       T ("Number of copies"),         R (2, 80, autoSave.getWidth() - 2, 24) },
        { "autoSaveButton",  T ("Enable Auto Save"),         R (3, 0, 158, 24) },
    });
}

//==============================================================================
// With no stored keys the audio-device reset shows ticked and is stored as on, in the file at once,
// so that project loads reset the device from then on; no other key of the tab is written by opening.
TEST_F (ProgramOptionsWindowTest, WithNoStoredKeysTheGeneralTabStoresOnlyTheAudioDeviceResetAsOnWhenOpened)
{
    open();

    for (const auto& t : generalToggles)
    {
        EXPECT_EQ (child (generalTab, t.testId).getToggleState(), t.shownWhenMissing) << t.testId;

        // Reading "1" from the file proves that opening the tab has saved the key and not only set
        // it. The other keys must be absent even in memory.
        if (t.key == SettingsKeys::restAudioOnProjectLoad)
            EXPECT_EQ (onDisk (t.key), "1");
        else
            EXPECT_FALSE (appSettings->containsKey (t.key)) << t.key << " was stored by merely opening the window";
    }

    // The slider shows 4 as its own default, and the next check makes sure that showing it does
    // not store it.
    EXPECT_EQ (child<juce::Slider> (generalTab, "tapCountSlider").getValue(), 4.0);
    EXPECT_FALSE (appSettings->containsKey (SettingsKeys::maxTapCount));
    EXPECT_FALSE (child (generalTab, "loadAudioDeviceSettingsButton").isVisible());

    // Texts are kept exactly, their trailing blanks included.
    EXPECT_EQ (child (generalTab, "loadAudioDeviceSettingsButton").getButtonText(), "Load audio device settings with project ");
    EXPECT_TRUE (child (generalTab, "createThumbnails").getTooltip().endsWith ("OS privileges "));
}

TEST_F (ProgramOptionsWindowTest, EachGeneralToggleShowsItsStoredValueAndAClickStoresAndSavesItAtOnce)
{
    // Every key stored as the opposite of what a missing key shows; the masters on, so that every
    // toggle can be clicked.
    for (const auto& t : generalToggles)
        appSettings->setValue (t.key, ! t.shownWhenMissing);

    // These two follow the loop so that the masters are on whatever the table gives them; with a
    // master off, its dependent toggle could not be clicked.
    appSettings->setValue (SettingsKeys::openProjectOnStartup, true);
    appSettings->setValue (SettingsKeys::createPluginThumnails, true);
    // Saving first puts the opposite values in the file, so a changed value found there later can
    // only come from a click.
    ASSERT_TRUE (appSettings->saveIfNeeded());
    open();

    for (const auto& t : generalToggles)
    {
        auto& toggle = child (generalTab, t.testId);
        const auto shown = toggle.getToggleState();
        EXPECT_EQ (shown, appSettings->getBoolValue (t.key)) << t.testId;

        // The hidden toggle must still show its stored value, but a user cannot click it, so the
        // rest is skipped.
        if (! toggle.isVisible())
            continue;

        // For resetAudioDevice, which shows on when its key is missing, the loop stored off: the
        // toggle opens unticked, and the click must put "1" both in memory and in the file.
        click (toggle);
        EXPECT_EQ (toggle.getToggleState(), ! shown) << t.testId;
        EXPECT_EQ (stored (t.key), ! shown ? "1" : "0") << t.testId;
        EXPECT_EQ (onDisk (t.key), ! shown ? "1" : "0") << t.testId << " is not saved at once";
    }
}

TEST_F (ProgramOptionsWindowTest, DependentTogglesFollowTheirMastersWithoutChangingTheirKeys)
{
    // Silent loading is on although "Open last project" is off: disabled, it still shows its key.
    appSettings->setValue (SettingsKeys::silentProjectLoad, true);
    // The thumbnails pair gets the same start: sharing is stored as on while its master's key is
    // missing and therefore off.
    appSettings->setValue (SettingsKeys::uploadPluginThumnails, true);
    open();

    auto& openLast = child (generalTab, "openLastProject");
    auto& silent = child (generalTab, "abortLastProject");
    auto& create = child (generalTab, "createThumbnails");
    auto& share = child (generalTab, "shareThumbnails");

    EXPECT_TRUE (silent.getToggleState()) << "a disabled toggle still shows its key";
    // Ticked and enabled are independent: the tick comes from the toggle's own key, the enabling
    // from its master's state.
    EXPECT_FALSE (silent.isEnabled());
    EXPECT_TRUE (share.getToggleState());
    EXPECT_FALSE (share.isEnabled());

    click (openLast);
    EXPECT_TRUE (silent.isEnabled());
    // One click stores "0" and the next "1" again, so the toggle is ticked when its master goes
    // off and the test can show that it keeps both tick and key.
    click (silent);
    EXPECT_EQ (stored (SettingsKeys::silentProjectLoad), "0");
    EXPECT_TRUE (silent.isEnabled());
    click (silent);
    EXPECT_EQ (stored (SettingsKeys::silentProjectLoad), "1");
    click (openLast);
    EXPECT_FALSE (silent.isEnabled()) << "disabled while ticked";
    EXPECT_TRUE (silent.getToggleState());
    EXPECT_EQ (stored (SettingsKeys::silentProjectLoad), "1");

    // Here the master is switched on and off without touching the dependent toggle, whose key must
    // still be "1" at the end.
    click (create);
    EXPECT_TRUE (share.isEnabled());
    click (create);
    EXPECT_FALSE (share.isEnabled());
    EXPECT_TRUE (share.getToggleState());
    EXPECT_EQ (stored (SettingsKeys::uploadPluginThumnails), "1");
}

TEST_F (ProgramOptionsWindowTest, TheTapCountIsAWholeNumberFromOneToAHundredWrittenByTheDelayedSave)
{
    // 500 is above the slider's upper bound of 100. Saving it at once also gives the file a known
    // value, against which the last checks show that nothing was written.
    appSettings->setValue (SettingsKeys::maxTapCount, 500);
    ASSERT_TRUE (appSettings->saveIfNeeded());
    open();

    auto& slider = child<juce::Slider> (generalTab, "tapCountSlider");
    EXPECT_EQ (slider.getValue(), 100.0) << "a stored count outside the range shows as its bound";
    EXPECT_EQ (stored (SettingsKeys::maxTapCount), "500") << "and is not written back";

    // 250 and 0 are limited to the bounds 100 and 1, and 7.6 is rounded to the whole number 8. The
    // stored texts end in ".0" because the slider's value is a double.
    const std::pair<const char*, const char*> cases[] = { { "12", "12.0" }, { "250", "100.0" }, { "0", "1.0" }, { "7.6", "8.0" } };

    for (auto [typed, expected] : cases)
    {
        type (slider, typed);
        EXPECT_EQ (stored (SettingsKeys::maxTapCount), expected) << typed;
    }

    // After the four entries the value in memory is "8.0" while the file still holds the 500 saved
    // at the start.
    EXPECT_EQ (onDisk (SettingsKeys::maxTapCount), "500") << "the page leaves the writing to the file's delayed save";
    EXPECT_TRUE (appSettings->needsToBeSaved());
}

TEST_F (ProgramOptionsWindowTest, TheGeneralColumnKeepsItsOrderWithTheHiddenToggleLeavingAGap)
{
    open();
    auto& general = page (generalTab);
    // This guards the order check below: on a page that was never laid out all parts could share
    // one y, and the stable sort would then return the given order and pass.
    ASSERT_GT (general.getHeight(), 400);

    const juce::StringArray order { "lblSectionGeneric", "openLastProject", "abortLastProject", "minimizeOnStartUp",
                                    "resetAudioDevice", "forceSnapshotsBtn", "snapshotsInChainUiBtn",
                                    "loadAudioDeviceSettingsButton", "lblSectionPluginWindow", "openPluginWindows",
                                    "pluginWindowsToTop", "tapLabel", "lblTapTempo", "tapCountSlider", "useAllTapsButton",
                                    "lblThumnails", "createThumbnails", "shareThumbnails" };
    EXPECT_EQ (topToBottom (general, order), order);

    const auto above = child (generalTab, "snapshotsInChainUiBtn").getBottom();
    const auto hidden = child (generalTab, "loadAudioDeviceSettingsButton").getBounds();
    const auto below = findByTestId (general, "lblSectionPluginWindow")->getY();
    // Although it is invisible, the toggle still gets a real height in the column, which is why
    // the parts below do not move up into its place.
    EXPECT_GT (hidden.getHeight(), 0);
    EXPECT_GE (hidden.getY(), above);
    EXPECT_GE (below, hidden.getBottom() + 9);  // its own top margin, give or take the rounding

    // The slider's width is only limited to 200, as it may be narrower, but its left edge is
    // fixed.
    EXPECT_LE (findByTestId (general, "tapCountSlider")->getWidth(), 200);
    EXPECT_EQ (findByTestId (general, "tapCountSlider")->getX(), 8);
}

//==============================================================================
TEST_F (ProgramOptionsWindowTest, MessagesStoreEveryKeyThatIsOnWhenOpenedAndEachClickAfterwards)
{
    open();

    struct Case { const char* testId; const juce::String& key; const char* afterOpening; };
    // Opening stores a key only for a toggle that is shown on. The two that start off leave their
    // keys missing.
    const Case cases[] = {
        { "confirmPlugSnapUpdate",    SettingsKeys::pluginSnapshotConfirm,    "(missing)" },   // shown off
        { "promtSaveCheck",           SettingsKeys::showSaveDialogOnClose,    "1" },
        { "confirmPluginReplacement", SettingsKeys::pluginReplacementConfirm, "1" },
        { "showToolTips",             SettingsKeys::enableToolTips,           "1" },
        { "warnOnExit",               SettingsKeys::warnOnClose,              "(missing)" },
    };

    for (const auto& c : cases)
    {
        auto& toggle = child (messagesTab, c.testId);
        EXPECT_EQ (stored (c.key), c.afterOpening) << c.testId;
        // The fallback of false covers both kinds of row: a key stored as "1" needs a ticked
        // toggle, a missing key an unticked one.
        EXPECT_EQ (toggle.getToggleState(), appSettings->getBoolValue (c.key, false)) << c.testId;

        click (toggle);
        // promtSaveCheck goes from "1" to "0" with its click, while confirmPlugSnapUpdate goes
        // from missing to "1".
        EXPECT_EQ (stored (c.key), toggle.getToggleState() ? "1" : "0") << c.testId;
        EXPECT_EQ (onDisk (c.key), "(missing)") << c.testId << " waits for the file's delayed save";
    }

    // The order on the page differs from the table above: warnOnExit comes third here but last
    // there.
    const juce::StringArray order { "messagesLabel", "confirmPlugSnapUpdate", "promtSaveCheck", "warnOnExit",
                                    "confirmPluginReplacement", "showToolTips" };
    EXPECT_EQ (topToBottom (page (messagesTab), order), order);
    EXPECT_EQ (findByTestId<juce::Label> (page (messagesTab), "messagesLabel")->getText(), "Messages:");
}

//==============================================================================
TEST_F (ProgramOptionsWindowTest, GlobalSnapshotsShowTheStoredChoicesAndTheClickedOneIsStored)
{
    // An empty optional means that the key is not stored at all, and a null shownOn means that
    // none of the three filter buttons is on.
    struct Case { std::optional<juce::String> filter; const char* shownOn; std::optional<bool> bypass; };
    const Case cases[] = {
        { std::nullopt,  "filterUnFiltered", std::nullopt },
        { "UnFiltered",  "filterUnFiltered", false },
        { "Filtered",    "filterFiltered",   true },
        { "Chain",       "filterChain",      false },
        { "filtered",    nullptr,            true },     // letter case counts: no choice
        { "Parent",      nullptr,            std::nullopt },
    };

    for (const auto& c : cases)
    {
        // The settings are shared by all cases, so both keys are removed first. Otherwise the last
        // case, which stores no bypass, would still find the true of the case before it.
        appSettings->removeValue (SettingsKeys::defaultGsFilterState);
        appSettings->removeValue (SettingsKeys::gsDoBypassWhenNoData);

        if (c.filter)
            appSettings->setValue (SettingsKeys::defaultGsFilterState, *c.filter);

        if (c.bypass)
            appSettings->setValue (SettingsKeys::gsDoBypassWhenNoData, *c.bypass);

        // The window is built only after the keys are set, as the page is to show what was stored
        // when it opened; the previous case's window is replaced.
        open();

        for (auto id : { "filterUnFiltered", "filterFiltered", "filterChain" })
            EXPECT_EQ (child (globalSnapshotsTab, id).getToggleState(), c.shownOn != nullptr && juce::String (id) == c.shownOn)
                << id << " for " << c.filter.value_or ("(missing)");

        // A missing key counts as false, so "Be left as is" is on. The two buttons must be
        // opposite in every case.
        const auto bypass = c.bypass.value_or (false);
        EXPECT_EQ (child (globalSnapshotsTab, "bypassButton").getToggleState(), bypass);
        EXPECT_EQ (child (globalSnapshotsTab, "isoButton").getToggleState(), ! bypass);
    }

    // The last case left an unknown filter and no button on, so the first click starts from no
    // choice. The repeated last pair clicks a button that is already on: it must stay on and keep
    // its value.
    const std::pair<const char*, const char*> filterClicks[] = {
        { "filterChain", "Chain" }, { "filterFiltered", "Filtered" }, { "filterUnFiltered", "UnFiltered" }, { "filterUnFiltered", "UnFiltered" }
    };

    for (auto [id, value] : filterClicks)
    {
        click (child (globalSnapshotsTab, id));
        EXPECT_EQ (stored (SettingsKeys::defaultGsFilterState), value) << id;
        EXPECT_TRUE (child (globalSnapshotsTab, id).getToggleState());
    }

    // The last case stored no bypass, so isoButton is on at this point and the click has to switch
    // it off through the radio group.
    click (child (globalSnapshotsTab, "bypassButton"));
    EXPECT_EQ (stored (SettingsKeys::gsDoBypassWhenNoData), "1");
    EXPECT_FALSE (child (globalSnapshotsTab, "isoButton").getToggleState());

    click (child (globalSnapshotsTab, "isoButton"));
    EXPECT_EQ (stored (SettingsKeys::gsDoBypassWhenNoData), "0");
    EXPECT_FALSE (child (globalSnapshotsTab, "bypassButton").getToggleState());
    EXPECT_EQ (onDisk (SettingsKeys::gsDoBypassWhenNoData), "(missing)") << "written by the file's delayed save";
}

//==============================================================================
// With the keys missing the page shows 2 minutes and 1 copy, while the backups keep their own 3 and 3
// until a slider is moved.
TEST_F (ProgramOptionsWindowTest, AutoSaveShowsItsOwnDefaultsAndDrivesTheTimerAtOnce)
{
    // This is the project's own backup object, so the test can read its timer interval and copy
    // count directly after each change on the page.
    auto& autoSave = projects().getAutoSave();
    ASSERT_FALSE (autoSave.isEnabled());
    open();

    // The three references stay valid for the whole test, because open() is not called again.
    auto& enable = child (autoSaveTab, "autoSaveButton");
    auto& interval = child<juce::Slider> (autoSaveTab, "sliderInterval");
    auto& copies = child<juce::Slider> (autoSaveTab, "sliderCopyCount");

    EXPECT_FALSE (enable.getToggleState());
    EXPECT_EQ (interval.getValue(), 2.0);
    EXPECT_EQ (copies.getValue(), 1.0);

    click (enable);
    // The interval is in milliseconds: 3 * 60000 = 180000 is the backup's own 3 minutes and not
    // the 2 that the slider shows.
    EXPECT_EQ (autoSave.getTimerInterval(), 3 * 60000) << "the shown values are not stored until they change";
    EXPECT_EQ (autoSave.getCount(), 3);
    EXPECT_EQ (stored (SettingsKeys::autoSaveInterval), "(missing)");
    EXPECT_EQ (stored (SettingsKeys::autoSaveCount), "(missing)");
    click (enable);
    EXPECT_FALSE (autoSave.isTimerRunning());

    // Off: a new interval is only stored.
    type (interval, "5");
    // While auto save is off the new interval goes into the settings alone, and the timer must not
    // start because of it.
    EXPECT_EQ (stored (SettingsKeys::autoSaveInterval), "5.0");
    EXPECT_FALSE (autoSave.isTimerRunning());

    click (enable);
    EXPECT_EQ (stored (SettingsKeys::autoSaveEnable), "1");
    EXPECT_TRUE (autoSave.isEnabled());
    // The 5 minutes typed while auto save was off take effect once it is switched on: 5 * 60000 =
    // 300000 ms.
    EXPECT_EQ (autoSave.getTimerInterval(), 5 * 60000);

    // The slider allows 1 to 60 minutes, so 90 becomes 60 and 0 becomes 1.
    const std::pair<const char*, int> intervals[] = { { "12", 12 }, { "90", 60 }, { "0", 1 } };

    for (auto [typed, minutes] : intervals)
    {
        type (interval, typed);
        EXPECT_EQ (stored (SettingsKeys::autoSaveInterval), juce::String (minutes) + ".0") << typed;
        // No click on the toggle lies between the entries, so the timer has to take the new
        // interval from the slider's change itself: 12 minutes give 720000 ms.
        EXPECT_EQ (autoSave.getTimerInterval(), minutes * 60000) << typed << ": the running timer restarts at once";
    }

    // The copies are limited to 1 to 10, so 25 becomes 10 and 0 becomes 1, and the backup object
    // must report the limited count.
    const std::pair<const char*, int> counts[] = { { "7", 7 }, { "25", 10 }, { "0", 1 } };

    for (auto [typed, count] : counts)
    {
        type (copies, typed);
        EXPECT_EQ (stored (SettingsKeys::autoSaveCount), juce::String (count) + ".0") << typed;
        EXPECT_EQ (autoSave.getCount(), count) << typed;
    }

    click (enable);
    EXPECT_EQ (stored (SettingsKeys::autoSaveEnable), "0");
    EXPECT_FALSE (autoSave.isEnabled());
    EXPECT_FALSE (autoSave.isTimerRunning());
    EXPECT_EQ (onDisk (SettingsKeys::autoSaveEnable), "(missing)") << "written by the file's delayed save";
}

TEST_F (ProgramOptionsWindowTest, AutoSaveShowsStoredValuesWithinTheSlidersRanges)
{
    appSettings->setValue (SettingsKeys::autoSaveEnable, true);
    // The text "4.0" has the form in which the slider itself stores its value, so this checks that
    // the page can read back what it writes.
    appSettings->setValue (SettingsKeys::autoSaveInterval, "4.0");
    // 40 is above the upper bound of 10, so the slider shows 10 while the key keeps its "40".
    appSettings->setValue (SettingsKeys::autoSaveCount, 40);
    open();

    EXPECT_TRUE (child (autoSaveTab, "autoSaveButton").getToggleState());
    EXPECT_EQ (child<juce::Slider> (autoSaveTab, "sliderInterval").getValue(), 4.0);
    EXPECT_EQ (child<juce::Slider> (autoSaveTab, "sliderCopyCount").getValue(), 10.0);
    EXPECT_EQ (stored (SettingsKeys::autoSaveCount), "40") << "a value outside the range is not written back";
}

//==============================================================================
namespace
{
    /** The main component with the global command manager, as the running program has them. */
    struct ProgramOptionsFromTheMainComponentTest  : public ProgramOptionsWindowTest
    {
        ProgramOptionsFromTheMainComponentTest()
        {
            // The global manager is set before the main component is built and cleared only after
            // it is destroyed, so it is there for the component's whole life.
            commandManager = &commands;
            main = std::make_unique<UiComponent> (dataModule);
            commands.setFirstCommandTarget (main.get());
        }

        ~ProgramOptionsFromTheMainComponentTest() override
        {
            // The dialog goes before the main component that opened it. After a normal close the
            // pointer is null and this does nothing; it matters when a failed assertion leaves the
            // window open.
            delete dialog.getComponent();
            // The manager keeps a bare pointer to its first target, so that is cleared before the
            // component is destroyed.
            commands.setFirstCommandTarget (nullptr);
            main.reset();
            commandManager = nullptr;
        }

        /** Opens the window through its command and shows the "Messages" tab. */
        ProgramOptionsWindow& openFromCommand()
        {
            // The false asks for a synchronous call, so the window already exists when the search
            // below starts.
            EXPECT_TRUE (commands.invokeDirectly (UiComponent::programOptions, false));

            // The command returns no window, so it is looked up among the open top-level windows
            // by type and "window-id" property.
            for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
                if (auto* w = dynamic_cast<juce::DialogWindow*> (juce::TopLevelWindow::getTopLevelWindow (i)))
                    if (w->getProperties()["window-id"] == "Program Options")
                        dialog = w;

            jassert (dialog != nullptr);
            auto& options = *dynamic_cast<ProgramOptionsWindow*> (dialog->getContentComponent());
            options.tabbedComponent->setCurrentTabIndex (messagesTab);
            return options;
        }

        juce::ToggleButton& showToolTips (ProgramOptionsWindow& options)
        {
            // This lookup does not switch tabs; openFromCommand has already shown the "Messages"
            // page. The toggle must exist, as the result is dereferenced unchecked.
            return *findByTestId<juce::ToggleButton> (*options.tabbedComponent->getTabContentComponent (messagesTab), "showToolTips");
        }

        // Wait for this before opening the window again, or the search in openFromCommand could
        // meet the old window as well as the new one.
        bool closed()   { return dispatchMessagesUntil ([this] { return dialog == nullptr; }, waitMs); }

        juce::ApplicationCommandManager commands;
        std::unique_ptr<UiComponent> main;
        juce::Component::SafePointer<juce::DialogWindow> dialog;
    };
}

TEST_F (ProgramOptionsFromTheMainComponentTest, OkAppliesShowToolTipsAndOtherClosingLeavesTheTooltipWindowAlone)
{
    // The safe pointer serves two checks: after Escape it must still be the current tooltip
    // window, and after OK it must be null, which shows that the window was deleted and not just
    // detached.
    juce::Component::SafePointer<juce::TooltipWindow> before (main->getTooltipWindow());
    ASSERT_NE (before, nullptr);

    // Escape: the stored "off" waits for OK or the next start.
    auto& first = openFromCommand();
    // The main component starts with a tooltip window, so this click turns the toggle off and
    // stores "0" without touching that window.
    click (showToolTips (first));
    EXPECT_EQ (stored (SettingsKeys::enableToolTips), "0");
    static_cast<juce::Component*> (dialog.getComponent())->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    ASSERT_TRUE (closed());
    EXPECT_EQ (main->getTooltipWindow(), before.getComponent());
    EXPECT_EQ (stored (SettingsKeys::enableToolTips), "0") << "closing keeps the stored change";

    // OK with the toggle off removes the window.
    auto& second = openFromCommand();
    // The toggle shows the "off" stored before Escape, so OK can apply it here without another
    // click.
    EXPECT_FALSE (showToolTips (second).getToggleState());
    second.okButton->triggerClick();
    ASSERT_TRUE (closed());
    EXPECT_EQ (main->getTooltipWindow(), nullptr);
    EXPECT_EQ (before, nullptr);

    // OK with it on makes a new one, always on top.
    auto& third = openFromCommand();
    // The stored value is still off, so this click turns the toggle on, and OK has to build a
    // window where there was none.
    click (showToolTips (third));
    third.okButton->triggerClick();
    ASSERT_TRUE (closed());
    ASSERT_NE (dynamic_cast<SelfClearingTooltipWindow*> (main->getTooltipWindow()), nullptr)
        << "the tip window that repaints what a tip leaves";
    EXPECT_TRUE (main->getTooltipWindow()->isAlwaysOnTop());

    // And OK with it still on replaces that one.
    juce::Component::SafePointer<juce::TooltipWindow> replaced (main->getTooltipWindow());
    // The toggle is left alone this time, so the replacement comes from OK itself. The safe
    // pointer turning null proves the deletion, where comparing addresses would not, as a new
    // window may reuse the old one's memory.
    openFromCommand().okButton->triggerClick();
    ASSERT_TRUE (closed());
    EXPECT_EQ (replaced, nullptr);
    EXPECT_NE (main->getTooltipWindow(), nullptr);
}
