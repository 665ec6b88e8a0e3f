#include "ProjectFixture.h"
#include "AlertAnswerer.h"

#include "app/SettingsKeys.h"
#include "controllers/ControllerManager.h"
#include "cues/CueListManager.h"
#include "engine/AudioCore.h"

using velmora::test::AlertAnswerer;
using velmora::test::closeMessageBoxes;
using velmora::test::dispatchMessages;
using velmora::test::ProjectFixture;

namespace
{
    struct ProjectManaging  : public ProjectFixture
    {
        struct FileEvents  : public ProjectFileListener
        {
            void projectLoaded (Project*) override   { events.add ("loaded"); }
            void projectClosed() override            { events.add ("closed"); }
            void projectFileChanged() override       { events.add ("file"); }
            juce::StringArray events;
        };

        double tempo()  { return dataModule->getAudioCore().getGraphProcessor().tempoBpm.load(); }
        void setTempo (double bpm)  { dataModule->getAudioCore().getGraphProcessor().setTempo (bpm); dispatchMessages(); }
    };
}

TEST_F (ProjectManaging, OpeningAProjectLoadsItAndRecordsItAsRecent)
{
    setTempo (140.0);
    const auto file = save ("Gig");
    setTempo (90.0);

    FileEvents listener;
    projects().addProjectFileListener (&listener);
    ASSERT_TRUE (projects().openProject (file, false));
    projects().removeProjectFileListener (&listener);

    EXPECT_EQ (tempo(), 140.0);
    EXPECT_EQ (project().file, file);
    EXPECT_EQ (projects().getRecentProjectFile (0), file);
    EXPECT_EQ (listener.events, juce::StringArray ({ "closed", "loaded" }));
    EXPECT_FALSE (ProjectLoadLogger::getLogFile().exists());
    EXPECT_FALSE (appSettings->getBoolValue ("PROJECTLOADING", true));
}

TEST_F (ProjectManaging, AFileThatIsNotAProjectIsRefusedAndTheOpenProjectStays)
{
    setTempo (140.0);
    const auto file = save ("Gig");
    dataModule->getCueListManager().addCueList();

    struct Case { const char* name; std::function<void (const juce::File&)> make; };
    const Case cases[] = {
        { "xml.rack2",     [] (const juce::File& f) { f.replaceWithText ("<VelmoraProjectFile/>"); } },
        { "other.rack2",   [] (const juce::File& f) { juce::FileOutputStream out (f); juce::ValueTree ("Other").writeToStream (out); } },
        { "empty.rack2",   [] (const juce::File& f) { f.create(); } },
        { "missing.rack2", [] (const juce::File&) {} },
    };

    for (auto& c : cases)
    {
        const auto bad = folder.getChildFile (c.name);
        c.make (bad);

        EXPECT_FALSE (projects().openProject (bad, true)) << c.name;
        EXPECT_EQ (closeMessageBoxes(), juce::StringArray ({ "Can't load project" })) << c.name;
        EXPECT_EQ (project().file, file) << c.name;
        EXPECT_EQ (tempo(), 140.0);
        EXPECT_EQ (dataModule->getCueListManager().getNumCueLists(), 1);
        EXPECT_EQ (projects().getRecentProjectFile (0), file);
    }

    appSettings->setValue (SettingsKeys::silentProjectLoad, true);
    EXPECT_FALSE (projects().openProject (folder.getChildFile ("missing.rack2"), true));
    EXPECT_TRUE (closeMessageBoxes().isEmpty()) << "silent loading shows no box";
}

TEST_F (ProjectManaging, AFailedSaveKeepsTheOldFileTellsTheUserAndRecordsNothing)
{
    const auto file = save ("Gig");
    dataModule->getCueListManager().addCueList();
    dispatchMessages();
    ASSERT_TRUE (project().changed);

    // A file where the folder should be: the temporary file beside the target cannot be made.
    const auto blocked = folder.getChildFile ("NotAFolder");
    ASSERT_TRUE (blocked.create());
    EXPECT_FALSE (projects().writeProjectFile (blocked.getChildFile ("Other.rack2"), true, false, true));
    EXPECT_EQ (project().file, file);
    EXPECT_TRUE (project().changed);
    EXPECT_EQ (projects().getRecentProjectFile (0), file);

    // The same through "Save project", onto the project's own file made unwritable by a folder in the
    // way of the rename.
    ASSERT_TRUE (file.deleteFile());
    ASSERT_TRUE (file.createDirectory());
    ASSERT_TRUE (file.getChildFile ("keep").create());
    project().file = file;
    EXPECT_FALSE (projects().writeProjectFile (file, true, false, true));
    EXPECT_TRUE (file.getChildFile ("keep").exists());
    EXPECT_TRUE (project().changed);
    EXPECT_EQ (folder.findChildFiles (juce::File::findFilesAndDirectories, false, ".*").size(), 0) << "no temporary file is left";
    EXPECT_EQ (closeMessageBoxes().size(), 0) << "the writer reports by its result; saveProject tells the user";
}

TEST_F (ProjectManaging, ASuccessfulSaveReplacesTheFileAndClearsTheChangedFlag)
{
    const auto file = save ("Gig");
    dataModule->getCueListManager().addCueList();
    dispatchMessages();
    ASSERT_TRUE (project().changed);

    FileEvents listener;
    projects().addProjectFileListener (&listener);
    EXPECT_TRUE (projects().saveProject());
    projects().removeProjectFileListener (&listener);

    EXPECT_FALSE (project().changed);
    EXPECT_EQ (listener.events, juce::StringArray ({ "file" }));
    EXPECT_EQ (readTree (file).getChildWithName ("CueLists").getNumChildren(), 2) << "one list and the destinations";
}

TEST_F (ProjectManaging, EveryUserEditMarksTheProjectChangedButALoadDoesNot)
{
    const auto file = save ("Gig");

    struct Edit { const char* what; std::function<void()> edit; };
    const Edit edits[] = {
        { "tempo",         [this] { dataModule->getAudioCore().getGraphProcessor().setTempo (99.0); } },
        { "cue list",      [this] { dataModule->getCueListManager().addCueList(); } },
        { "controller map", [this] { auto& c = dataModule->getControllerManager(); c.setActiveMap (c.addMap()); } },
        { "snapshot",      [this] { juce::String n ("A"); dataModule->getGlobalSnapshotList()->addNewSnapshot (n); } },
        { "routing",       [this] { dataModule->getAudioCore().getRouter().addConnection (1, 2, 0, 0, true); } },
    };

    for (auto& e : edits)
    {
        ASSERT_TRUE (projects().openProject (file, false));
        dispatchMessages();
        EXPECT_FALSE (project().changed) << "after loading, before " << e.what;

        e.edit();
        dispatchMessages();
        EXPECT_TRUE (project().changed) << e.what;
    }
}

TEST_F (ProjectManaging, ClosingWithChangesAsksAndCancelKeepsTheProject)
{
    const auto file = save ("Gig");
    dataModule->getCueListManager().addCueList();
    dispatchMessages();

    {
        AlertAnswerer answer ({ "Cancel" });
        EXPECT_FALSE (projects().closeProject (true));
        EXPECT_EQ (answer.titles, juce::StringArray ({ "Save Project?" }));
    }

    EXPECT_EQ (dataModule->getCueListManager().getNumCueLists(), 1);
    EXPECT_EQ (project().file, file);

    AlertAnswerer yes ({ "Yes" });
    EXPECT_TRUE (projects().closeProject (true));
    EXPECT_EQ (readTree (file).getChildWithName ("CueLists").getNumChildren(), 2) << "saved before closing";
    EXPECT_EQ (project().file, juce::File());
}

TEST_F (ProjectManaging, NoAtTheQuestionDropsTheBackupsOfTheDiscardedWork)
{
    const auto file = save ("Gig");
    file.setLastModificationTime (juce::Time (juce::Time::currentTimeMillis() - 60000));
    projects().getAutoSave().timerCallback();
    dataModule->getCueListManager().addCueList();
    dispatchMessages();

    AlertAnswerer answer ({ "No" });
    EXPECT_TRUE (projects().closeProject (true));
    EXPECT_TRUE (AutoSave::findBackupNumbers (file).isEmpty());
    EXPECT_TRUE (file.existsAsFile());
}

TEST_F (ProjectManaging, ANewerBackupIsLoadedButTheProjectKeepsItsOwnFile)
{
    setTempo (100.0);
    const auto file = save ("Gig");
    file.setLastModificationTime (juce::Time (juce::Time::currentTimeMillis() - 60000));

    setTempo (150.0);
    projects().getAutoSave().timerCallback();
    const auto backup = AutoSave::getBackupFile (file, 1);
    ASSERT_TRUE (backup.existsAsFile());

    AlertAnswerer answer ({ "Yes" });
    ASSERT_TRUE (projects().openProject (file, false));
    EXPECT_EQ (answer.titles, juce::StringArray ({ "Load From Backup?" }));

    EXPECT_EQ (tempo(), 150.0);
    EXPECT_EQ (project().file, file);
    EXPECT_TRUE (project().changed);
    EXPECT_EQ (projects().getRecentProjectFile (0), file);

    // The next backup is a new number beside the one loaded, never the loaded one overwritten.
    projects().getAutoSave().timerCallback();
    EXPECT_EQ (AutoSave::findBackupNumbers (file), juce::Array<int> ({ 1, 2 }));
}

TEST_F (ProjectManaging, SilentLoadingOpensTheFileWithoutOfferingTheBackup)
{
    setTempo (100.0);
    const auto file = save ("Gig");
    file.setLastModificationTime (juce::Time (juce::Time::currentTimeMillis() - 60000));
    setTempo (150.0);
    projects().getAutoSave().timerCallback();

    appSettings->setValue (SettingsKeys::silentProjectLoad, true);
    AlertAnswerer answer ({ "Yes" });
    ASSERT_TRUE (projects().openProject (file, false));
    dispatchMessages();
    EXPECT_TRUE (answer.titles.isEmpty());
    EXPECT_EQ (tempo(), 100.0);
}

TEST_F (ProjectManaging, RenamingMakesALegalNameAndNeverReplacesAnotherProject)
{
    const auto other = save ("Other");
    const auto otherBytes = other.loadFileAsString();
    const auto file = save ("Gig");

    struct Case { const char* typed; const char* expectedName; bool ok; };
    const Case cases[] = {
        { "Other",         "Gig.rack2",        false },   // exists: refused
        { "   ",           "Gig.rack2",        false },   // nothing usable
        { "../../etc/x",   "..etcx.rack2",     true },    // a name, never a path
        { "Tour: Night",   "Tour Night.rack2", true },
    };

    for (auto& c : cases)
    {
        EXPECT_EQ (projects().renameProjectTo (c.typed), c.ok) << c.typed;
        EXPECT_EQ (project().file.getFileName(), juce::String (c.expectedName).replace ("..etcx", juce::File::createLegalFileName ("../../etc/x"))) << c.typed;
        EXPECT_EQ (project().file.getParentDirectory(), folder) << c.typed;
        EXPECT_TRUE (project().file.existsAsFile()) << c.typed;
        closeMessageBoxes();
    }

    EXPECT_EQ (other.loadFileAsString(), otherBytes);
    EXPECT_EQ (projects().getRecentProjectFile (0), project().file);
    EXPECT_FALSE (file.exists());
}
