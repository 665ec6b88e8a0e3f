// The global snapshot filter's window as the X server moves the keyboard focus, under a window manager
// (openbox) and without one: each case runs twice.

#include <gtest/gtest.h>

#include "support/AppDriver.h"
#include "support/XDesktop.h"
#include "ProgramWindowOnScreen.h"
#include "SettingsXml.h"
#include "SystemTestPlugins.h"

// Named: the test sources are compiled in batches, where unnamed namespaces meet.
namespace snapshotfilterwindowsystemtest
{
    using namespace velmora::test;

    struct SnapshotFilterWindow  : public ::testing::TestWithParam<bool>
    {
        static constexpr const char* filterWindow = "Global Snapshot Filter";

        AppDriver app;
        XDesktop desktop;

        void TearDown() override
        {
            if (HasFailure())
                std::cerr << app.getProgramOutput() << std::endl;

            app.end();
        }

        void command (const char* id)
        {
            EXPECT_TRUE (app.send ("ApplicationCommand", args ({ { "cmd", id } })).ok()) << id;
        }

        /** The X window of the program's window of that id, once it shows. */
        XDesktop::Window waitForWindow (const juce::String& windowId)
        {
            return waitForProgramWindow (app, desktop, windowId);
        }

        /** Whether the window stays shown (or hidden) for half a second, ten of the program's looks at
            the focus, sampled at each of the program's answers. */
        bool staysViewable (XDesktop::Window window, bool viewable)
        {
            const auto until = juce::Time::getMillisecondCounter() + 500;

            while (juce::Time::getMillisecondCounter() < until)
                if (desktop.isViewable (window) != viewable || ! app.send ("ProjectName").ok())
                    return false;

            return desktop.isViewable (window) == viewable;
        }

        /** The filter of the first snapshot row, opened with the pointer on its button, once it shows. */
        XDesktop::Window openFilter()
        {
            const auto tree = app.getScreenBounds ("snapshotTree");
            desktop.click ({ tree.getRight() - 53, tree.getY() + 18 });
            XDesktop::Window found = 0;
            app.waitUntil ([&] { return (found = desktop.findWindow (filterWindow)) != 0; }, 20000);
            return found;
        }
    };
}

using namespace snapshotfilterwindowsystemtest;

// Once the filter has been the active window, it hides whenever another window is: another program's
// here, and it stays hidden when the program comes back, while the plug-in's floating windows, hidden
// meanwhile, come back. A moment in which no window has the focus hides nothing.
TEST_P (SnapshotFilterWindow, HidesWhenAnotherWindowIsActiveButNotWhileNoWindowIs)
{
    app.setWindowManager (GetParam());
    app.setScreenSize (1600, 900);
    SettingsXml::write (app.appSupportFile ("settings.xml"), SettingsXml::withQuietPlugins());
    ASSERT_TRUE (writeKnownPluginList (app.appSupportFile ("Plugins.xml"), findTestPlugin ("VelmoraTestSizedEditor")));
    ASSERT_TRUE (app.start ({ "splash" })) << app.getError();
    ASSERT_TRUE (app.waitForComponent ("snapshotTree", 20000));
    ASSERT_TRUE (desktop.open (app.getDisplay())) << "no XTEST on " << app.getDisplay();
    const auto main = waitForWindow ("MainWindow");
    ASSERT_NE (main, 0u);

    command ("0x101200");
    ASSERT_TRUE (app.waitForComponent ("NameBox", AppDriver::defaultTimeoutMs, "New Global Snapshot"));
    EXPECT_TRUE (app.click ("OK", "New Global Snapshot").ok());
    ASSERT_TRUE (app.waitUntil ([&] { return ! app.isVisible ("NameBox", "New Global Snapshot"); }));

    auto loaded = app.send ("LoadPlugin", args ({ { "pluginName", "Sized Editor" } }));
    ASSERT_TRUE (loaded.ok()) << loaded.error;
    command ("0x100805");
    command ("0x100600");
    const auto header = waitForWindow ("TEST");
    ASSERT_NE (header, 0u);

    auto filter = openFilter();
    ASSERT_NE (filter, 0u) << "the filter did not open";
    ASSERT_TRUE (app.waitUntil ([&] { return desktop.getFocus() == filter; })) << "the filter did not take the focus";

    // A click into it (a category row, which it toggles) keeps it.
    const auto categories = app.getScreenBounds ("filterCategoryTree", filterWindow);
    desktop.click (categories.getPosition() + juce::Point<int> (150, 10));
    EXPECT_TRUE (staysViewable (filter, true)) << "the filter went at a click into it";

    // No window has the focus for a while, then the filter has it again. (A window manager hands the
    // focus on by itself when no window has it: openbox gives it to a window of its choice at once.)
    if (! GetParam())
    {
        desktop.setFocus (0);
        EXPECT_TRUE (staysViewable (filter, true)) << "the filter went while no window had the focus";
        desktop.setFocus (filter);
        ASSERT_TRUE (app.waitUntil ([&] { return desktop.getFocus() == filter; }));
        EXPECT_TRUE (staysViewable (filter, true)) << "the filter went with the focus in it";
    }

    // Another program in front: the filter goes with the plug-in's windows.
    desktop.openOtherProgramWindow();
    EXPECT_TRUE (app.waitUntil ([&] { return ! desktop.isViewable (filter) && ! desktop.isViewable (header); }, 20000))
        << "filter shown: " << (int) desktop.isViewable (filter) << ", header shown: " << (int) desktop.isViewable (header);

    // Back in front (the user clicks the main window): the plug-in's windows come back, the filter not.
    desktop.closeOtherProgramWindow();
    desktop.setFocus (main);
    ASSERT_TRUE (app.waitUntil ([&] { return desktop.isViewable (header); }, 20000)) << "the plug-in's windows did not come back";
    EXPECT_TRUE (staysViewable (filter, false)) << "the filter came back with them";

    // Its button opens it again, for as long as the user works in it.
    filter = openFilter();
    ASSERT_NE (filter, 0u) << "the filter did not open again";
    EXPECT_TRUE (app.waitUntil ([&] { return desktop.isViewable (filter) && desktop.getFocus() == filter; }));
    EXPECT_TRUE (staysViewable (filter, true)) << "the filter went again";
}

INSTANTIATE_TEST_SUITE_P (WithAndWithout, SnapshotFilterWindow, ::testing::Bool(),
                          [] (const auto& info) { return info.param ? "UnderOpenbox" : "WithoutWindowManager"; });
