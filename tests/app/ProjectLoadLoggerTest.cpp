/*
 * Checks the record that ProjectLoadLogger keeps on disk while a project loads. A second,
 * short-lived logger stands in for the run that died: it begins a load, names a step and never
 * ends it. The fixture's own logger then starts the next load, may ask about that step, and tells
 * through shouldSkip whether to leave it out. The list of missing plug-ins, which outlives the
 * load, is checked too.
 */
#include <gtest/gtest.h>

#include "app/AppGlobals.h"
#include "app/ProjectLoadLogger.h"
#include "app/SettingsFile.h"
#include "app/SettingsKeys.h"
#include "AlertAnswerer.h"

using velmora::test::AlertAnswerer;

namespace
{
    struct ProjectLoadLog  : public ::testing::Test
    {
        ProjectLoadLog()
        {
            settingsFile = openSettingsFile();
            appSettings = settingsFile.get();
        }

        ~ProjectLoadLog() override
        {
            appSettings = nullptr;
            settingsFile->getFile().deleteFile();
            logFile.deleteFile();
        }

        /** The record a load that crashed in that step leaves behind. */
        void leaveRecordOf (const juce::String& step)
        {
            // This logger goes out of scope without endLoad, which is what a crash amounts to
            // here: the file stays and still names the last step logged.
            ProjectLoadLogger crashed;
            crashed.beginLoad();
            crashed.logAction (step);
        }

        /** Starts a load as a project does: the question about the step an earlier load died in
            (when the load reaches that step) is answered before the load goes on. */
        void beginLoad (std::function<bool (const juce::String&)> willReach = [] (const juce::String&) { return true; })
        {
            logger.beginLoad();
            bool answered = false;
            // The callback must come even when there is nothing to ask, or the wait below would
            // run its full 20 seconds and fail. Messages are delivered meanwhile because the
            // answer to a box arrives through them.
            logger.askAboutLastAction (willReach, [&answered] { answered = true; });
            EXPECT_TRUE (velmora::test::dispatchMessagesUntil ([&answered] { return answered; }, 20000));
        }

        juce::String recordedStep() const
        {
            // parseXML gives null for a missing file as well as for text that is not XML, so both
            // read as "<no file>". A root without the attribute gives an empty string instead.
            auto xml = juce::parseXML (logFile);
            return xml != nullptr ? xml->getStringAttribute ("lastAction") : juce::String ("<no file>");
        }

        std::unique_ptr<SettingsFile> settingsFile;
        juce::File logFile = ProjectLoadLogger::getLogFile();
        ProjectLoadLogger logger;
    };
}

TEST_F (ProjectLoadLog, TheFileExistsOnlyDuringALoadAndNamesTheStepInProgress)
{
    logger.logAction ("Cuelists");
    EXPECT_FALSE (logFile.exists()) << "outside a load nothing is written";

    beginLoad();
    logger.logAction ("Audio & Midi settings");
    EXPECT_EQ (recordedStep(), "Audio & Midi settings");

    logger.logAction ("plugin Reverb");
    auto xml = juce::parseXML (logFile);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "root");
    // One attribute after two logged steps: the second replaced the first, as the record names the
    // step in progress and is no list of those done.
    EXPECT_EQ (xml->getNumAttributes(), 1);
    EXPECT_EQ (recordedStep(), "plugin Reverb");

    logger.endLoad();
    EXPECT_FALSE (logFile.exists());

    logger.logAction ("Controllers");
    EXPECT_FALSE (logFile.exists()) << "after the load nothing is written";
}

TEST_F (ProjectLoadLog, AStepThatCrashedIsOfferedOnceAndYesSkipsEveryStepOfThatName)
{
    leaveRecordOf ("plugin X");

    AlertAnswerer answer ({ "Yes" });
    beginLoad();
    EXPECT_EQ (logger.getLastAction(), "plugin X");

    EXPECT_FALSE (logger.shouldSkip ("plugin Y"));
    // Logging the step first, as a load does on reaching it, must not wipe out the "Yes" given for
    // it.
    logger.logAction ("plugin X");
    EXPECT_TRUE (logger.shouldSkip ("plugin X"));
    EXPECT_TRUE (logger.shouldSkip ("plugin X")) << "the second plug-in of that name";
    EXPECT_EQ (answer.titles, juce::StringArray ({ "Potential problem?" }));
    logger.endLoad();

    beginLoad();
    EXPECT_TRUE (logger.getLastAction().isEmpty()) << "a finished load leaves no record";
    EXPECT_FALSE (logger.shouldSkip ("plugin X"));
    logger.endLoad();
}

TEST_F (ProjectLoadLog, AStepThatThisLoadNeverReachesIsNotAskedAboutAndStaysRecordedUntilTheLoadEnds)
{
    leaveRecordOf ("plugin X");

    AlertAnswerer answer ({ "Yes" });
    beginLoad ([] (const juce::String& step) { return step != "plugin X"; });
    EXPECT_TRUE (answer.titlesAfterNextLook().isEmpty());
    EXPECT_FALSE (logger.shouldSkip ("plugin X")) << "nobody chose to skip it";
    logger.endLoad();
}

TEST_F (ProjectLoadLog, NoLoadsTheStepAgainAndACrashThereRecordsItAgain)
{
    leaveRecordOf ("Audio & Midi settings");

    {
        AlertAnswerer answer ({ "No" });
        beginLoad();
        logger.logAction ("Audio & Midi settings");
        EXPECT_FALSE (logger.shouldSkip ("Audio & Midi settings"));
        EXPECT_EQ (answer.titles.size(), 1);
    }

    // The load has not been ended, so the file is in the state that a crash in this step would
    // leave.
    EXPECT_EQ (recordedStep(), "Audio & Midi settings");
}

TEST_F (ProjectLoadLog, TheSilentSettingAloneSkipsWithoutAsking)
{
    // A load started without questions (a mirrored project's) still asks unless the setting says not to:
    // the backup sets it before such a load.
    struct Case { bool silentSetting; bool skipped; juce::StringArray asked; };

    for (const auto& c : { Case { true, true, {} }, Case { false, false, { "Potential problem?" } } })
    {
        leaveRecordOf ("plugin X");
        appSettings->setValue (SettingsKeys::silentProjectLoad, c.silentSetting);

        // The answer is "No" in both rounds, so a skip can only come from the setting: with it on,
        // the step is skipped and no box comes; with it off, the box comes and the step is loaded.
        AlertAnswerer answer ({ "No" });
        beginLoad();
        EXPECT_EQ (logger.shouldSkip ("plugin X"), c.skipped) << "setting " << (int) c.silentSetting;
        EXPECT_EQ (answer.titlesAfterNextLook(), c.asked) << "setting " << (int) c.silentSetting;
        logger.endLoad();
    }
}

// None names a step. Only a malformed record is set aside as damaged; an empty one is read as none.
TEST_F (ProjectLoadLog, AnUnreadableRecordAsksNothing)
{
    struct Case { const char* content; bool setAside; };

    for (const auto& c : { Case { "", false }, Case { "  \r\n", false }, Case { "not xml at all", true },
                           Case { "<root/>", false }, Case { "<other lastAction=\"\"/>", false } })
    {
        ASSERT_TRUE (logFile.replaceWithText (c.content));
        AlertAnswerer answer ({ "No" });
        beginLoad();
        EXPECT_TRUE (logger.getLastAction().isEmpty()) << c.content;
        EXPECT_FALSE (logger.shouldSkip ({})) << c.content;
        EXPECT_EQ (answer.titlesAfterNextLook(), juce::StringArray()) << c.content;
        logger.endLoad();

        const auto copies = logFile.getParentDirectory().findChildFiles (juce::File::findFiles, false, "ProjectLoad.xml.damaged-*");
        EXPECT_EQ (copies.size(), c.setAside ? 1 : 0) << c.content;

        // The copy goes before the next round: left in place, the one made for "not xml at all"
        // would be counted again in the two cases after it, which expect 0.
        for (auto& copy : copies)
            copy.deleteFile();
    }
}

TEST_F (ProjectLoadLog, MissingPluginsLastUntilTheNextLoadAndGoWhenReplaced)
{
    beginLoad();
    ProjectLoadLogger::MissingPluginInfo reverb;
    reverb.pluginUid = 200000;
    reverb.description.name = "Reverb";
    auto delay = reverb;
    delay.pluginUid = 200001;
    logger.addMissingPlugin (reverb);
    logger.addMissingPlugin (delay);
    // Entries are told apart by uid, not by the name, which both share. 200000 is added twice, yet
    // one removal must leave just 200001, so a repeated entry cannot outlive its replacement.
    logger.addMissingPlugin (reverb);
    logger.endLoad();

    EXPECT_TRUE (logger.hasMissingPlugins());
    logger.removeMissingPlugin (200000);
    ASSERT_EQ (logger.getMissingPlugins().size(), 1);
    EXPECT_EQ (logger.getMissingPlugins()[0].pluginUid, 200001u);

    beginLoad();
    EXPECT_FALSE (logger.hasMissingPlugins());
    logger.endLoad();
}
