// The signals that ask the program to end: each one keeps the unsaved edits in the project's recovery
// copy and quits cleanly, leaving the project file as it was; the next start offers the copy.

#include <gtest/gtest.h>
#include <juce_data_structures/juce_data_structures.h>

#include "support/AppDriver.h"
#include "NewChainDialog.h"
#include "SettingsXml.h"

#include <algorithm>
#include <csignal>
#include <cstring>
#include <vector>

using velmora::test::AppDriver;
using velmora::test::SettingsXml;

namespace quitsignals
{
    juce::MemoryBlock readBytes (const juce::File& file)
    {
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        return bytes;
    }

    bool holdsText (const juce::File& file, const char* text)
    {
        const auto bytes = readBytes (file);
        const auto* begin = static_cast<const char*> (bytes.getData());
        return std::search (begin, begin + bytes.getSize(), text, text + std::strlen (text)) != begin + bytes.getSize();
    }

    /** Sends the signal and waits for the program's clean end. */
    void endBySignal (AppDriver& app, int signalNumber)
    {
        ASSERT_EQ (::kill (app.getProcessId(), signalNumber), 0);
        const auto exitCode = app.waitForExit (AppDriver::exitTimeoutMs);
        ASSERT_TRUE (exitCode.has_value()) << "the program did not end";
        EXPECT_EQ (*exitCode, 0) << app.getProgramOutput();
    }

    /** Makes the file the most recent project, which a start with "OpenProjectOnStartup" opens. */
    void makeMostRecent (AppDriver& app, const juce::File& project)
    {
        juce::XmlElement recent ("RecentProjectsTree");
        recent.createNewChildElement ("ProjectFile")->setAttribute ("file", project.getFullPathName());
        ASSERT_TRUE (recent.writeTo (app.appSupportFile ("RecentProjects.xml")));
    }
}

TEST (QuitSignals, EachSignalKeepsTheUnsavedEditsInTheRecoveryCopyAndQuitsCleanly)
{
    AppDriver app;
    SettingsXml::write (app.appSupportFile ("settings.xml"), { { "CreatePluginThumnails", "0" }, { "OpenProjectOnStartup", "1" } });

    const auto show = app.getHome().getChildFile ("Show.rack2");
    {
        juce::FileOutputStream out (show);
        juce::ValueTree ("VelmoraProjectFile", { { "isTemplate", false } }).writeToStream (out);
    }

    ASSERT_NO_FATAL_FAILURE (quitsignals::makeMostRecent (app, show));

    const auto saved = quitsignals::readBytes (show);
    const auto backups = show.getSiblingFile ("AutoBackup");

    for (const auto [signalNumber, name] : { std::pair { SIGTERM, "SIGTERM" }, std::pair { SIGHUP, "SIGHUP" }, std::pair { SIGINT, "SIGINT" } })
    {
        SCOPED_TRACE (name);
        backups.deleteRecursively();

        ASSERT_TRUE (app.start ({ "splash" })) << app.getError();
        // A start beside many others on a busy machine may take longer than a single command.
        ASSERT_TRUE (app.waitForText ("project-name", "Show", 30000)) << app.getProgramOutput();

        ASSERT_NO_FATAL_FAILURE (velmora::test::addChainThroughDialog (app, "Drums"));
        ASSERT_NO_FATAL_FAILURE (quitsignals::endBySignal (app, signalNumber));

        const auto copies = backups.findChildFiles (juce::File::findFiles, false, "Show_Backup_*.rack2");
        ASSERT_EQ (copies.size(), 1) << app.getProgramOutput();
        EXPECT_TRUE (quitsignals::holdsText (copies[0], "Drums"));
        EXPECT_EQ (quitsignals::readBytes (show), saved) << "the project file was changed";
        EXPECT_EQ (SettingsXml::get (app.appSupportFile ("settings.xml"), "APPRUNNING"), juce::String ("0"));
    }

    // The next open of the project offers the copy.
    ASSERT_TRUE (app.start ({ "splash" })) << app.getError();
    EXPECT_TRUE (app.waitForComponent ("Yes", AppDriver::defaultTimeoutMs, "Load From Backup?")) << app.getProgramOutput();
    app.end();
}

// A project that was never saved has no folder of its own: its recovery copy goes to the per-user
// folder, and the next start offers it, loading it as a project without a file that asks to be saved.
// Quiet project loads ("silentProjectLoad") do not hide it.
TEST (QuitSignals, AnUntitledProjectsEditsAreKeptAndOfferedAtTheNextStart)
{
    AppDriver app;
    SettingsXml::write (app.appSupportFile ("settings.xml"), { { "CreatePluginThumnails", "0" } });
    const auto copy = app.appSupportFile ("AutoBackup/Untitled.rack2");
    const juce::String offer ("Load From Backup?");

    ASSERT_TRUE (app.start ({ "splash" })) << app.getError();
    ASSERT_TRUE (app.waitForText ("project-name", "No Project", 30000)) << app.getProgramOutput();

    ASSERT_NO_FATAL_FAILURE (velmora::test::addChainThroughDialog (app, "Drums"));
    ASSERT_NO_FATAL_FAILURE (quitsignals::endBySignal (app, SIGTERM));
    ASSERT_TRUE (copy.existsAsFile()) << app.getProgramOutput();
    EXPECT_TRUE (quitsignals::holdsText (copy, "Drums"));

    // Declined, the copy goes and is not offered again.
    const auto kept = quitsignals::readBytes (copy);
    ASSERT_TRUE (app.start ({ "splash" })) << app.getError();
    ASSERT_TRUE (app.waitForComponent ("No", AppDriver::defaultTimeoutMs, offer)) << app.getProgramOutput();
    ASSERT_TRUE (app.click ("No", offer).ok());
    EXPECT_TRUE (app.waitUntil ([&] { return ! copy.exists(); }));
    EXPECT_FALSE (app.isVisible ("add-plugin-button-Drums-1"));
    app.end();

    // Taken, the chain is back in a project without a file, which a quit asks to save.
    ASSERT_TRUE (copy.replaceWithData (kept.getData(), kept.getSize()));
    ASSERT_TRUE (app.start ({ "splash" })) << app.getError();
    ASSERT_TRUE (app.waitForComponent ("Yes", AppDriver::defaultTimeoutMs, offer)) << app.getProgramOutput();
    ASSERT_TRUE (app.click ("Yes", offer).ok());
    EXPECT_TRUE (app.waitForComponent ("add-plugin-button-Drums-1")) << app.getProgramOutput();
    EXPECT_EQ (app.getText ("project-name"), "No Project");
    EXPECT_TRUE (app.waitUntil ([&] { return ! copy.exists(); })) << "loaded, the copy goes";

    ASSERT_TRUE (app.quit().ok());
    ASSERT_TRUE (app.waitForComponent ("Cancel", AppDriver::defaultTimeoutMs, "Save Project?")) << app.getProgramOutput();
    ASSERT_TRUE (app.click ("Cancel", "Save Project?").ok());

    // Kept again by a signal, the copy is offered also with "silentProjectLoad", once the start's own
    // project has opened without waiting for the answer, and the debug log says that it waits.
    ASSERT_NO_FATAL_FAILURE (quitsignals::endBySignal (app, SIGTERM));
    ASSERT_TRUE (copy.existsAsFile()) << app.getProgramOutput();

    const auto settingsFile = app.appSupportFile ("settings.xml");
    auto settings = SettingsXml::read (settingsFile);
    settings["silentProjectLoad"] = "1";
    settings["OpenProjectOnStartup"] = "1";
    SettingsXml::write (settingsFile, settings);

    const auto show = app.getHome().getChildFile ("Show.rack2"), other = app.getHome().getChildFile ("Other.rack2");

    for (auto& file : { show, other })
    {
        juce::FileOutputStream out (file);
        juce::ValueTree ("VelmoraProjectFile", { { "isTemplate", false } }).writeToStream (out);
    }

    ASSERT_NO_FATAL_FAILURE (quitsignals::makeMostRecent (app, show));
    ASSERT_TRUE (app.start ({ "splash" })) << app.getError();
    ASSERT_TRUE (app.waitForComponent ("Yes", AppDriver::defaultTimeoutMs, offer)) << app.getProgramOutput();
    EXPECT_EQ (app.getText ("project-name"), "Show");

    const auto logLine = "Unsaved work of a project that was never saved waits in " + copy.getFullPathName();
    EXPECT_TRUE (app.waitUntil ([&] { return quitsignals::holdsText (app.appSupportFile ("CrashLogs/debuglog.log"), logLine.toRawUTF8()); }))
        << app.getProgramOutput();

    // Such a start may have no one at its screen: the open question holds up no other load.
    const auto load = app.send ("LoadProject", velmora::test::args ({ { "projectPath", other.getFullPathName() } }));
    EXPECT_TRUE (load.ok()) << load.error;
    EXPECT_EQ (app.getText ("project-name"), "Other");

    ASSERT_TRUE (app.click ("Yes", offer).ok());
    EXPECT_TRUE (app.waitForComponent ("add-plugin-button-Drums-1")) << app.getProgramOutput();
    EXPECT_EQ (app.getText ("project-name"), "No Project");
    EXPECT_TRUE (app.waitUntil ([&] { return ! copy.exists(); })) << "loaded, the copy goes";
    app.end();
}

// A quit while option windows are open closes them while what they edit is still there: the program
// ends cleanly (its debug log goes), and "Audio & Midi Options" writes the device setup as it closes.
// Ended by a signal and through the test connection, with each window alone and with all five, and with
// the program's own file chooser open (a desktop's own dialog, used instead where there is one, is
// another process).
namespace quitsignals
{
    struct OptionWindow { const char* menu; const char* item; const char* windowId; };

    const OptionWindow optionWindows[] = {
        { "Options", "Audio & Midi Options", "Audio & Midi Options" },
        { "Options", "Program Options", "Program Options" },
        { "Options", "Project Options", "Project Options" },
        { "Options", "Redundancy Options", "Redundancy Options" },
        { "Controllers", "OSC Control Options", "OSC Control Options" },
    };

    struct QuitWithOptionsOpen  : public ::testing::TestWithParam<bool> {};
}

using quitsignals::QuitWithOptionsOpen;

TEST_P (QuitWithOptionsOpen, TheWindowsCloseBeforeWhatTheyEditAndTheProgramEndsCleanly)
{
    const auto bySignal = GetParam();
    AppDriver app;
    const auto deviceSetup = app.appSupportFile ("AudioMidiSettings.xml");
    const auto debugLog = app.appSupportFile ("CrashLogs/debuglog.log");

    // Each window alone, then all five.
    std::vector<std::vector<quitsignals::OptionWindow>> openings;

    for (const auto& window : quitsignals::optionWindows)
        openings.push_back ({ window });

    openings.emplace_back (std::begin (quitsignals::optionWindows), std::end (quitsignals::optionWindows));

    if (! juce::FileChooser::isPlatformDialogAvailable())
        openings.push_back ({ { "Project", "Open Project", "Open project" } });

    for (const auto& windows : openings)
    {
        SCOPED_TRACE (windows.size() == 1 ? juce::String (windows[0].windowId) : juce::String ("all five"));
        deviceSetup.deleteFile();

        ASSERT_TRUE (app.start ({ "splash" })) << app.getError();

        for (const auto& window : windows)
        {
            ASSERT_TRUE (app.invokeMenu (window.menu, window.item).ok()) << window.item;
            ASSERT_TRUE (app.waitForComponent ({}, AppDriver::defaultTimeoutMs, window.windowId)) << window.windowId << app.getProgramOutput();
        }

        if (bySignal)
        {
            ASSERT_NO_FATAL_FAILURE (quitsignals::endBySignal (app, SIGTERM));
        }
        else
        {
            ASSERT_TRUE (app.quit().ok());
            const auto exitCode = app.waitForExit (AppDriver::exitTimeoutMs);
            ASSERT_TRUE (exitCode.has_value()) << "the program did not end";
            EXPECT_EQ (*exitCode, 0) << app.getProgramOutput();
        }

        EXPECT_FALSE (debugLog.exists()) << "the run did not end cleanly";

        if (juce::String (windows[0].windowId) == "Audio & Midi Options")
            EXPECT_TRUE (deviceSetup.existsAsFile()) << "the device setup was not written";
    }
}

INSTANTIATE_TEST_SUITE_P (Ways, QuitWithOptionsOpen, ::testing::Values (true, false),
                          [] (const auto& info) { return info.param ? "BySignal" : "ThroughTheTestConnection"; });
