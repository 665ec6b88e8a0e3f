#include "ProjectFixture.h"
#include "AlertAnswerer.h"

#include "app/ProjectFolderLock.h"
#include "app/SettingsKeys.h"
#include "cues/CueListManager.h"

#include <optional>

using velmora::test::ProjectFixture;

namespace
{
    struct AutoSaveBackups  : public ProjectFixture
    {
        juce::Array<AutoSave::Number> backupNumbers (const juce::File& file) { return AutoSave::findBackupNumbers (file); }

        void setCount (int count)
        {
            appSettings->setValue (SettingsKeys::autoSaveCount, count);
            projects().getAutoSave().setEnabled (true);
            projects().getAutoSave().setEnabled (false);
        }

        void touch (const juce::File& f, juce::int64 msFromNow)
        {
            f.setLastModificationTime (juce::Time (juce::Time::currentTimeMillis() + msFromNow));
        }
    };
}

TEST_F (AutoSaveBackups, NamesFollowTheProjectBesideItInAutoBackup)
{
    EXPECT_EQ (AutoSave::getBackupFile (juce::File ("/Shows/Tour.rack2"), 2).getFullPathName(), "/Shows/AutoBackup/Tour_Backup_2.rack2");
    EXPECT_EQ (AutoSave::getBackupFile (juce::File ("/Shows/Tour.rack2"), -1).getFileName(), "Tour_Backup_-1.rack2");
}

TEST_F (AutoSaveBackups, TicksKeepTheSetCountOfCompleteBackups)
{
    setCount (3);
    const auto file = save ("Tour");
    auto& backups = projects().getAutoSave();

    for (int i = 0; i < 5; ++i)
        backups.timerCallback();

    EXPECT_EQ (backupNumbers (file), juce::Array<AutoSave::Number> ({ 3, 4, 5 }));
    EXPECT_EQ (backups.getCounter(), 6);

    const auto backup = readTree (AutoSave::getBackupFile (file, 5));
    EXPECT_TRUE (backup.hasType ("VelmoraProjectFile"));
    EXPECT_FALSE ((bool) backup["isTemplate"]);

    // Each backup carries its own number as the counter it was written with.
    for (AutoSave::Number n : { 3, 4, 5 })
        EXPECT_EQ ((AutoSave::Number) readTree (AutoSave::getBackupFile (file, n)).getChildWithName ("projectSettings")["AutoSaveCounter"], n);
    EXPECT_EQ (project().file, file) << "a backup never becomes the project's file";
    EXPECT_EQ (projects().getRecentProjectFile (0), file);
}

// The count is used as set: a new backup deletes the one that many numbers below it, so 0 deletes the
// backup just written and less than 0 deletes none; with either, no backup is offered at an open.
TEST_F (AutoSaveBackups, ACountOfZeroOrLessIsUsedAsSet)
{
    struct Case { int count; juce::Array<AutoSave::Number> kept; };

    for (const auto& c : { Case { 0, {} }, Case { -2, { 1, 2, 3 } } })
    {
        SCOPED_TRACE (c.count);
        folder.getChildFile ("AutoBackup").deleteRecursively();
        projects().getAutoSave().setCounter (1);
        setCount (c.count);
        const auto file = save ("Tour");
        touch (file, -60000);
        EXPECT_EQ (projects().getAutoSave().getCount(), c.count);

        for (int i = 0; i < 3; ++i)
            projects().getAutoSave().timerCallback();

        EXPECT_EQ (backupNumbers (file), c.kept);

        ASSERT_TRUE (AutoSave::getBackupFile (file, 9).create());
        EXPECT_EQ (projects().getAutoSave().findNewestBackup (file), file);

        velmora::test::AlertAnswerer answer ({ "Yes" });
        ASSERT_TRUE (openProject (file, false));
        EXPECT_EQ (answer.titlesAfterNextLook(), juce::StringArray()) << "a backup was offered";
    }
}

// Only the backup that many numbers below the new one goes; older ones left by another count stay.
TEST_F (AutoSaveBackups, ANewBackupDeletesOnlyTheOneCountNumbersBelowIt)
{
    setCount (1);
    const auto file = save ("Tour");

    for (int n : { 1, 2, 3 })
        ASSERT_TRUE (AutoSave::getBackupFile (file, n).create());

    projects().getAutoSave().setCounter (4);
    projects().getAutoSave().timerCallback();
    EXPECT_EQ (backupNumbers (file), juce::Array<AutoSave::Number> ({ 1, 2, 4 }));

    projects().getAutoSave().timerCallback();
    EXPECT_EQ (backupNumbers (file), juce::Array<AutoSave::Number> ({ 1, 2, 5 }));
}

TEST_F (AutoSaveBackups, ACounterFromAnOlderProjectFileContinuesAfterTheNewestBackup)
{
    setCount (3);
    const auto file = save ("Tour");
    auto& backups = projects().getAutoSave();

    file.setLastModificationTime (juce::Time (juce::Time::currentTimeMillis() - 60000));
    backups.setCounter (1);
    backups.timerCallback();
    backups.timerCallback();
    const auto newest = AutoSave::getBackupFile (file, 2);
    ASSERT_TRUE (newest.replaceWithText ("the work of a crashed session"));

    // Reopening the file restores the counter it was saved with.
    {
        velmora::test::AlertAnswerer answer ({ "No" });
        ASSERT_TRUE (openProject (file, false));
        EXPECT_EQ (answer.titles, juce::StringArray ({ "Load From Backup?" })) << answer.titles.joinIntoString ("|");
    }

    EXPECT_EQ (backups.getCounter(), 1);

    backups.timerCallback();
    EXPECT_EQ (newest.loadFileAsString(), "the work of a crashed session");
    EXPECT_EQ (backupNumbers (file), juce::Array<AutoSave::Number> ({ 1, 2, 3 }));
}

// A 32-bit counter wrapped after 2147483647: the backup "Tour_Backup_-2147483648" sorted below every
// older one and was deleted at once, and the stale ones stayed "newest".
TEST_F (AutoSaveBackups, NumbersPastTheLargest32BitNumberKeepTheirOrderThroughTheProjectFile)
{
    setCount (3);
    auto& backups = projects().getAutoSave();
    backups.setCounter (2147483647);
    const auto file = save ("Tour");
    touch (file, -60000);

    backups.setCounter (1);
    ASSERT_TRUE (openProject (file, false));
    ASSERT_EQ (backups.getCounter(), 2147483647) << "restored from the file";

    for (int i = 0; i < 4; ++i)
        backups.timerCallback();

    const AutoSave::Number first = 2147483648;
    EXPECT_EQ (backupNumbers (file), juce::Array<AutoSave::Number> ({ first, first + 1, first + 2 }));
    EXPECT_EQ (projects().getAutoSave().findNewestBackup (file), AutoSave::getBackupFile (file, first + 2));
    EXPECT_EQ (AutoSave::getBackupFile (file, first + 2).getFileName(), "Tour_Backup_2147483650.rack2");

    // Saved and opened again, the project goes on from where it was.
    ASSERT_TRUE (saveProject());
    EXPECT_EQ ((AutoSave::Number) readTree (file).getChildWithName ("projectSettings")["AutoSaveCounter"], first + 3);
    touch (file, 60000);
    backups.setCounter (1);
    ASSERT_TRUE (openProject (file, false));
    EXPECT_EQ (backups.getCounter(), first + 3);
}

// At the largest number each tick replaces the newest backup: nothing wraps, and the newest stays.
TEST_F (AutoSaveBackups, AtTheLargestNumberTheNewestBackupIsReplacedAndKept)
{
    setCount (2);
    const auto file = save ("Tour");
    auto& backups = projects().getAutoSave();
    backups.setCounter (AutoSave::maxBackupNumber - 1);

    for (int i = 0; i < 3; ++i)
        backups.timerCallback();

    EXPECT_EQ (backupNumbers (file), juce::Array<AutoSave::Number> ({ AutoSave::maxBackupNumber - 1, AutoSave::maxBackupNumber }));
    EXPECT_EQ (backups.getCounter(), AutoSave::maxBackupNumber);

    // A name with more digits than a backup number has is no backup (its number would overflow).
    ASSERT_TRUE (folder.getChildFile ("AutoBackup/Tour_Backup_99999999999999999999.rack2").create());
    ASSERT_TRUE (folder.getChildFile ("AutoBackup/Tour_Backup_9223372036854775807.rack2").create());
    EXPECT_EQ (backupNumbers (file).getLast(), AutoSave::maxBackupNumber);
}

TEST_F (AutoSaveBackups, AStoredCounterOfAnyKindReadsWithinTheNumbersABackupCanCarry)
{
    auto& backups = projects().getAutoSave();
    const auto max = AutoSave::maxBackupNumber;

    struct Case { juce::var stored; AutoSave::Number counter; };
    const Case cases[] = {
        { 5, 5 },                          { juce::int64 (5000000000000), 5000000000000 },
        { -2147483647, 1 },                { 0, 1 },
        { std::numeric_limits<juce::int64>::max(), max },
        { 12.7, 12 },                      { 1.0e30, max },      { -1.0e30, 1 },
        { std::numeric_limits<double>::quiet_NaN(), 1 },     { std::numeric_limits<double>::infinity(), 1 },
        { "42", 42 },                      { "99999999999999999999999", 1 },    { "abc", 1 },
        { juce::var(), 1 },
    };

    for (auto& c : cases)
    {
        backups.setCounter (77);
        backups.setStoredCounter (c.stored);
        EXPECT_EQ (backups.getCounter(), c.counter) << c.stored.toString();
    }

    // What older files hold, a 32-bit number, is written while it fits.
    backups.setCounter (2147483647);
    EXPECT_TRUE (backups.getStoredCounter().isInt());
    backups.setCounter (2147483648);
    EXPECT_TRUE (backups.getStoredCounter().isInt64());
}

// A quit by a signal keeps the edits of a project that was never saved in the per-user folder; the next
// start loads them, without a file, as changed work, and the copy goes once answered.
TEST_F (AutoSaveBackups, AnUntitledProjectsRecoveryCopyIsOfferedLoadedWithoutAFileAndRemoved)
{
    const auto copy = AutoSave::getUntitledRecoveryFile();
    auto& backups = projects().getAutoSave();
    copy.deleteFile();

    EXPECT_FALSE (backups.writeRecoveryCopy()) << "nothing to keep";
    EXPECT_FALSE (copy.exists());

    project().description = "Set list";
    ASSERT_TRUE (backups.writeRecoveryCopy());
    EXPECT_EQ (readTree (copy)["description"].toString(), "Set list");

    project().description = {};
    ASSERT_TRUE (closeProject (false));
    ASSERT_EQ (project().description, "");

    // Work opened before the answer (a start's own project, with "silentProjectLoad") is asked to be
    // saved before the copy replaces it.
    dispatchMessages();
    dataModule->getCueListManager().addCueList();
    dispatchMessages();
    ASSERT_TRUE (projects().hasUnsavedChanges());
    {
        velmora::test::AlertAnswerer answer ({ "Yes", "No" });
        EXPECT_TRUE (awaitCompletion ([this] (auto done) { projects().offerUntitledRecoveryCopy (done); }));
        EXPECT_EQ (answer.titles, juce::StringArray ({ "Load From Backup?", "Save Project?" }));
    }

    EXPECT_EQ (project().description, "Set list");
    EXPECT_EQ (project().file, juce::File()) << "a save asks for a file";
    EXPECT_TRUE (projects().hasUnsavedChanges());
    EXPECT_EQ (projects().getRecentProjectFile (0), juce::File());
    EXPECT_FALSE (copy.exists());

    // Without a copy nothing is asked; a copy that does not read is told and removed.
    EXPECT_FALSE (awaitCompletion ([this] (auto done) { projects().offerUntitledRecoveryCopy (done); }));
    ASSERT_TRUE (copy.replaceWithText ("not a project"));
    {
        velmora::test::AlertAnswerer answer ({ "Yes" });
        EXPECT_FALSE (awaitCompletion ([this] (auto done) { projects().offerUntitledRecoveryCopy (done); }));
        EXPECT_EQ (answer.titles, juce::StringArray ({ "Load From Backup?" }));
    }

    EXPECT_EQ (velmora::test::closeMessageBoxes(), juce::StringArray ({ "Can't load project" }));
    EXPECT_FALSE (copy.exists());
    EXPECT_EQ (project().description, "Set list");
}

TEST_F (AutoSaveBackups, AProjectNeverSavedGetsNoBackup)
{
    projects().getAutoSave().timerCallback();
    EXPECT_FALSE (folder.getChildFile ("AutoBackup").exists());
}

TEST_F (AutoSaveBackups, PausedTicksWriteNothing)
{
    const auto file = save ("Tour");
    projects().getAutoSave().setPaused (true);
    projects().getAutoSave().timerCallback();
    EXPECT_TRUE (backupNumbers (file).isEmpty());
}

TEST_F (AutoSaveBackups, AFailedBackupKeepsTheOlderOnesAndIsReported)
{
    setCount (1);
    const auto file = save ("Tour");
    projects().getAutoSave().timerCallback();
    ASSERT_EQ (backupNumbers (file), juce::Array<AutoSave::Number> ({ 1 }));

    // A folder that is not empty in the way of the next backup's file makes its write fail.
    ASSERT_TRUE (AutoSave::getBackupFile (file, 2).getChildFile ("keep").create());
    projects().getAutoSave().timerCallback();

    EXPECT_TRUE (AutoSave::getBackupFile (file, 1).existsAsFile());
    EXPECT_EQ (velmora::test::closeMessageBoxes(), juce::StringArray ({ "Backup failed" }));
    EXPECT_EQ (projects().getAutoSave().getCounter(), 3) << "the counter moves on past a failed backup";
}

TEST_F (AutoSaveBackups, TheNewestBackupNewerThanTheProjectIsFound)
{
    const auto file = save ("Tour");
    touch (file, -60000);

    for (int n : { 1, 2, 3 })
        ASSERT_TRUE (AutoSave::getBackupFile (file, n).create());

    touch (AutoSave::getBackupFile (file, 1), -120000);
    touch (AutoSave::getBackupFile (file, 3), -120000);
    EXPECT_EQ (projects().getAutoSave().findNewestBackup (file), AutoSave::getBackupFile (file, 2)) << "3 is older than the project";

    touch (AutoSave::getBackupFile (file, 2), -120000);
    EXPECT_EQ (projects().getAutoSave().findNewestBackup (file), file);

    // Files that only look like backups are not backups.
    ASSERT_TRUE (folder.getChildFile ("AutoBackup/Tour_Backup_9x.rack2").create());
    ASSERT_TRUE (folder.getChildFile ("AutoBackup/Tourist_Backup_9.rack2").create());
    EXPECT_EQ (backupNumbers (file), juce::Array<AutoSave::Number> ({ 1, 2, 3 }));
}

TEST_F (AutoSaveBackups, EnablingRunsTheTimerAtTheSetIntervalInMinutes)
{
    auto& backups = projects().getAutoSave();
    EXPECT_FALSE (backups.isTimerRunning()) << "off by default";

    // Stored texts, as the settings file holds them (nullptr: not set), read for their leading whole
    // number. At least a minute, so that no value can write a backup every few milliseconds, and at
    // most what the timer's milliseconds hold, however many digits; only a missing key is the default.
    struct Case { const char* stored; int minutes; };
    const Case cases[] = {
        { nullptr, 3 },   { "5", 5 },       { "3.0", 3 },     { "2.7", 2 },     { " 7 ", 7 },
        { "5 minutes", 5 }, { "1e3", 1 },   { "12abc", 12 }, { "+5", 5 },
        { "0", 1 },       { "0.5", 1 },     { "-5", 1 },      { "-2147483648", 1 },
        { "1440", 1440 }, { "1441", 1441 }, { "10080", 10080 }, { "35791", 35791 },
        { "35792", 35791 }, { "2147483647", 35791 }, { "2147483648", 35791 }, { "99999999999999999999", 35791 },
        { "-99999999999999999999", 1 },
        { "", 1 },        { "abc", 1 },     { "--5", 1 },     { ".5", 1 },
    };

    for (auto& c : cases)
    {
        if (c.stored == nullptr)
            appSettings->removeValue (SettingsKeys::autoSaveInterval);
        else
            appSettings->setValue (SettingsKeys::autoSaveInterval, juce::String (c.stored));

        EXPECT_EQ (AutoSave::getIntervalMinutes(), c.minutes) << c.stored;

        backups.setEnabled (true);
        EXPECT_TRUE (backups.isTimerRunning()) << c.stored;
        EXPECT_EQ (backups.getTimerInterval(), c.minutes * 60000) << c.stored;

        backups.setEnabled (false);
        EXPECT_FALSE (backups.isTimerRunning()) << c.stored;
    }
}

// While another instance saves into the backup folder (it holds the folder's lock), a tick removes only
// the temporary files too old to be that save's; in the project folder, where nobody saves, all of them.
TEST_F (AutoSaveBackups, ATickRemovesTheTemporaryFilesOfInterruptedWrites)
{
    const auto file = save ("Gig");
    const auto backups = AutoSave::getBackupFolder (file);
    ASSERT_TRUE (backups.createDirectory());

    struct Case { juce::File file; bool stale; bool removed; };
    const Case cases[] = {
        { backups.getChildFile (".Gig_Backup_4_temp1a2b3c4d.rack2"), true,  true },
        { folder.getChildFile (".Gig_temp0badf00d.rack2"),           true,  true },
        { folder.getChildFile (".Gig_tempfeed.rack2"),               false, true },
        { backups.getChildFile (".Gig_Backup_5_temp77.rack2"),       false, false },   // the save in progress
        { backups.getChildFile (".Gig2_Backup_1_temp1a2b.rack2"),    true,  false },   // another project's
        { folder.getChildFile (".Gig2_temp1a2b.rack2"),              true,  false },
        { backups.getChildFile (".Gig_Backup_x_temp1a2b.rack2"),     true,  false },
        { backups.getChildFile (".Gig_Backup_4_tempxyz.rack2"),      true,  false },
        { backups.getChildFile (".Gig_Backup_4_temp1a2b.txt"),       true,  false },
        { backups.getChildFile ("Gig_Backup_4_temp1a2b.rack2"),      true,  false },   // not hidden: not ours
    };

    for (auto& c : cases)
    {
        ASSERT_TRUE (c.file.replaceWithText ("partial"));

        if (c.stale)
            touch (c.file, -60 * 60000);
    }

    {
        const ProjectFolderLock otherInstanceSaving (backups, ProjectFolderLock::shared);
        ASSERT_TRUE (otherInstanceSaving.isHeld());
        projects().getAutoSave().timerCallback();
    }

    for (auto& c : cases)
        EXPECT_EQ (c.file.exists(), ! c.removed) << c.file.getFileName();

    EXPECT_EQ (backupNumbers (file), juce::Array<AutoSave::Number> ({ 1 })) << "the tick wrote its backup as ever";
}

// Opening a project removes what a killed save of it left, however fresh, unless another instance is
// saving into that folder right then.
TEST_F (AutoSaveBackups, OpeningAProjectRemovesTheTemporaryFilesOfAKilledSave)
{
    const auto file = save ("Gig");
    const auto backups = AutoSave::getBackupFolder (file);
    ASSERT_TRUE (backups.createDirectory());

    const juce::File left[] = { folder.getChildFile (".Gig_temp0badf00d.rack2"), backups.getChildFile (".Gig_Backup_2_temp1a2b.rack2") };
    const auto otherProjects = folder.getChildFile (".Gig2_temp1a2b.rack2");

    for (const auto& savingElsewhere : { true, false })
    {
        for (const auto& f : left)
            ASSERT_TRUE (f.replaceWithText ("partial"));

        ASSERT_TRUE (otherProjects.replaceWithText ("partial"));

        {
            std::optional<ProjectFolderLock> otherInstance;

            if (savingElsewhere)
                otherInstance.emplace (folder, ProjectFolderLock::shared);

            ASSERT_TRUE (openProject (file, false));
        }

        EXPECT_EQ (left[0].exists(), savingElsewhere);
        EXPECT_FALSE (left[1].exists()) << "nobody saves into the backup folder";
        EXPECT_TRUE (otherProjects.exists());
        EXPECT_EQ (project().file, file);
    }
}

TEST_F (AutoSaveBackups, PausingStopsTheTimerAndResumingStartsANewCountdownWithTheSettingsReadAgain)
{
    auto& backups = projects().getAutoSave();
    appSettings->setValue (SettingsKeys::autoSaveInterval, 3);
    appSettings->setValue (SettingsKeys::autoSaveCount, 3);
    backups.setEnabled (true);

    backups.setPaused (true);
    EXPECT_FALSE (backups.isTimerRunning());

    appSettings->setValue (SettingsKeys::autoSaveInterval, 7);
    appSettings->setValue (SettingsKeys::autoSaveCount, 5);
    backups.setPaused (false);
    EXPECT_TRUE (backups.isTimerRunning());
    EXPECT_EQ (backups.getTimerInterval(), 7 * 60000);
    EXPECT_EQ (backups.getCount(), 5);

    // Off, pausing only sets the flag and resuming clears it without starting the timer.
    backups.setEnabled (false);
    backups.setPaused (true);
    EXPECT_TRUE (backups.isPaused());
    backups.setPaused (false);
    EXPECT_FALSE (backups.isPaused());
    EXPECT_FALSE (backups.isTimerRunning());
}
