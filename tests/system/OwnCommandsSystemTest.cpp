// The commands that reach their action only through the main component's own command switch (and the
// plug-in window manager's three snapshot commands), each invoked by its id in the running program and
// checked by what it changes on screen: the app bar's cue, snapshot and tempo fields, the prompts and
// dialogs it opens, the project name. One program start serves the whole table; "Exit" has its own.

#include "ProgramWithTestGain.h"

using velmora::test::AppDriver;
using velmora::test::SettingsXml;
using velmora::test::args;

namespace
{

    // The cue list the project holds: tempo-change cues, each known by the tempo it sets. "Late" waits
    // three seconds before it acts, "Marker" four: a stopped "Late" must never show its tempo.
    struct TempoCue { const char* name; double tempo; int preWaitMs; };
    const TempoCue projectCues[] = {
        { "Slow", 90.0, 0 }, { "Medium", 100.0, 0 }, { "Late", 140.0, 3000 }, { "Marker", 60.0, 4000 }
    };

    constexpr int tempoChangeCueType = 22;

    /** A project of one cue list holding the tempo cues, written as the program writes its files. */
    juce::File writeCueProject (const juce::File& file)
    {
        juce::ValueTree members ("CueGroupSubItems");
        juce::int64 uid = 7001;

        for (const auto& c : projectCues)
            members.appendChild (juce::ValueTree ("VMCue", { { "CueTypeId", tempoChangeCueType }, { "CueName", c.name },
                                                             { "CueUid", uid++ }, { "CuePreWait", c.preWaitMs },
                                                             { "Tempo", c.tempo }, { "TimeSigUpper", 4 }, { "TimeSigLower", 4 } }),
                                 nullptr);

        juce::ValueTree list ("CueList", { { "CueName", "Show" }, { "CueUid", uid++ }, { "CueTypeId", 1 } });
        list.appendChild (members, nullptr);

        juce::ValueTree cueLists ("CueLists");
        cueLists.appendChild (list, nullptr);

        juce::ValueTree root ("VelmoraProjectFile", { { "isTemplate", false } });
        root.appendChild (cueLists, nullptr);

        juce::FileOutputStream out (file);
        root.writeToStream (out);
        return file;
    }

    struct OwnCommandsSystem  : public velmora::test::ProgramWithTestGain
    {
        /** Sends the command without waiting: several of them hold a modal prompt open until it is answered. */
        juce::String postCommand (int id)
        {
            return app.post ("ApplicationCommand", args ({ { "cmd", juce::String::toHexString (id) } }));
        }

        bool command (int id)
        {
            return app.waitForReply (postCommand (id)).ok();
        }

        juce::String text (const char* id)      { return app.getText (id, "MainWindow"); }

        bool isOpen (const juce::String& windowId)
        {
            return app.send ("get-component-count", args ({ { "window-id", windowId } })).ok();
        }
    };

    /** A command, the prompt it opens with the name typed there (none when the title is empty), and
        the app bar's fields it leaves; an empty expected text is not checked. */
    struct Step
    {
        const char* what;
        int id;
        const char* promptTitle;
        const char* typed;
        const char* lastCue;
        const char* nextCue;
        const char* tempo;
        const char* globalSnapshot;
    };
}

TEST_F (OwnCommandsSystem, EachCommandInvokedByItsIdShowsItsOwnEffect)
{
    const auto project = writeCueProject (app.getHome().getChildFile ("Commands.rack2"));
    ASSERT_TRUE (app.send ("LoadProject", args ({ { "projectPath", project.getFullPathName() } })).ok());
    ASSERT_TRUE (app.waitUntil ([&] { return text ("project-name") == "Commands"; })) << text ("project-name");
    ASSERT_EQ (text ("next-cue-label"), "");
    ASSERT_EQ (text ("tempo-label"), "120.0");

    // The global snapshots keep the tempo: each recall shows the tempo its snapshot holds, and the
    // update shows in "First" bringing back 100 rather than the 90 it was made with.
    const Step steps[] = {
        { "Go To Top",                       0x101305, "", "", "",       "Slow",   "120.0", "" },
        { "Step Down",                       0x101303, "", "", "",       "Medium", "",      "" },
        { "Step Up",                         0x101302, "", "", "",       "Slow",   "",      "" },
        { "Fire Next Cue",                   0x101300, "", "", "Slow",   "Medium", "90.0",  "" },
        { "Fire Next Cue",                   0x101300, "", "", "Medium", "Late",   "100.0", "" },
        { "Fire Previous Cue",               0x101304, "", "", "Slow",   "Medium", "90.0",  "" },
        { "Add New Global Snapshot",         0x101200, "New Global Snapshot", "First", "", "", "", "First" },
        { "Fire Next Cue",                   0x101300, "", "", "Medium", "Late",   "100.0", "First" },
        { "Update Active Global Snapshot",   0x101201, "", "", "",       "",       "100.0", "First" },
        { "Go To Top",                       0x101305, "", "", "",       "Slow",   "",      "" },
        { "Fire Next Cue",                   0x101300, "", "", "Slow",   "Medium", "90.0",  "" },
        { "Add New Global Snapshot",         0x101200, "New Global Snapshot", "Second", "", "", "90.0", "Second" },
        { "Recall Previous Global Snapshot", 0x101203, "", "", "",       "",       "100.0", "First" },
        { "Recall Next Global Snapshot",     0x101202, "", "", "",       "",       "90.0",  "Second" },
        { "Step Down",                       0x101303, "", "", "",       "Late",   "",      "" },
    };

    for (const auto& s : steps)
    {
        SCOPED_TRACE (s.what);
        const auto reply = postCommand (s.id);

        if (*s.promptTitle != 0)
        {
            ASSERT_TRUE (app.waitForComponent ("NameBox", AppDriver::defaultTimeoutMs, s.promptTitle)) << app.getProgramOutput();
            ASSERT_TRUE (app.staysVisible ("NameBox", s.promptTitle)) << s.promptTitle << " closed again by itself";
            ASSERT_TRUE (app.setText ("NameBox", s.typed, s.promptTitle).ok());
            ASSERT_TRUE (app.click ("OK", s.promptTitle).ok());
        }

        ASSERT_TRUE (app.waitForReply (reply).ok());

        const std::pair<const char*, const char*> fields[] = {
            { "last-cue-label", s.lastCue }, { "next-cue-label", s.nextCue }, { "tempo-label", s.tempo },
            { "global-snapshot-name", s.globalSnapshot }
        };

        for (auto [id, expected] : fields)
            if (*expected != 0)
                EXPECT_TRUE (app.waitUntil ([&] { return text (id) == expected; })) << id << " shows " << text (id);
    }

    // "Late" fired and stopped in its wait: "Marker", fired next, waits longer; its tempo comes while
    // the stopped cue's never shows.
    ASSERT_TRUE (command (0x101300));
    ASSERT_TRUE (app.waitUntil ([&] { return text ("last-cue-label") == "Late"; }));
    ASSERT_TRUE (command (0x101301));
    ASSERT_TRUE (command (0x101300));

    juce::StringArray tempiSeen;
    EXPECT_TRUE (app.waitUntil ([&]
    {
        tempiSeen.addIfNotAlreadyThere (text ("tempo-label"));
        return tempiSeen.contains ("60.0");
    }, 20000)) << tempiSeen.joinIntoString (" ");
    EXPECT_FALSE (tempiSeen.contains ("140.0")) << "the stopped cue acted after its wait";

    // The plug-in window manager's snapshot commands act on the selected plug-in: create and rename
    // through their prompts, and an update after an edit, which leaves the snapshot the active one.
    const auto loaded = app.send ("LoadPlugin", args ({ { "pluginName", "test gain" } }));
    ASSERT_TRUE (loaded.ok()) << loaded.error;
    const auto pluginId = loaded["id"].toString();
    ASSERT_TRUE (command (0x100805));
    ASSERT_TRUE (app.waitUntil ([&] { return app.isEnabled ("plugin-snapshot-panel-create-button"); })) << app.getProgramOutput();

    // The update asks first; an empty name is a question answered with OK.
    const struct { const char* what; int id; const char* promptTitle; const char* typed; const char* shown; } pluginSteps[] = {
        { "Create New Plugin Snapshot", 0x100802, "New Snapshot", "Made", "Active: Made" },
        { "Rename Active Snapshot", 0x100801, "Rename Snapshot", "Typed", "Active: Typed" },
        { "Update Active Snapshot", 0x100800, "Update Snapshot", "", "Active: Typed" },
    };

    for (const auto& s : pluginSteps)
    {
        SCOPED_TRACE (s.what);

        if (*s.typed == 0)
        {
            ASSERT_TRUE (app.send ("PluginParameter", args ({ { "processorId", pluginId }, { "index", 0 }, { "value", 0.25 } })).ok());
            EXPECT_EQ (app.getText ("plugin-snapshot-panel-active-label"), s.shown);
        }

        const auto reply = postCommand (s.id);
        ASSERT_TRUE (app.waitForComponent ("OK", AppDriver::defaultTimeoutMs, s.promptTitle)) << app.getProgramOutput();
        ASSERT_TRUE (app.staysVisible ("OK", s.promptTitle)) << s.promptTitle << " closed again by itself";

        if (*s.typed != 0)
            ASSERT_TRUE (app.setText ("NameBox", s.typed, s.promptTitle).ok());

        ASSERT_TRUE (app.click ("OK", s.promptTitle).ok());
        ASSERT_TRUE (app.waitForReply (reply).ok());
        EXPECT_TRUE (app.waitForText ("plugin-snapshot-panel-active-label", s.shown)) << app.getText ("plugin-snapshot-panel-active-label");
    }

    // "Add New Chain" opens the chain dialog; its OK adds the chain and closes it.
    ASSERT_TRUE (command (0x101100));
    ASSERT_TRUE (app.waitForComponent ("nameEditor", AppDriver::defaultTimeoutMs, "Chain Settings")) << app.getProgramOutput();
    ASSERT_TRUE (app.staysVisible ("nameEditor", "Chain Settings")) << "\"Chain Settings\" closed again by itself";
    ASSERT_TRUE (app.click ("ok-button", "Chain Settings").ok());
    EXPECT_TRUE (app.waitUntil ([&] { return ! isOpen ("Chain Settings"); }));

    // The project commands: "Open" and "Save As" show the program's file chooser, which is cancelled;
    // a desktop's own dialog (zenity, kdialog), which the program would use instead, cannot be driven.
    const auto programsOwnChooser = ! juce::FileChooser::isPlatformDialogAvailable();

    for (const auto& [id, title] : { std::pair { 0x100011, "Open project" }, std::pair { 0x100013, "Save project as" } })
    {
        if (! programsOwnChooser)
            break;

        SCOPED_TRACE (title);
        const auto reply = postCommand (id);
        ASSERT_TRUE (app.waitUntil ([&, t = title] { return isOpen (t); })) << app.getProgramOutput();
        ASSERT_TRUE (app.click ("Cancel", title).ok());
        ASSERT_TRUE (app.waitForReply (reply).ok());
        EXPECT_TRUE (app.waitUntil ([&, t = title] { return ! isOpen (t); }));
        EXPECT_EQ (text ("project-name"), "Commands");
    }

    // "Rename" renames the file the project lives in.
    {
        const auto reply = postCommand (0x100016);
        ASSERT_TRUE (app.waitForComponent ("NameBox", AppDriver::defaultTimeoutMs, "Rename Project")) << app.getProgramOutput();
        ASSERT_TRUE (app.staysVisible ("NameBox", "Rename Project")) << "\"Rename Project\" closed again by itself";
        EXPECT_EQ (app.getText ("NameBox", "Rename Project"), "Commands");
        ASSERT_TRUE (app.setText ("NameBox", "Renamed", "Rename Project").ok());
        ASSERT_TRUE (app.click ("OK", "Rename Project").ok());
        ASSERT_TRUE (app.waitForReply (reply).ok());
        EXPECT_TRUE (app.waitUntil ([&] { return text ("project-name") == "Renamed"; })) << text ("project-name");
        EXPECT_TRUE (project.getSiblingFile ("Renamed.rack2").existsAsFile());
        EXPECT_FALSE (project.existsAsFile());
    }

    // "Close" asks to save the changed project, and closes it unsaved on "No".
    const auto closing = postCommand (0x100014);
    ASSERT_TRUE (app.waitForComponent ("No", AppDriver::defaultTimeoutMs, "Save Project?")) << app.getProgramOutput();
    ASSERT_TRUE (app.staysVisible ("No", "Save Project?")) << "\"Save Project?\" closed again by itself";
    ASSERT_TRUE (app.click ("No", "Save Project?").ok());
    ASSERT_TRUE (app.waitForReply (closing).ok());
    EXPECT_TRUE (app.waitUntil ([&] { return text ("project-name") == "No Project"; })) << text ("project-name");
    EXPECT_TRUE (app.waitUntil ([&] { return text ("next-cue-label").isEmpty() && text ("global-snapshot-name").isEmpty(); }));

    // "New" offers the templates there are.
    ASSERT_TRUE (app.appSupportFile ("Templates").createDirectory());
    ASSERT_TRUE (command (0x100010));
    ASSERT_TRUE (app.waitUntil ([&] { return isOpen ("New Project"); })) << app.getProgramOutput();
    ASSERT_TRUE (app.send ("key-press", args ({ { "key", "escape" }, { "window-id", "New Project" } })).ok());
    EXPECT_TRUE (app.waitUntil ([&] { return ! isOpen ("New Project"); }));
}

TEST (OwnCommandsExit, ExitStoresTheWindowStateAndEndsTheProgramCleanly)
{
    AppDriver app;
    SettingsXml::write (app.appSupportFile ("settings.xml"), { { "CreatePluginThumnails", "0" } });
    ASSERT_TRUE (app.start ({ "splash" })) << app.getError();
    ASSERT_TRUE (app.waitForComponent ("AppBar", AppDriver::defaultTimeoutMs, "MainWindow")) << app.getProgramOutput();

    // The command may end the program before it answers.
    app.post ("ApplicationCommand", args ({ { "cmd", "0x100015" } }));
    EXPECT_EQ (app.waitForExit (AppDriver::exitTimeoutMs), 0) << app.getProgramOutput();

    // The clean end deletes the crash log; the window's place and full-screen state are stored.
    EXPECT_FALSE (app.appSupportFile ("CrashLogs/debuglog.log").exists());
    const auto stored = SettingsXml::read (app.appSupportFile ("settings.xml"));
    EXPECT_TRUE (stored.count ("MainWindowStateString") == 1 && stored.at ("MainWindowStateString").isNotEmpty());
    EXPECT_EQ (SettingsXml::get (app.appSupportFile ("settings.xml"), "MainWindowFullScreen"), std::optional<juce::String> ("0"));
}
