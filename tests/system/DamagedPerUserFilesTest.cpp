#include <gtest/gtest.h>

#include <map>

#include "support/AppDriver.h"
#include "SettingsXml.h"

using velmora::test::AppDriver;
using velmora::test::SettingsXml;

namespace
{

    // 40,444 nested elements: the framework's parser overflows the stack on them.
    juce::String deeplyNested()
    {
        return juce::String::repeatedString ("<a>", 40444) + juce::String::repeatedString ("</a>", 40444);
    }

    struct Damage { const char* fileName; juce::String text; };

    void PrintTo (const Damage& damage, std::ostream* out)  { *out << damage.fileName; }

    struct DamagedPerUserFile  : public ::testing::TestWithParam<Damage>
    {
        AppDriver app;

        void TearDown() override { app.kill(); app.waitForExit (AppDriver::exitTimeoutMs); }

        juce::Array<juce::File> damagedCopies()
        {
            return app.appSupportFile ({}).findChildFiles (juce::File::findFiles, false, juce::String (GetParam().fileName) + ".damaged-*");
        }
    };
}

TEST_P (DamagedPerUserFile, IsKeptAsACopyLoggedAndToldOnceAndTheProgramStarts)
{
    const auto& damage = GetParam();
    const auto file = app.appSupportFile (damage.fileName);
    const juce::String title ("Damaged file");

    // Every other file as a previous run left it, so that only the damaged one changes the start.
    if (juce::String (damage.fileName) != "settings.xml")
        SettingsXml::write (app.appSupportFile ("settings.xml"), { { "CreatePluginThumnails", "0" } });

    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    ASSERT_TRUE (file.replaceWithText (damage.text));

    ASSERT_TRUE (app.start ({ "splash" })) << app.getError() << app.getProgramOutput();
    ASSERT_TRUE (app.waitForComponent ("OK", AppDriver::defaultTimeoutMs, title)) << app.getProgramOutput();

    auto copies = damagedCopies();
    ASSERT_EQ (copies.size(), 1);
    EXPECT_EQ (copies[0].loadFileAsString(), damage.text);

    const auto told = app.getText ({}, title);
    EXPECT_TRUE (told.contains ("\"" + juce::String (damage.fileName) + "\"")) << told;
    EXPECT_TRUE (told.contains (copies[0].getFullPathName())) << told;
    EXPECT_TRUE (app.getProgramOutput().contains ("Damaged per-user file " + file.getFullPathName())) << app.getProgramOutput();

    // Damaged settings start empty, so the first-start question is asked again; damage elsewhere asks nothing.
    if (juce::String (damage.fileName) == "settings.xml")
        EXPECT_TRUE (app.waitForComponent ("Create only", AppDriver::defaultTimeoutMs, "Plugin Images")) << "no first-start question";
    else
        EXPECT_EQ (app.countComponents ({}, "Plugin Images"), 0);

    ASSERT_TRUE (app.click ("OK", title).ok());
    EXPECT_TRUE (app.isRunning());
    app.kill();
    app.waitForExit (AppDriver::exitTimeoutMs);

    // Told once: the next start finds no damage and keeps the one copy.
    ASSERT_TRUE (app.start ({ "splash" })) << app.getError();
    EXPECT_TRUE (app.send ("get-component-count").ok());
    EXPECT_EQ (app.countComponents ("OK", title), 0);
    EXPECT_EQ (app.countComponents ({}, "Plugin Images"), 0);
    EXPECT_EQ (damagedCopies().size(), 1);
}

// A folder standing where the settings belong is told and left as it is; the settings start empty, so the
// first-start question is asked.
TEST (DamagedPerUserFiles, AFolderInPlaceOfTheSettingsIsToldAndLeftAlone)
{
    AppDriver app;
    const auto folder = app.appSupportFile ("settings.xml");
    ASSERT_TRUE (folder.getChildFile ("kept.txt").create());

    ASSERT_TRUE (app.start ({ "splash" })) << app.getError() << app.getProgramOutput();
    const juce::String title ("Damaged file");
    ASSERT_TRUE (app.waitForComponent ("OK", AppDriver::defaultTimeoutMs, title)) << app.getProgramOutput();

    const auto told = app.getText ({}, title);
    EXPECT_TRUE (told.contains ("\"settings.xml\"")) << told;
    EXPECT_TRUE (told.contains ("folder")) << told;
    EXPECT_TRUE (app.waitForComponent ("Create only", AppDriver::defaultTimeoutMs, "Plugin Images")) << "no first-start question";
    EXPECT_TRUE (folder.getChildFile ("kept.txt").existsAsFile());

    ASSERT_TRUE (app.click ("OK", title).ok());
    ASSERT_TRUE (app.quit().ok());
    EXPECT_EQ (app.waitForExit (AppDriver::exitTimeoutMs), std::optional<int> (0)) << app.getProgramOutput();
    EXPECT_TRUE (folder.getChildFile ("kept.txt").existsAsFile());
}

INSTANTIATE_TEST_SUITE_P (Files, DamagedPerUserFile, ::testing::Values (
    Damage { "settings.xml",          "<PROPERTIES><VALUE name=\"x\">" + deeplyNested() + "</VALUE></PROPERTIES>" },
    Damage { "KeyCommands.xml",       "<KEYMAPPINGS basedOnDefaults=\"1\">" + deeplyNested() + "</KEYMAPPINGS>" },
    Damage { "Plugins.xml",           "<PROPERTIES><VALUE name=\"KnownPluginList\"><KNOWNPLUGINS><PLUGIN name=\"Gain\" form" },
    Damage { "AudioMidiSettings.xml", "<PROPERTIES><VALUE name=\"AudioMidiSettings\">" + deeplyNested() + "</VALUE></PROPERTIES>" },
    Damage { "RecentProjects.xml",    deeplyNested() },
    Damage { "DefaultMidiDeviceSetup.xml", "<MidiDeviceSetup><MidiInputDevices><InputDevice ID=\"10\"" },
    Damage { "HiddenPlugins.xml",     "<HiddenPlugins><plugin plugid=\"VST3-Gain-1-2\"/><plugin plug" },
    Damage { "filterPresets.xml",     "<GlobalSnapshotFilterPresets><GlobalSnapshotFilter" }),
    [] (const auto& info) { return juce::File::createLegalFileName (info.param.fileName).replaceCharacter ('.', '_').toStdString(); });

// An empty per-user file is no damage: it is read as a missing one (defaults, an empty list, nothing
// hidden, no step of a crashed load), it is not set aside, and nothing is told, at the start or at a
// project's load. Empty settings start as a first run does, so the first-start question comes.
TEST (DamagedPerUserFiles, AnEmptyFileIsReadAsAMissingOneWithoutAMessage)
{
    AppDriver app;
    const juce::StringArray names { "settings.xml", "KeyCommands.xml", "DefaultMidiDeviceSetup.xml", "HiddenPlugins.xml",
                                    "RecentProjects.xml", "ProjectLoad.xml", "filterPresets.xml" };
    const auto list = app.appSupportFile ("RecentProjects.xml");
    const auto show = app.getHome().getChildFile ("Show.rack2");
    {
        juce::FileOutputStream out (show);
        juce::ValueTree ("VelmoraProjectFile", { { "isTemplate", false } }).writeToStream (out);
    }

    const auto nothingTold = [&]
    {
        // The reports of the start are posted as it ends: a few answered commands later they would show.
        for (int round = 0; round < 20; ++round)
            ASSERT_TRUE (app.send ("get-component-count").ok());

        EXPECT_EQ (app.countComponents ({}, "Damaged file"), 0) << app.getText ({}, "Damaged file");
        EXPECT_EQ (app.countComponents ({}, "Potential problem?"), 0);
        EXPECT_TRUE (app.appSupportFile ({}).findChildFiles (juce::File::findFiles, false, "*.damaged-*").isEmpty());
        EXPECT_FALSE (app.getProgramOutput().contains ("Damaged per-user file")) << app.getProgramOutput();
    };

    for (const auto* text : { "", " \n\t\r\n" })
    {
        SCOPED_TRACE (juce::String (text).length());

        std::map<juce::String, juce::String> written;

        for (auto& name : names)
        {
            ASSERT_TRUE (app.appSupportFile (name).getParentDirectory().createDirectory());
            ASSERT_TRUE (app.appSupportFile (name).replaceWithText (text)) << name;
            written[name] = app.appSupportFile (name).loadFileAsString();
        }

        ASSERT_TRUE (app.start ({ "splash" })) << app.getError() << app.getProgramOutput();
        ASSERT_TRUE (app.waitForComponent ("No thanks", AppDriver::defaultTimeoutMs, "Plugin Images")) << "no first-start question";
        ASSERT_TRUE (app.click ("No thanks", "Plugin Images").ok());
        ASSERT_NO_FATAL_FAILURE (nothingTold());

        // The files the program only reads are where they were, as they were.
        for (auto& name : { "KeyCommands.xml", "DefaultMidiDeviceSetup.xml", "HiddenPlugins.xml", "filterPresets.xml" })
            EXPECT_EQ (app.appSupportFile (name).loadFileAsString(), written[name]) << name;

        // A load reads the record of the last load ("ProjectLoad.xml") and adds to the recent list.
        ASSERT_TRUE (app.send ("LoadProject", velmora::test::args ({ { "projectPath", show.getFullPathName() } }), 20000).ok());
        EXPECT_TRUE (app.waitUntil ([&] { return list.loadFileAsString().contains (show.getFullPathName()); })) << list.loadFileAsString();
        ASSERT_NO_FATAL_FAILURE (nothingTold());

        ASSERT_TRUE (app.quit().ok());
        EXPECT_EQ (app.waitForExit (AppDriver::exitTimeoutMs), std::optional<int> (0)) << app.getProgramOutput();
    }
}
