// The signals that ask the program to end: each one keeps the unsaved edits in the project's recovery
// copy and quits cleanly, leaving the project file as it was; the next start offers the copy.

#include <gtest/gtest.h>
#include <juce_data_structures/juce_data_structures.h>

#include "support/AppDriver.h"
#include "SettingsXml.h"

#include <algorithm>
#include <csignal>
#include <cstring>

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
}

TEST (QuitSignals, EachSignalKeepsTheUnsavedEditsInTheRecoveryCopyAndQuitsCleanly)
{
    AppDriver app;
    SettingsXml::write (app.appSupportFile ("settings.xml"), { { "CreatePluginThumnails", "0" } });

    const auto show = app.getHome().getChildFile ("Show.rack2");
    {
        juce::FileOutputStream out (show);
        juce::ValueTree ("VelmoraProjectFile", { { "isTemplate", false } }).writeToStream (out);
    }

    const auto saved = quitsignals::readBytes (show);
    const auto backups = show.getSiblingFile ("AutoBackup");
    const juce::String dialog ("Chain Settings");

    for (const auto [signalNumber, name] : { std::pair { SIGTERM, "SIGTERM" }, std::pair { SIGHUP, "SIGHUP" }, std::pair { SIGINT, "SIGINT" } })
    {
        SCOPED_TRACE (name);
        backups.deleteRecursively();

        ASSERT_TRUE (app.start ({ "splash", show.getFullPathName() })) << app.getError();
        // A start beside many others on a busy machine may take longer than a single command.
        ASSERT_TRUE (app.waitForText ("project-name", "Show", 30000)) << app.getProgramOutput();

        // An edit: a new chain, which only the recovery copy will hold.
        ASSERT_TRUE (app.click ("add-new-chain-button").ok());
        ASSERT_TRUE (app.waitForComponent ("nameEditor", AppDriver::defaultTimeoutMs, dialog)) << app.getProgramOutput();
        ASSERT_TRUE (app.setText ("nameEditor", "Drums", dialog).ok());
        ASSERT_TRUE (app.click ("ok-button", dialog).ok());
        ASSERT_TRUE (app.waitForComponent ("add-plugin-button-Drums-1")) << app.getProgramOutput();

        ASSERT_EQ (::kill (app.getProcessId(), signalNumber), 0);
        const auto exitCode = app.waitForExit (AppDriver::exitTimeoutMs);
        ASSERT_TRUE (exitCode.has_value()) << "the program did not end";
        EXPECT_EQ (*exitCode, 0) << app.getProgramOutput();

        const auto copies = backups.findChildFiles (juce::File::findFiles, false, "Show_Backup_*.rack2");
        ASSERT_EQ (copies.size(), 1) << app.getProgramOutput();
        EXPECT_TRUE (quitsignals::holdsText (copies[0], "Drums"));
        EXPECT_EQ (quitsignals::readBytes (show), saved) << "the project file was changed";
        EXPECT_EQ (SettingsXml::get (app.appSupportFile ("settings.xml"), "APPRUNNING"), juce::String ("0"));
    }

    // The next open of the project offers the copy.
    ASSERT_TRUE (app.start ({ "splash", show.getFullPathName() })) << app.getError();
    EXPECT_TRUE (app.waitForComponent ("Yes", AppDriver::defaultTimeoutMs, "Load From Backup?")) << app.getProgramOutput();
    app.end();
}
