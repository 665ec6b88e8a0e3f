#include <gtest/gtest.h>

#include "support/AppDriver.h"
#include "SystemTestPlugins.h"
#include "SettingsXml.h"

#include <juce_data_structures/juce_data_structures.h>

using velmora::test::AppDriver;
using velmora::test::args;
using velmora::test::SettingsXml;

namespace
{

    /** The real program, started once for all the checks: menus, keys and command ids reach the main
        component's commands, which open their windows and switch its state. */
    struct ApplicationCommandsSystem  : public ::testing::Test
    {
        AppDriver app;

        /** Whether a window of that id is there: the kit refuses to count in a window it cannot find. */
        bool isOpen (const juce::String& windowId)
        {
            return app.send ("get-component-count", args ({ { "window-id", windowId } })).ok();
        }

        bool waitForWindow (const juce::String& windowId, bool open)
        {
            return app.waitUntil ([&] { return isOpen (windowId) == open; });
        }

        /** How the X server sees a window of that title: "IsViewable", "IsUnMapped", or empty when the
            program keeps no native window of that title, as the server's own tool tells it. */
        juce::String xWindowState (const juce::String& title)
        {
            const auto run = [this] (const juce::StringArray& arguments)
            {
                juce::StringArray command { "xwininfo", "-display", app.getDisplay() };
                command.addArray (arguments);
                juce::ChildProcess xwininfo;

                if (! xwininfo.start (command))
                    return juce::String ("xwininfo did not start");

                if (! xwininfo.waitForProcessToFinish (20000))
                {
                    xwininfo.kill();
                    return juce::String ("xwininfo did not end within 20 s");
                }

                return xwininfo.readAllProcessOutput();
            };

            // The framework names its windows only in the property that "-name" does not search.
            for (auto& line : juce::StringArray::fromLines (run ({ "-root", "-tree" })))
                if (line.contains ("\"" + title + "\":"))
                    return run ({ "-id", line.trim().upToFirstOccurrenceOf (" ", false, false) })
                               .fromFirstOccurrenceOf ("Map State: ", false, false).upToFirstOccurrenceOf ("\n", false, false).trim();

            return {};
        }

        bool invokeCommand (int id)
        {
            return app.send ("ApplicationCommand", args ({ { "cmd", juce::String::toHexString (id) } })).ok();
        }

        /** A project of one free plug-in whose type is not installed here. */
        juce::File writeProjectWithMissingPlugin() const
        {
            juce::ValueTree root ("VelmoraProjectFile");
            root.setProperty ("isTemplate", false, nullptr);
            juce::ValueTree plugins ("Plugins");
            plugins.appendChild (juce::ValueTree ("Plugin", { { "pluginTypeId", "VST3-Long Gone Reverb-1234abcd-5eed" },
                                                              { "pluginTypeName", "Long Gone Reverb" },
                                                              { "pluginUid", (juce::int64) 4000001 } }), nullptr);
            root.appendChild (plugins, nullptr);

            auto file = app.getHome().getChildFile ("Tour.rack2");
            juce::FileOutputStream out (file);
            root.writeToStream (out);
            return file;
        }

        void TearDown() override
        {
            app.end();
        }
    };
}

TEST_F (ApplicationCommandsSystem, MenusKeysAndIdsRunTheCommandsAndOpenTheirWindows)
{
    SettingsXml::write (app.appSupportFile ("settings.xml"), { { "CreatePluginThumnails", "0" } });

    // Two recent projects, of which one has gone.
    const auto show = app.getHome().getChildFile ("Show.rack2");
    {
        juce::FileOutputStream out (show);
        juce::ValueTree ("VelmoraProjectFile", { { "isTemplate", false } }).writeToStream (out);
    }

    juce::XmlElement recent ("RecentProjectsTree");
    recent.createNewChildElement ("ProjectFile")->setAttribute ("file", app.getHome().getChildFile ("Gone.rack2").getFullPathName());
    recent.createNewChildElement ("ProjectFile")->setAttribute ("file", show.getFullPathName());
    ASSERT_TRUE (recent.writeTo (app.appSupportFile ("RecentProjects.xml")));

    ASSERT_TRUE (app.start ({ "splash" })) << app.getError();
    ASSERT_TRUE (app.waitForComponent ("Navigator")) << app.getProgramOutput();

    // The gone project leaves the list; the other one opens from it.
    EXPECT_EQ (app.invokeMenu ("Project", "Gone").error, "Menu item not found: Project > Gone");
    ASSERT_TRUE (app.invokeMenu ("Project", "Show").ok());
    EXPECT_TRUE (app.waitUntil ([&]
    {
        const auto list = app.appSupportFile ("RecentProjects.xml").loadFileAsString();
        return list.contains (show.getFullPathName()) && ! list.contains ("Gone.rack2");
    })) << app.appSupportFile ("RecentProjects.xml").loadFileAsString();

    // Nothing is missing yet: the menu item is greyed.
    EXPECT_EQ (app.invokeMenu ("Plugins", "Missing Plugins").error, "Menu item is disabled: Plugins > Missing Plugins");

    // The view-mode keys switch the centre view.
    const std::pair<const char*, const char*> views[] = {
        { "F7", "PatchGridView" }, { "F5", "ChainViewComp" }
    };

    for (auto [key, view] : views)
    {
        ASSERT_TRUE (app.pressKey (key).ok()) << key;
        EXPECT_TRUE (app.waitUntil ([&] { return app.countComponents (view, "MainWindow") == 1; })) << key;
    }

    // Menu items, a key and a bare id each open their dialog; Escape closes it.
    struct Opener { const char* menu; const char* item; const char* key; int id; const char* windowId; };
    const Opener openers[] = {
        { "Options", "Audio & Midi Options", nullptr, 0, "Audio & Midi Options" },
        { nullptr, nullptr, "ctrl + m", 0, "Audio & Midi Options" },
        { "Options", "Keyboard Shortcuts", nullptr, 0, "Edit Keyboard Shortcuts" },
        { "Options", "Plugin Manager", nullptr, 0, "Plugin Manager" },
        { "Controllers", "OSC Control Options", nullptr, 0, "OSC Control Options" },
        { nullptr, nullptr, nullptr, 0x100545, "Performance Monitor" },
        { "Help", "About", nullptr, 0, "About" },
    };

    for (const auto& o : openers)
    {
        if (o.menu != nullptr)
            ASSERT_TRUE (app.invokeMenu (o.menu, o.item).ok()) << o.item;
        else if (o.key != nullptr)
            ASSERT_TRUE (app.pressKey (o.key).ok()) << o.key;
        else
            ASSERT_TRUE (invokeCommand (o.id)) << o.windowId;

        ASSERT_TRUE (waitForWindow (o.windowId, true)) << o.windowId << "\n" << app.getProgramOutput();
        ASSERT_TRUE (app.send ("key-press", args ({ { "key", "escape" }, { "window-id", o.windowId } })).ok()) << o.windowId;
        EXPECT_TRUE (waitForWindow (o.windowId, false)) << o.windowId;
    }

    // The controller window and the global snapshot filter, built hidden, keep no native window, whose
    // refresh timer would wake the idle program, until they are shown.
    EXPECT_TRUE (app.waitUntil ([&] { return xWindowState ("Controllers").isEmpty(); })) << xWindowState ("Controllers");
    EXPECT_EQ (xWindowState ("Global Snapshot Filter"), "");

    EXPECT_EQ (xWindowState ("Velmora"), "IsViewable");

    // The controller commands show the one controller window.
    ASSERT_TRUE (app.invokeMenu ("Controllers", "Hardware Controllers Setup").ok());
    EXPECT_TRUE (app.waitUntil ([&] { return app.isVisible ("controllersView", "Controllers"); }));
    EXPECT_TRUE (app.waitUntil ([&] { return xWindowState ("Controllers") == "IsViewable"; })) << xWindowState ("Controllers");

    // A project naming a plug-in that is not installed opens the list of missing plug-ins by itself.
    const auto project = writeProjectWithMissingPlugin();
    ASSERT_EQ (app.runSecondInstance ({ project.getFullPathName() }), std::optional<int> (0));
    ASSERT_TRUE (waitForWindow ("Missing Plugins", true)) << app.getProgramOutput();
    ASSERT_TRUE (app.click ("Close", "Missing Plugins").ok());
    EXPECT_TRUE (waitForWindow ("Missing Plugins", false));

    // Now the menu item is there, and every choice opens another list.
    ASSERT_TRUE (app.invokeMenu ("Plugins", "Missing Plugins").ok());
    ASSERT_TRUE (waitForWindow ("Missing Plugins", true));
    EXPECT_TRUE (app.waitUntil ([&] { return app.getText ("missingPluginsMessage", "Missing Plugins").startsWith ("The project contains"); }));

    // Loading with a placeholder changed nothing the user made: the quit does not ask to save.
    EXPECT_TRUE (app.quit().ok());
    EXPECT_EQ (app.waitForExit (AppDriver::exitTimeoutMs), 0) << (isOpen ("Save Project?") ? "the quit asked to save" : "");
}
