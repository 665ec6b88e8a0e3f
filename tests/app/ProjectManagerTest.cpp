/*
 * Drives the project manager through opening, saving, renaming, closing and backing up real files
 * in a temporary folder, with the boxes a user would see answered by helpers. Operations report
 * through a completion that may arrive only after messages have been delivered, so the tests
 * either await it or deliver messages themselves before they look at the result. The tempo, the
 * number of cue lists and the project's file serve as the visible state: from them a test can tell
 * which content is open and whether a refused or cancelled operation left it alone.
 */
#include "ProjectFixture.h"
#include "AlertAnswerer.h"
#include "FileChooserAnswerer.h"
#include "ForeignNames.h"
#include "TreeStreamBytes.h"

#include "app/ForeignNamePool.h"
#include "app/SettingsKeys.h"
#include "controllers/ControllerManager.h"
#include "cues/CueListManager.h"
#include "engine/AudioCore.h"

using velmora::test::AlertAnswerer;
using velmora::test::closeMessageBoxes;
using velmora::test::dispatchMessages;
using velmora::test::FileChooserAnswerer;
using velmora::test::ForeignNames;
using velmora::test::messageOf;
using velmora::test::ProjectFixture;
using velmora::test::TreeStreamBytes;

namespace
{
    struct ProjectManaging  : public ProjectFixture
    {
        // Keeps the callbacks as words in the order they came, so that one comparison checks their
        // order, their number and that no other came.
        struct FileEvents  : public ProjectFileListener
        {
            void projectLoaded (Project*) override   { events.add ("loaded"); }
            void projectClosed() override            { events.add ("closed"); }
            void projectFileChanged() override       { events.add ("file"); }
            juce::StringArray events;
        };

        // Serves as the mark of a project's content: files are saved at different tempos, and the
        // value read back tells which of them was loaded, or that none was.
        double tempo()  { return dataModule->getAudioCore().getGraphProcessor().tempoBpm.load(); }
        // Messages are delivered before this returns, so that whatever the edit sets off has
        // happened by the time a test looks at the changed flag or saves.
        void setTempo (double bpm)  { dataModule->getAudioCore().getGraphProcessor().setTempo (bpm); dispatchMessages(); }

        void addCueList()  { dataModule->getCueListManager().addCueList(); dispatchMessages(); }

        /** "Gig" saved at one tempo a minute ago, then a backup written at another tempo: the backup
            is newer than the file. */
        juce::File saveWithNewerBackup (double savedTempo, double backedUpTempo)
        {
            setTempo (savedTempo);
            const auto file = save ("Gig");
            // Set back 60,000 ms, one minute, so that the backup written next is clearly the newer
            // of the two even where file times are coarse.
            file.setLastModificationTime (juce::Time (juce::Time::currentTimeMillis() - 60000));

            setTempo (backedUpTempo);
            // Calling the timer's callback directly writes the backup now, without waiting for the
            // timer to run out.
            projects().getAutoSave().timerCallback();
            return file;
        }

        /** The text of the message box that is showing. */
        static juce::String shownMessage()
        {
            auto& desktop = juce::Desktop::getInstance();

            // The desktop lists its windows from back to front, so counting down finds the topmost
            // box first. Without a box the text is empty.
            for (int i = desktop.getNumComponents(); --i >= 0;)
                if (auto* box = dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i)))
                    return messageOf (*box);

            return {};
        }

        static juce::MemoryBlock bytesOf (const juce::File& file)
        {
            // A missing file comes back as an empty block, just like an empty file, so a
            // comparison with known bytes also fails when the file is gone.
            juce::MemoryBlock bytes;
            file.loadFileAsData (bytes);
            return bytes;
        }
    };

    // GTEST_SKIP returns from the function it stands in. As a macro it ends the test itself;
    // inside a helper function it would end only the helper, and the test would go on to a dialog
    // that nobody answers.
    #define SKIP_WITHOUT_OWN_FILE_CHOOSER \
        if (! FileChooserAnswerer::isAvailable()) \
            GTEST_SKIP() << "the desktop's own file dialog cannot be answered by the test";
}

TEST_F (ProjectManaging, OpeningAProjectLoadsItAndRecordsItAsRecent)
{
    setTempo (140.0);
    const auto file = save ("Gig");
    // The open project moves away from the saved tempo, so the 140 expected below can only have
    // come from the file.
    setTempo (90.0);

    FileEvents listener;
    projects().addProjectFileListener (&listener);
    ASSERT_TRUE (openProject (file, false));
    projects().removeProjectFileListener (&listener);

    EXPECT_EQ (tempo(), 140.0);
    EXPECT_EQ (project().file, file);
    EXPECT_EQ (projects().getRecentProjectFile (0), file);
    EXPECT_EQ (listener.events, juce::StringArray ({ "closed", "loaded" }));
    EXPECT_FALSE (ProjectLoadLogger::getLogFile().exists());
    // The default is true, so a key that was never written fails here as well: the load must have
    // stored the flag as false when it finished.
    EXPECT_FALSE (appSettings->getBoolValue ("PROJECTLOADING", true));
}

TEST_F (ProjectManaging, AFileThatIsNotAProjectIsRefusedAndTheOpenProjectStays)
{
    setTempo (140.0);
    const auto file = save ("Gig");
    // An edit that is in no file. It must survive the refusals below, which the count of one cue
    // list confirms after each of them.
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

        // Saving is to be asked about if needed, and there is an unsaved cue list, yet the only
        // box is the refusal. The file is therefore judged before the user is asked anything about
        // the open project, and before that project is touched.
        EXPECT_FALSE (openProject (bad, true)) << c.name;
        EXPECT_EQ (closeMessageBoxes(), juce::StringArray ({ "Can't load project" })) << c.name;
        EXPECT_EQ (project().file, file) << c.name;
        EXPECT_EQ (tempo(), 140.0);
        EXPECT_EQ (dataModule->getCueListManager().getNumCueLists(), 1);
        EXPECT_EQ (projects().getRecentProjectFile (0), file);
    }

    appSettings->setValue (SettingsKeys::silentProjectLoad, true);
    EXPECT_FALSE (openProject (folder.getChildFile ("missing.rack2"), true));
    EXPECT_TRUE (closeMessageBoxes().isEmpty()) << "silent loading shows no box";
}

// A damaged project is no valid project file: refused whole, in the words for any file that is none.
TEST_F (ProjectManaging, ADamagedFileIsRefusedAsNoValidProjectAndNothingOfItIsLoaded)
{
    setTempo (140.0);
    const auto file = save ("Gig");
    dataModule->getCueListManager().addCueList();
    dispatchMessages();
    const auto whole = bytesOf (file);

    struct Case { const char* name; juce::MemoryBlock bytes; };
    // The last two are built by hand in the framework's binary form: a type name, the number of
    // properties, then the number of children. "count" promises 1 << 30 = 1,073,741,824 children
    // and supplies one, so a reader must not trust the number enough to reserve or loop for it.
    // "cut" keeps two thirds of a good file, and "trailing" is a whole project with four bytes too
    // many.
    const Case cases[] = {
        { "cut.rack2",      juce::MemoryBlock (whole.getData(), whole.getSize() * 2 / 3) },
        { "trailing.rack2", [&whole] { auto b = whole; b.append ("junk", 4); return b; }() },
        { "deep.rack2",     TreeStreamBytes().text ("VelmoraProjectFile").number (0).number (1).nestedTrees (40443).getBytes() },
        { "count.rack2",    TreeStreamBytes().text ("VelmoraProjectFile").number (0).number (1 << 30).text ("T").number (0).getBytes() },
    };

    for (auto& c : cases)
    {
        const auto bad = folder.getChildFile (c.name);
        ASSERT_TRUE (bad.replaceWithData (c.bytes.getData(), c.bytes.getSize()));

        EXPECT_FALSE (openProject (bad, true)) << c.name;
        // The text has to be read while the box is still showing, as the next line closes it.
        const auto message = shownMessage();

        EXPECT_EQ (closeMessageBoxes(), juce::StringArray ({ "Can't load project" })) << c.name;
        EXPECT_EQ (message, "The file " + bad.getFileNameWithoutExtension() + " can not be loaded. Not a valid project file") << c.name;
        EXPECT_EQ (project().file, file) << c.name;
        EXPECT_EQ (tempo(), 140.0) << c.name;
        EXPECT_EQ (dataModule->getCueListManager().getNumCueLists(), 1) << c.name;
        EXPECT_EQ (projects().getRecentProjectFile (0), file) << c.name;
        EXPECT_EQ (bytesOf (bad), c.bytes) << "a read never changes the file";
    }

    appSettings->setValue (SettingsKeys::silentProjectLoad, true);
    EXPECT_FALSE (openProject (folder.getChildFile ("cut.rack2"), true));
    EXPECT_TRUE (closeMessageBoxes().isEmpty()) << "silent loading shows no box";
}

// The framework's string pool is one sorted array for the whole process: a project of 60,000 names
// starting "zz" and then one of 60,000 starting "aa" moved every name of the first for each name of
// the second, and held the program 10 to 20 s: the framework drops names no one holds only every 30 s.
// What a load left behind is now dropped before the next enters, whose names would otherwise cost more
// moves than the pool admits: each load is taken, and the pool never holds the names of two.
TEST_F (ProjectManaging, ProjectsOfManyNewNamesOneAfterAnotherEachLoadInAMoment)
{
    setTempo (140.0);
    const auto saved = save ("Gig");

    struct Case { const char* name; std::vector<std::string> names; };
    // The order matters. Sorted, the "aa" names belong before the "zz" names and the "ab" names
    // between the two, so the second and the third load would each push every "zz" name along if
    // those were still held.
    const Case cases[] = {
        { "zz.rack2", ForeignNames::numbered ("zz", 60000) },
        { "aa.rack2", ForeignNames::numbered ("aa", 60000) },
        { "ab.rack2", ForeignNames::numbered ("ab", 60000) },
    };

    for (const auto& c : cases)
    {
        const auto bytes = ForeignNames::project (c.names);
        const auto file = folder.getChildFile (c.name);
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));

        // As between two opens by a user: what the last load left to do is done.
        dispatchMessages();
        EXPECT_TRUE (openProject (file, false)) << c.name << ": " << closeMessageBoxes().joinIntoString (", ");
        EXPECT_EQ (project().file, file) << c.name;
        // The limit for a round is 60,000 + 1,000 = 61,000 names. Two loads held together would
        // come to 120,000, so the margin covers the program's own names but never a second
        // project.
        EXPECT_LE (ForeignNamePool::getNumHeldNames(), (int) c.names.size() + 1000) << c.name << ": the names of the loads before are gone";
    }

    dispatchMessages();
    EXPECT_LT (ForeignNamePool::getNumHeldNames(), 1000) << "the program keeps none of the names it does not know";

    EXPECT_TRUE (openProject (saved, false));
    EXPECT_EQ (tempo(), 140.0);
}

// A name's bytes that are not well-formed UTF-8 (here overlong forms) rise while the characters the
// framework decodes fall, which made the pool quadratic again: 64k such names held the window 6 to
// 13 s. Every reader of the binary form refuses them before any name is pooled, and keeps its file.
TEST_F (ProjectManaging, NamesThatAreNotUtf8AreRefusedInAMomentByEveryReaderOfTheBinaryForm)
{
    setTempo (140.0);
    const auto file = save ("Gig");
    const auto names = ForeignNames::bytesRiseWhileCharactersFall (8);
    const auto notText = ForeignNames::project ({ names.begin(), names.end() - 1 });

    {
        const auto bad = folder.getChildFile ("overlong.rack2");
        ASSERT_TRUE (bad.replaceWithData (notText.getData(), notText.getSize()));

        dispatchMessages();
        // Counted after the pending messages are delivered, so that work left over from before is
        // not blamed on this open. The comparison below is "at most" because the pool may also
        // drop names in the meantime.
        const auto heldBefore = ForeignNamePool::getNumHeldNames();
        EXPECT_FALSE (openProject (bad, true));
        const auto message = shownMessage();

        EXPECT_EQ (closeMessageBoxes(), juce::StringArray ({ "Can't load project" }));
        EXPECT_EQ (message, "The file overlong can not be loaded. Not a valid project file");
        EXPECT_LE (ForeignNamePool::getNumHeldNames(), heldBefore) << "no name of the refused file was pooled";
        EXPECT_EQ (bytesOf (bad), notText);
    }

    // A newer backup of such names, chosen at "Load From Backup?", is refused the same way.
    const auto backup = AutoSave::getBackupFile (file, 1);
    // No automatic backup has run in this test, so the folder is made here and backup number 1 is
    // written by hand. Setting the project file back one minute then makes that backup the newer
    // one, which is what brings up the offer.
    ASSERT_TRUE (backup.getParentDirectory().createDirectory());
    ASSERT_TRUE (backup.replaceWithData (notText.getData(), notText.getSize()));
    file.setLastModificationTime (juce::Time (juce::Time::currentTimeMillis() - 60000));
    {
        AlertAnswerer answer ({ "Yes" });
        EXPECT_FALSE (openProject (file, true));
        EXPECT_EQ (answer.titles, juce::StringArray ({ "Load From Backup?" }));
    }
    // The message names the backup and not the project: once "Yes" is chosen, the backup is the
    // file being read. Its refusal does not fall back to the project's own file, and the open
    // project stays at 140.
    EXPECT_EQ (shownMessage(), "The file " + backup.getFileNameWithoutExtension() + " can not be loaded. Not a valid project file");
    EXPECT_EQ (closeMessageBoxes(), juce::StringArray ({ "Can't load project" }));
    EXPECT_EQ (tempo(), 140.0);

    // A controller file: its type, then one name of each kind that is not UTF-8.
    struct Case { const char* what; std::string name; };
    // Six different ways of breaking UTF-8, as a check that knew only the overlong forms of the
    // first part would let the others through.
    const Case cases[] = {
        { "overlong", "\xc1\xb9" }, { "surrogate", "\xed\xa0\x80" }, { "above U+10FFFF", "\xf4\x90\x80\x80" },
        { "stray continuation", "a\x80" }, { "cut short", "\xe2\x82" }, { "lead never used", "\xff" },
    };

    for (const auto& c : cases)
    {
        TreeStreamBytes bytes;
        // One property under the bad name, with a length of 0 for its value, and then 0 children.
        // Apart from the name the stream is well formed, so only the name can be the cause of the
        // refusal.
        bytes.text ("VMController").number (1).rawName (c.name).number (0).number (0);
        const auto controllerFile = folder.getChildFile ("c.vmc");
        ASSERT_TRUE (controllerFile.replaceWithData (bytes.getBytes().getData(), bytes.getBytes().getSize()));

        EXPECT_EQ (dataModule->getControllerManager().loadControllerFile (controllerFile),
                   "The controller file " + controllerFile.getFullPathName() + " is damaged: a name is not UTF-8 text.") << c.what;
    }
}

// A damaged file is refused without an offer of an older backup; only a backup newer than the file is
// offered, before the file is read.
TEST_F (ProjectManaging, ADamagedFileOffersOnlyANewerBackup)
{
    const auto file = saveWithNewerBackup (100.0, 150.0);
    // Three tempos now tell three states apart: 100 is in the project file, 150 in its backup and
    // 160 in the open project.
    setTempo (160.0);
    const auto whole = bytesOf (file);
    file.replaceWithData (whole.getData(), whole.getSize() - 5);
    file.setLastModificationTime (juce::Time::getCurrentTime());

    // The damaged file is the newest: refused, nothing else asked.
    {
        AlertAnswerer answer ({ "OK" });
        EXPECT_FALSE (openProject (file, true));
        // The open can end while its box is still up, so the test waits for the answer before it
        // compares the titles.
        EXPECT_TRUE (answer.awaitAnswers());
        EXPECT_EQ (answer.titles, juce::StringArray ({ "Can't load project" }));
        EXPECT_EQ (tempo(), 160.0) << "the open project stays";
    }

    // Its backup is newer: "Yes" loads the backup, "No" to saving the open project's changes first.
    file.setLastModificationTime (juce::Time (juce::Time::currentTimeMillis() - 60000));
    AlertAnswerer answer ({ "Yes", "No" });
    ASSERT_TRUE (openProject (file, true));

    EXPECT_EQ (answer.titles, juce::StringArray ({ "Load From Backup?", "Save Project?" }));
    EXPECT_EQ (tempo(), 150.0) << "the backup's content";
    EXPECT_EQ (project().file, file) << "the project keeps its own file";
    EXPECT_TRUE (project().changed) << "so that the next save replaces the damaged file";
}

TEST_F (ProjectManaging, AFailedSaveAfterYesKeepsTheProjectOpenWithItsBackupsRunning)
{
    // A name so long that no temporary file fits beside it: the save after "Yes" cannot write it.
    const auto file = folder.getChildFile (juce::String::repeatedString ("L", 248) + ".rack2");
    // 248 letters and ".rack2" make 254 characters, just inside the 255 that usual Linux file
    // systems allow. A temporary name only two characters longer no longer fits. The file is made
    // by copying because a save under this name could not create it.
    ASSERT_TRUE (save ("Gig").copyFileTo (file));
    project().file = file;
    auto& backups = projects().getAutoSave();
    backups.setEnabled (true);
    // Backups are put into the running state first, so that the check after the failed close shows
    // whether the close that was given up started them again or left them off.
    backups.setPaused (false);
    addCueList();
    const auto oldBytes = bytesOf (file);

    {
        AlertAnswerer answer ({ "Yes" });
        // "Yes" asks for a save, and the close depends on it: when the save fails, the close ends
        // as not done instead of throwing away work that is in no file.
        EXPECT_FALSE (closeProject (true));
        EXPECT_EQ (answer.titles, juce::StringArray ({ "Save Project?" }));
    }

    EXPECT_EQ (closeMessageBoxes(), juce::StringArray ({ "Can't save project" }));
    EXPECT_EQ (dataModule->getCueListManager().getNumCueLists(), 1) << "the work is still open";
    EXPECT_EQ (project().file, file);
    EXPECT_TRUE (project().changed);
    EXPECT_TRUE (! backups.isPaused() && backups.isTimerRunning()) << "its backups run on";

    // "New Project" (here without templates, the same as "Close Project") keeps it open too.
    {
        AlertAnswerer answer ({ "Yes" });
        // This call takes no completion to wait for, so the test watches for the failure box as
        // the sign that the operation has come to its end.
        projects().newProjectFromTemplateFile ({});

        // The failed save's report stays open: it is the last thing that comes.
        EXPECT_TRUE (velmora::test::dispatchMessagesUntil ([]
        {
            auto* box = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
            return box != nullptr && box->getName() == "Can't save project";
        }, 20000));
    }

    EXPECT_EQ (closeMessageBoxes(), juce::StringArray ({ "Can't save project" }));
    EXPECT_EQ (dataModule->getCueListManager().getNumCueLists(), 1);
    EXPECT_EQ (project().file, file);
    EXPECT_EQ (bytesOf (file), oldBytes);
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
    // Called directly, the writer returns a result and shows no box. The file of the project, its
    // changed flag and the recent list must move on only after a successful write, so all three
    // are checked for their old values.
    const auto notWritten = projects().writeProjectFile (blocked.getChildFile ("Other.rack2"), true, false, true);
    EXPECT_TRUE (notWritten.failed());
    EXPECT_EQ (notWritten.getErrorMessage(), "Not a directory") << "the system's own word for the cause";
    EXPECT_EQ (project().file, file);
    EXPECT_TRUE (project().changed);
    EXPECT_EQ (projects().getRecentProjectFile (0), file);

    // The same through "Save project", onto the project's own file made unwritable by a folder in the
    // way of the rename.
    ASSERT_TRUE (file.deleteFile());
    ASSERT_TRUE (file.createDirectory());
    // With a file inside, the folder cannot be removed as an empty one to make room for the
    // project, and the test can see afterwards that its content was left alone.
    ASSERT_TRUE (file.getChildFile ("keep").create());
    project().file = file;
    const auto notReplaced = projects().writeProjectFile (file, true, false, true);
    EXPECT_TRUE (notReplaced.getErrorMessage().startsWith ("the new file could not take the old one's place (")) << notReplaced.getErrorMessage();
    EXPECT_TRUE (file.getChildFile ("keep").exists());
    EXPECT_TRUE (project().changed);
    // The pattern matches names that start with a dot, so a hidden temporary file left by either
    // failed write would be counted.
    EXPECT_EQ (folder.findChildFiles (juce::File::findFilesAndDirectories, false, ".*").size(), 0) << "no temporary file is left";
    EXPECT_EQ (closeMessageBoxes().size(), 0) << "the writer reports by its result; saveProject tells the user";
}

TEST_F (ProjectManaging, ASaveClearsTheChangedFlagSoThatClosingRightAfterItAsksNothing)
{
    save ("Gig");
    addCueList();
    ASSERT_TRUE (project().changed);

    // A template and an automatic backup hold the changes, but no save of the project: the template
    // becomes the project's file, which the next save writes as an ordinary project.
    ASSERT_TRUE (projects().writeTemplate ("Stage", {}));
    const auto file = project().file;
    // A backup exists to recover from a crash. If writing it cleared the changed flag, closing
    // would no longer ask, and the user's own file would silently lack the edits.
    projects().getAutoSave().timerCallback();
    EXPECT_TRUE (project().changed) << "a template or a backup leaves the project changed";

    FileEvents listener;
    projects().addProjectFileListener (&listener);
    EXPECT_TRUE (saveProject());
    projects().removeProjectFileListener (&listener);
    dispatchMessages();

    EXPECT_FALSE (project().changed) << "the file holds everything now";
    EXPECT_EQ (listener.events, juce::StringArray ({ "file" }));
    EXPECT_EQ (readTree (file).getChildWithName ("CueLists").getNumChildren(), 2) << "one list and the destinations";
    // A property that is missing converts to false just like one stored as false, so either form
    // counts as an ordinary project.
    EXPECT_FALSE ((bool) readTree (file)["isTemplate"]);

    {
        // "Cancel" makes an unwanted question show up twice: its title would be recorded, and the
        // close would return false instead of true.
        AlertAnswerer answer ({ "Cancel" });
        EXPECT_TRUE (closeProject (true));
        EXPECT_EQ (answer.titles, juce::StringArray()) << "closing right after the save asks nothing";
    }

    dispatchMessages();
    addCueList();
    ASSERT_TRUE (project().changed);

    {
        AlertAnswerer answer ({ "Cancel" });
        EXPECT_FALSE (closeProject (true));
        EXPECT_EQ (answer.titles, juce::StringArray ({ "Save Project?" })) << "an edit after the save asks again";
    }

    // The changed project is dropped without a question here, as asking was turned off. The load
    // itself must then leave the flag clear, even after its late messages have been delivered.
    ASSERT_TRUE (openProject (file, false));
    dispatchMessages();
    EXPECT_FALSE (project().changed) << "a load clears it";

    addCueList();
    ASSERT_TRUE (project().changed);
    projects().resetToEmptyProject();
    dispatchMessages();
    EXPECT_FALSE (project().changed) << "the reset to an empty project clears it";
}

TEST_F (ProjectManaging, TheFirstSaveOfANewProjectThroughTheChooserLeavesNothingToAskAtClose)
{
    SKIP_WITHOUT_OWN_FILE_CHOOSER

    projects().resetToEmptyProject();
    dispatchMessages();
    // This project has no file yet, so saving it has to go through the chooser. The path handed
    // over already ends in ".rack2", which leaves no extension to add and no second question.
    addCueList();
    ASSERT_TRUE (project().changed);

    const auto file = projectFile ("First");
    {
        FileChooserAnswerer chooser (file.getFullPathName());
        EXPECT_TRUE (saveProject());
        EXPECT_EQ (chooser.titles, juce::StringArray ({ "Save project" }));
    }

    dispatchMessages();
    EXPECT_EQ (project().file, file);

    AlertAnswerer answer ({ "Cancel" });
    EXPECT_TRUE (closeProject (true));
    EXPECT_EQ (answer.titles, juce::StringArray()) << "nothing changed since the save";
}

TEST_F (ProjectManaging, ASaveThatFailsTellsTheUserKeepsTheOldFileAndRecordsNothing)
{
    // Recorded as the most recent project before the project is pointed at another file. That it
    // is still first in the list at the end shows that the failed save recorded nothing.
    const auto recent = save ("Other");

    // A name so long that no temporary file fits beside it: the write fails though the folder is fine.
    const auto file = folder.getChildFile (juce::String::repeatedString ("L", 248) + ".rack2");
    ASSERT_TRUE (recent.copyFileTo (file));
    project().file = file;
    addCueList();

    const auto oldBytes = bytesOf (file);
    juce::String told;
    {
        AlertAnswerer answer ({ "OK" });
        // The text is copied from the box just before its button is pressed, because the box is
        // gone once it has been answered.
        answer.beforeAnswer = [&told] (juce::AlertWindow& box) { told = velmora::test::messageOf (box); };
        EXPECT_FALSE (saveProject());
        ASSERT_TRUE (answer.awaitAnswers());
        EXPECT_EQ (answer.titles, juce::StringArray ({ "Can't save project" }));
    }

    EXPECT_EQ (told, "The project could not be written to " + file.getFullPathName() + ": File name too long. The file on disk is unchanged.");
    EXPECT_EQ (bytesOf (file), oldBytes);
    EXPECT_EQ (project().file, file);
    EXPECT_EQ (projects().getRecentProjectFile (0), recent);
    EXPECT_TRUE (project().changed);
}

TEST_F (ProjectManaging, ASaveAsThatFailsTellsTheUserKeepsTheOldFileAndRecordsNothing)
{
    SKIP_WITHOUT_OWN_FILE_CHOOSER

    const auto file = save ("Gig");
    const auto target = folder.getChildFile (juce::String::repeatedString ("L", 248) + ".rack2");
    // The target is an existing file with known bytes, so the test can show that a failed write
    // leaves it as it was, even after the user agreed to overwrite it.
    ASSERT_TRUE (file.copyFileTo (target));
    addCueList();
    const auto oldBytes = bytesOf (target);

    {
        FileChooserAnswerer chooser (target.getFullPathName());
        AlertAnswerer overwrite ({ "Overwrite" });   // the chooser's own question about the file typed
        EXPECT_FALSE (saveProjectAs());
        EXPECT_EQ (chooser.titles, juce::StringArray ({ "Save project as" }));
    }

    EXPECT_EQ (closeMessageBoxes(), juce::StringArray ({ "Can't save project" }));
    EXPECT_EQ (bytesOf (target), oldBytes);
    EXPECT_EQ (project().file, file);
    EXPECT_EQ (projects().getRecentProjectFile (0), file);
}

TEST_F (ProjectManaging, AnExtensionAddedToTheChosenNameNeverReplacesAnotherFileUnasked)
{
    save ("Other");

    struct Case { const char* chosen; const char* answer; const char* result; bool asks; };
    // Traced for "Other": it has no project extension, so the target becomes "Other.rack2", which
    // exists and was not what the user typed. That brings up the question, and "Cancel" yields no
    // file. Typed as "Other.rack2", the same target passes unasked. Where no question is expected
    // the answer is still "Cancel", so an unwanted one would also spoil the result.
    const Case cases[] = {
        { "Other",       "Cancel",  "",            true },
        { "Other",       "Replace", "Other.rack2", true },
        { "Other.rack2", "Cancel",  "Other.rack2", false },   // the chooser asked about this one itself
        { "Other.RACK2", "Cancel",  "Other.RACK2", false },   // an extension of any case is the project's
        { "New",         "Cancel",  "New.rack2",   false },
        { "Tour 2.5",    "Cancel",  "Tour 2.5.rack2", false }, // added to what was typed, never put in its place
        { "Other.txt",   "Cancel",  "Other.txt.rack2", false },
    };

    for (auto& c : cases)
    {
        AlertAnswerer answer (juce::StringArray (c.answer));
        std::optional<juce::File> result;
        // The answer comes through a callback because a box may have to be shown first. An empty
        // file stands for "do not save", and the callback comes in that case too, so a caller is
        // never left waiting.
        ProjectManager::confirmSaveTarget (folder.getChildFile (c.chosen), [&result] (const juce::File& f) { result = f; });
        ASSERT_TRUE (velmora::test::dispatchMessagesUntil ([&result] { return result.has_value(); }, 20000)) << c.chosen;

        EXPECT_EQ (*result, juce::String (c.result).isEmpty() ? juce::File() : folder.getChildFile (c.result)) << c.chosen << " " << c.answer;
        EXPECT_EQ (answer.titles, c.asks ? juce::StringArray ({ "Replace Project?" }) : juce::StringArray()) << c.chosen;
    }
}

TEST_F (ProjectManaging, SaveAsAddsTheExtensionToTheNameAsTyped)
{
    SKIP_WITHOUT_OWN_FILE_CHOOSER

    const auto file = save ("Tour 2");
    const auto oldBytes = bytesOf (file);
    addCueList();

    {
        // Taking ".5" for an extension and replacing it would turn the name into "Tour 2.rack2",
        // which is the project saved above. Adding to the end gives "Tour 2.5.rack2" and leaves
        // that project alone.
        FileChooserAnswerer chooser (folder.getChildFile ("Tour 2.5").getFullPathName());
        EXPECT_TRUE (saveProjectAs());
    }

    EXPECT_EQ (project().file, folder.getChildFile ("Tour 2.5.rack2"));
    EXPECT_TRUE (project().file.existsAsFile());
    EXPECT_EQ (bytesOf (file), oldBytes) << "\"Tour 2.rack2\" is another project";
    EXPECT_FALSE (folder.getChildFile ("Tour 2.5").exists());
}

TEST_F (ProjectManaging, SaveAsOntoAnotherProjectByItsBareNameAsksFirstAndCancelSavesNothing)
{
    SKIP_WITHOUT_OWN_FILE_CHOOSER

    const auto other = save ("Other");
    const auto otherBytes = bytesOf (other);
    // Saved second, so "Gig" is both the open project's file and the most recent one. A cancelled
    // "Save as" must leave both that way.
    const auto file = save ("Gig");
    addCueList();

    // "Cancel" comes first because it changes nothing, so the second round starts from the same
    // state. The other way round, the project's file would already be "Other" when the cancel is
    // tried.
    for (auto* answerText : { "Cancel", "Replace" })
    {
        const auto replace = juce::String (answerText) == "Replace";
        // A new listener for each round keeps the events apart: none after "Cancel", and exactly
        // one change of file after "Replace".
        FileEvents listener;
        projects().addProjectFileListener (&listener);

        {
            FileChooserAnswerer chooser (folder.getChildFile ("Other").getFullPathName());
            AlertAnswerer answer ({ answerText });
            EXPECT_EQ (saveProjectAs(), replace) << answerText;
            EXPECT_EQ (chooser.titles, juce::StringArray ({ "Save project as" }));
            EXPECT_EQ (answer.titles, juce::StringArray ({ "Replace Project?" })) << answerText;
        }

        projects().removeProjectFileListener (&listener);
        EXPECT_EQ (project().file, replace ? other : file) << answerText;
        EXPECT_EQ (projects().getRecentProjectFile (0), replace ? other : file) << answerText;
        EXPECT_EQ (listener.events, replace ? juce::StringArray ({ "file" }) : juce::StringArray()) << answerText;
        EXPECT_EQ (bytesOf (other) == otherBytes, ! replace) << answerText;
    }

    EXPECT_EQ (readTree (other).getChildWithName ("CueLists").getNumChildren(), 2) << "the open project replaced it";
}

TEST_F (ProjectManaging, EveryUserEditMarksTheProjectChangedButALoadDoesNot)
{
    const auto file = save ("Gig");

    struct Edit { const char* what; std::function<void()> edit; };
    // One edit from each part of the program that holds project data. A new kind of edit belongs
    // in this table, since an edit that fails to set the flag would be lost at close without a
    // question.
    const Edit edits[] = {
        { "tempo",         [this] { dataModule->getAudioCore().getGraphProcessor().setTempo (99.0); } },
        { "cue list",      [this] { dataModule->getCueListManager().addCueList(); } },
        { "controller map", [this] { auto& c = dataModule->getControllerManager(); c.setActiveMap (c.addMap()); } },
        { "snapshot",      [this] { juce::String n ("A"); dataModule->getGlobalSnapshotList()->addNewSnapshot (n); } },
        { "routing",       [this] { dataModule->getAudioCore().getRouter().addConnection (1, 2, 0, 0, true); } },
    };

    for (auto& e : edits)
    {
        // Opening the saved file again gives each edit an unchanged project to start from. Without
        // that, the flag set by the first edit would make the remaining cases pass on their own.
        ASSERT_TRUE (openProject (file, false));
        // A load can leave change messages behind. They are delivered before the check, as they
        // must not mark the freshly loaded project as edited.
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
        EXPECT_FALSE (closeProject (true));
        EXPECT_EQ (answer.titles, juce::StringArray ({ "Save Project?" }));
    }

    EXPECT_EQ (dataModule->getCueListManager().getNumCueLists(), 1);
    EXPECT_EQ (project().file, file);

    AlertAnswerer yes ({ "Yes" });
    EXPECT_TRUE (closeProject (true));
    // Read from the disk after the close, so the added list, counted together with the
    // destinations, can only be there because "Yes" saved it first.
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
    EXPECT_TRUE (closeProject (true));
    // Only the backups go; the project file stays with its last saved content. A backup left here
    // would be newer than the file, and the next open would offer to bring back the work the user
    // has just discarded.
    EXPECT_TRUE (AutoSave::findBackupNumbers (file).isEmpty());
    EXPECT_TRUE (file.existsAsFile());
}

TEST_F (ProjectManaging, ANewerBackupIsLoadedButTheProjectKeepsItsOwnFile)
{
    const auto file = saveWithNewerBackup (100.0, 150.0);
    const auto backup = AutoSave::getBackupFile (file, 1);
    ASSERT_TRUE (backup.existsAsFile());

    // A copy goes beside the project under the backup's name, replacing a file of that name.
    const auto copy = file.getSiblingFile (backup.getFileName());
    ASSERT_TRUE (copy.replaceWithText ("an older copy"));

    AlertAnswerer answer ({ "Yes" });
    ASSERT_TRUE (openProject (file, false));
    EXPECT_EQ (answer.titles, juce::StringArray ({ "Load From Backup?" }));
    EXPECT_TRUE (copy.hasIdenticalContentTo (backup));

    EXPECT_EQ (tempo(), 150.0);
    EXPECT_EQ (project().file, file);
    // The open project holds 150 while its own file still holds 100. The flag has to be set, or a
    // close would not ask and the recovered work would stay out of the project file.
    EXPECT_TRUE (project().changed);
    EXPECT_EQ (projects().getRecentProjectFile (0), file);

    // The next backup is a new number beside the one loaded, never the loaded one overwritten.
    projects().getAutoSave().timerCallback();
    EXPECT_EQ (AutoSave::findBackupNumbers (file), juce::Array<AutoSave::Number> ({ 1, 2 }));
}

TEST_F (ProjectManaging, SilentLoadingOpensTheFileWithoutOfferingTheBackup)
{
    const auto file = saveWithNewerBackup (100.0, 150.0);

    appSettings->setValue (SettingsKeys::silentProjectLoad, true);
    // "Yes" would load the backup if the question came, so the tempo of 100 confirms what the
    // empty list of titles says.
    AlertAnswerer answer ({ "Yes" });
    ASSERT_TRUE (openProject (file, false));
    EXPECT_TRUE (answer.titlesAfterNextLook().isEmpty());
    EXPECT_EQ (tempo(), 100.0);
}

// The name as typed with ".rack2" added, only a "/" made "-"; a name that another file has, nothing
// typed (which would hide the project as ".rack2") and a name the file system refuses are told, and
// the project keeps its file.
TEST_F (ProjectManaging, RenamingUsesTheNameAsTypedAndNeverReplacesAnotherProject)
{
    const auto other = save ("Other");
    const auto otherBytes = other.loadFileAsString();
    const auto file = save ("Gig");
    const auto tooLong = juce::String::repeatedString ("x", 300);

    struct Case { juce::String typed; juce::String expectedName; juce::String told; };
    // The cases build on each other. The first three fail and leave "Gig.rack2" in place; after
    // that each rename starts from the name the one before it gave. An empty "told" means that the
    // rename succeeds without a box.
    const Case cases[] = {
        { "Other",         "Gig.rack2",              "A file named Other.rack2 already exists in" },
        { "",              "Gig.rack2",              "\"\" is not a usable project name." },
        { tooLong,         "Gig.rack2",              "The project file could not be renamed to " + tooLong + ".rack2: File name too long." },
        { "../../etc/x",   "..-..-etc-x.rack2",      {} },    // a name, never a path
        { "Tour: Night?",  "Tour: Night?.rack2",     {} },
        { "  Late  ",      "  Late  .rack2",         {} },
        { "~Home",         "~Home.rack2",            {} },
        { "Final.rack2",   "Final.rack2.rack2",      {} },    // the extension is added all the same
    };

    for (auto& c : cases)
    {
        // Cut to 20 characters, so that the name of 300 letters does not flood the test output.
        SCOPED_TRACE (c.typed.substring (0, 20).toStdString());
        juce::String told;
        AlertAnswerer answer ({ "OK" });
        answer.beforeAnswer = [&told] (juce::AlertWindow& box) { told = velmora::test::messageOf (box); };

        EXPECT_EQ (projects().renameProjectTo (c.typed), c.told.isEmpty());

        if (c.told.isNotEmpty())
        {
            ASSERT_TRUE (answer.awaitAnswers());
            EXPECT_EQ (answer.titles, juce::StringArray ({ "Can't rename project" }));
            // Only the beginning is compared, because the message about an existing file goes on
            // with the folder, whose name differs from run to run.
            EXPECT_TRUE (told.startsWith (c.told)) << told;
        }
        else
        {
            EXPECT_EQ (answer.titlesAfterNextLook(), juce::StringArray());
        }

        EXPECT_EQ (project().file.getFileName(), c.expectedName);
        EXPECT_EQ (project().file.getParentDirectory(), folder);
        EXPECT_TRUE (project().file.existsAsFile());
        EXPECT_EQ (projects().getRecentProjectFile (0), project().file);
    }

    EXPECT_EQ (closeMessageBoxes(), juce::StringArray());
    EXPECT_EQ (other.loadFileAsString(), otherBytes);
    EXPECT_FALSE (file.exists());
    // Five renames have succeeded by now, and still there are just "Other.rack2" and the renamed
    // project. A rename that copied the file, or left the old name behind, would raise the count.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 2);
}

//==============================================================================
TEST_F (ProjectManaging, BackupsPauseWhileAProjectClosesAndRunAgainAfterALoadOrAUserClose)
{
    const auto file = save ("Gig");
    auto& backups = projects().getAutoSave();
    backups.setEnabled (true);

    auto running = [&backups] { return ! backups.isPaused() && backups.isTimerRunning(); };

    EXPECT_TRUE (closeProject (false));
    // A plain close leaves the backups paused, since it may be the first half of a load, which
    // resumes them when it has finished. The user's own "Close Project" has no such second half
    // and has to resume them itself.
    EXPECT_TRUE (backups.isPaused());
    EXPECT_FALSE (backups.isTimerRunning());

    ASSERT_TRUE (openProject (file, false));
    EXPECT_TRUE (running()) << "a finished load resumes them";

    dispatchMessages();
    addCueList();
    {
        AlertAnswerer answer ({ "Cancel" });
        EXPECT_FALSE (closeProject (true));
    }
    EXPECT_TRUE (running()) << "a cancelled close leaves them running: the project stays open";

    {
        AlertAnswerer answer ({ "Cancel" });
        projects().userCloseProject();
        // userCloseProject gives no completion, so the test first waits for its question to be
        // answered and then delivers the messages that carry out the rest.
        EXPECT_TRUE (answer.awaitAnswers());
        dispatchMessages();
        EXPECT_EQ (answer.titles, juce::StringArray ({ "Save Project?" }));
    }
    EXPECT_TRUE (running()) << "\"Close Project\" resumes them, even after Cancel";

    // The first call leaves the backups paused and nothing open that could be asked about. The
    // second must start them again even though there is no project left to close.
    closeProject (false);
    projects().userCloseProject();
    dispatchMessages();
    EXPECT_TRUE (running());
}

TEST_F (ProjectManaging, ClosingByTheUserTellsTheMidiListenersAtOnceAfterTheBackupsRunAgain)
{
    struct MidiListener  : public juce::ChangeListener
    {
        explicit MidiListener (AutoSave& b) : backups (b) {}
        // Notes the state of the backups at the moment of each notification, as that order cannot
        // be read from the state after the close.
        void changeListenerCallback (juce::ChangeBroadcaster*) override   { pausedWhenTold.add (backups.isPaused()); }
        AutoSave& backups;
        juce::Array<bool> pausedWhenTold;
    };

    auto& midi = dataModule->getAudioCore().getMidiHandler();
    MidiListener listener (projects().getAutoSave());
    midi.addChangeListener (&listener);

    // Messages pending from before are delivered while the project closes, with the backups paused.
    FileEvents closing;
    projects().addProjectFileListener (&closing);
    projects().userCloseProject();
    const auto closed = velmora::test::dispatchMessagesUntil ([&closing] { return closing.events.contains ("closed"); }, 20000);
    projects().removeProjectFileListener (&closing);
    ASSERT_TRUE (closed);
    // This has to hold before the next check: getLast on an empty array gives a default value,
    // false, which would pass although the listener was never told.
    ASSERT_FALSE (listener.pausedWhenTold.isEmpty());
    EXPECT_FALSE (listener.pausedWhenTold.getLast()) << "told as the close ends, after the backups resumed";

    // The count must not grow when the remaining messages are delivered. If it did, the last
    // notification would have been posted for later instead of being sent as the close ended.
    const auto told = listener.pausedWhenTold.size();
    dispatchMessages();
    EXPECT_EQ (listener.pausedWhenTold.size(), told) << "no message left pending";
    // The listener is a local object, so it has to be taken off the broadcaster before it goes out
    // of scope.
    midi.removeChangeListener (&listener);
}

TEST_F (ProjectManaging, ASecondOpenWhileTheSaveQuestionShowsIsIgnoredAndTheLoadStillCountsAsOpening)
{
    setTempo (120.0);
    const auto first = save ("First");
    setTempo (130.0);
    const auto second = save ("Second");
    addCueList();

    std::optional<bool> firstDone, secondDone;
    // Started directly instead of through the fixture's helper, which would deliver messages until
    // the open has ended. The test needs the state in between, with the question still waiting.
    projects().openProject (first, true, [&firstDone] (bool done) { firstDone = done; });

    auto* box = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (box->getName(), "Save Project?");
    EXPECT_TRUE (projects().isOpeningProject()) << "nothing of the open project may be mirrored meanwhile";

    // As an "Open" or a "Close" from a remote would: the open that waits goes on alone.
    projects().openProject (second, false, [&secondDone] (bool done) { secondDone = done; });
    // Both ignored requests share one flag, so it stays empty only if neither of them ever
    // reports. This close would ask a question of its own, and that is why it may be dropped.
    projects().closeProject (true, [&secondDone] (bool done) { secondDone = done; });
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), box) << "no second question";

    // Created only now, as it would otherwise have answered the box before the second requests
    // were made.
    AlertAnswerer answer ({ "No" });
    ASSERT_TRUE (velmora::test::dispatchMessagesUntil ([&firstDone] { return firstDone.has_value(); }, 20000));
    dispatchMessages();

    EXPECT_TRUE (*firstDone);
    EXPECT_FALSE (secondDone.has_value()) << "the ignored requests report nothing";
    EXPECT_EQ (project().file, first);
    EXPECT_EQ (tempo(), 120.0);
    EXPECT_FALSE (projects().isOpeningProject());
    EXPECT_FALSE (projects().isBusy());

    // A lasting busy state would make the manager ignore requests from here on, so a further open
    // is run to show that the end of the first one really released it.
    EXPECT_TRUE (openProject (second, false)) << "once the first has ended, the next one runs";
    EXPECT_EQ (tempo(), 130.0);
}

// A close that asks nothing (a mirrored project replacing a backup's) is never dropped: while the user's
// question or file chooser is open it waits, and runs as soon as that operation has ended, whatever
// the answer, telling its caller.
TEST_F (ProjectManaging, ACloseThatAsksNothingWaitsForTheOperationThatAsksAndThenRuns)
{
    struct Case
    {
        const char* what;
        std::function<void (ProjectManager::Completion)> start;   // an operation that waits on the user
        juce::String answer;                                        // the button that ends it
        bool startedDone;
    };

    // In the last case "Yes" saves "Gig", "Other" is opened, and the waiting close then closes
    // "Other". After "Cancel" the open reports false and leaves "Gig" in place, but the close
    // still runs and takes it away.
    const Case cases[] = {
        { "Close Project, Cancel at the question", [this] (auto done) { projects().closeProject (true, done); }, "Cancel", false },
        { "Close Project, No at the question",     [this] (auto done) { projects().closeProject (true, done); }, "No", true },
        { "an open, Cancel at the question",       [this] (auto done) { projects().openProject (projectFile ("Other"), true, done); }, "Cancel", false },
        { "an open, Yes at the question",          [this] (auto done) { projects().openProject (projectFile ("Other"), true, done); }, "Yes", true },
    };

    setTempo (100.0);
    save ("Other");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        setTempo (140.0);
        // Saved again in each round, because the round before ended with the project closed. The
        // added cue list makes it changed, which the question depends on.
        const auto file = save ("Gig");
        addCueList();

        std::optional<bool> startedDone, closeDone;
        juce::StringArray events;
        c.start ([&] (bool done) { startedDone = done; events.add ("started ended"); });
        ASSERT_NE (dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent()), nullptr);

        projects().closeProject (false, [&] (bool done) { closeDone = done; events.add ("close ended"); });

        // However long the question stays open, the project stays as it was.
        ASSERT_TRUE (velmora::test::deliverPendingMessages());
        // Messages have been delivered without an answer to the box, so a close that was merely
        // posted for later would have run by now. It has to wait for the operation itself to end.
        EXPECT_FALSE (closeDone.has_value());
        EXPECT_EQ (project().file, file);
        EXPECT_EQ (dataModule->getCueListManager().getNumCueLists(), 1);

        AlertAnswerer answer (juce::StringArray (c.answer));
        ASSERT_TRUE (velmora::test::dispatchMessagesUntil ([&] { return closeDone.has_value(); }, 20000))
            << "the close was dropped: " << events.joinIntoString (", ");

        EXPECT_EQ (answer.titles, juce::StringArray ({ "Save Project?" })) << "the close itself asks nothing";
        EXPECT_EQ (startedDone, std::optional<bool> (c.startedDone));
        // The order is part of the promise: the caller of the first operation hears its result
        // before the close runs, and so never sees a project that has already been closed under
        // it.
        EXPECT_EQ (events, juce::StringArray ({ "started ended", "close ended" }));
        EXPECT_TRUE (*closeDone);
        EXPECT_EQ (project().file, juce::File()) << "closed after what was open ended";
        EXPECT_EQ (dataModule->getCueListManager().getNumCueLists(), 0);
        EXPECT_FALSE (projects().isBusy());
    }
}

TEST_F (ProjectManaging, TheManagerGoneWhileItsSaveQuestionShowsTakesNoAnswer)
{
    const auto file = save ("Gig");
    addCueList();

    bool called = false;
    projects().openProject (file, true, [&called] (bool) { called = true; });
    ASSERT_NE (dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent()), nullptr);

    // The box belongs to the desktop and outlives the manager that put it up. Its button can still
    // be pressed, so the answer must not reach the manager that is gone.
    dataModule = nullptr;

    AlertAnswerer answer ({ "Yes" });
    EXPECT_TRUE (answer.awaitAnswers());
    dispatchMessages();
    EXPECT_EQ (answer.titles, juce::StringArray ({ "Save Project?" }));
    // The completion is dropped along with the manager instead of being told false, so code that
    // starts an operation cannot count on a report once the data module has been released.
    EXPECT_FALSE (called);
}
