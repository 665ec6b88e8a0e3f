/*
 * Checks how a project is written as a template and how a new project is started from one, using
 * the real project manager and real files on disk. Templates are written from whatever project is
 * open, so the helpers of the fixture close, fill and save projects in a fixed order to reach a
 * known state. The outcome is then read from several sides: the tree in the file, the project's
 * own file and changed flag, the recent list, and the events sent to listeners. Questions and
 * error boxes are answered by script, and pending messages are delivered before the results are
 * checked.
 */
#include "ProjectFixture.h"
#include "AlertAnswerer.h"
#include "redundancy/LogCapture.h"

#include "app/ProjectIDs.h"
#include "cues/CueListManager.h"
#include "ui/shell/TemplateBrowser.h"

using velmora::test::AlertAnswerer;
using velmora::test::closeMessageBoxes;
using velmora::test::dispatchMessages;
using velmora::test::ProjectFixture;

namespace
{
    struct ProjectTemplates  : public ProjectFixture
    {
        // Records the callbacks as words in the order they arrive, so one comparison checks both
        // which came and their sequence. The manager is given a plain pointer to a local object,
        // so each test removes the listener before leaving its scope.
        struct FileEvents  : public ProjectFileListener
        {
            void projectLoaded (Project*) override   { events.add ("loaded"); }
            void projectClosed() override            { events.add ("closed"); }
            void projectFileChanged() override       { events.add ("file"); }
            juce::StringArray events;
        };

        int cueLists()                   { return dataModule->getCueListManager().getNumCueLists(); }
        // Delivers the pending messages before returning, so that callers can rely on what the new
        // list sets off, as the check of the changed flag in openChangedProject does.
        void addCueList()                { dataModule->getCueListManager().addCueList(); dispatchMessages(); }

        // A tree without "CueLists" counts as 0, because a missing child is an invalid tree with
        // no children. The tests compare two such counts rather than expect a fixed one.
        static int cueListChildren (const juce::ValueTree& root)  { return root.getChildWithName ("CueLists").getNumChildren(); }

        // For plain names only: getChildFile resolves ".." and takes a name beginning with "/" or
        // "~" as a path of its own.
        static juce::File templateFile (const juce::String& name)
        {
            return ProjectManager::getTemplatesFolder().getChildFile (name + ".RACK2");
        }

        /** A template holding the given number of cue lists. */
        juce::File makeTemplate (const juce::String& name, int numCueLists)
        {
            // Starts from no cue lists, so the template holds exactly the number asked for.
            closeProject (false);

            for (int i = 0; i < numCueLists; ++i)
                addCueList();

            // EXPECT and not ASSERT, since a fatal assertion returns without a value and cannot be
            // used in a function that returns one.
            EXPECT_TRUE (projects().writeTemplate (name, "made by the test"));
            // Writing made the template the project's file; closing lets go of it, so the caller's
            // next project does not start out attached to the template.
            closeProject (false);
            return templateFile (name);
        }

        /** The open project: saved as "Gig" with one cue list, then changed by a second one. */
        juce::File openChangedProject()
        {
            addCueList();
            const auto file = save ("Gig");
            addCueList();
            EXPECT_TRUE (project().changed);
            return file;
        }
    };
}

//==============================================================================
TEST_F (ProjectTemplates, ATemplateIsWrittenWithItsDescriptionAndBecomesTheProjectsFile)
{
    addCueList();
    const auto file = save ("Gig");
    // Differs from the text given to writeTemplate, so the checks can tell which of the two
    // descriptions ended up in the file and which in the project.
    project().description = "the gig's own words";
    addCueList();

    FileEvents listener;
    projects().addProjectFileListener (&listener);
    ASSERT_TRUE (projects().writeTemplate ("Show Base", "two cue lists"));
    projects().removeProjectFileListener (&listener);

    const auto root = readTree (templateFile ("Show Base"));
    ASSERT_TRUE (root.hasType (ProjectIDs::velmoraProjectFile));
    EXPECT_TRUE ((bool) root[ProjectIDs::isTemplate]);
    EXPECT_EQ (root[ProjectIDs::description].toString(), "two cue lists");
    EXPECT_EQ (cueListChildren (root), cueListChildren (readTree (file)) + 1) << "the open project as it is now";

    // The template is the project's file now; its description, unsaved changes and recent entry stay.
    EXPECT_EQ (project().file, templateFile ("Show Base"));
    EXPECT_EQ (project().description, "the gig's own words");
    EXPECT_TRUE (project().changed);
    EXPECT_EQ (projects().getRecentProjectFile (0), file) << "a template is not a recent project";
    EXPECT_EQ (listener.events, juce::StringArray ({ "file" }));

    // So a later save writes the project into the template file, as an ordinary project now recorded
    // as recent, and leaves the project's old file alone.
    const auto oldTree = readTree (file);
    // The old file's tree was read just before this, so the comparison below would show any write
    // to it.
    ASSERT_TRUE (saveProject());
    const auto saved = readTree (templateFile ("Show Base"));
    EXPECT_FALSE ((bool) saved[ProjectIDs::isTemplate]);
    EXPECT_EQ (saved[ProjectIDs::description].toString(), "the gig's own words");
    EXPECT_EQ (projects().getRecentProjectFile (0), templateFile ("Show Base"));
    // isEquivalentTo compares the contents; == would ask whether both are the same tree object,
    // which two separate reads never give.
    EXPECT_TRUE (readTree (file).isEquivalentTo (oldTree));
}

TEST_F (ProjectTemplates, ASecondTemplateOfTheSameNameReplacesTheFirst)
{
    ASSERT_TRUE (projects().writeTemplate ("Show Base", "first"));
    // The baseline is measured, not assumed: with n lists in the first template, the second must
    // hold n + 1.
    const auto first = cueListChildren (readTree (templateFile ("Show Base")));
    addCueList();
    ASSERT_TRUE (projects().writeTemplate ("Show Base", "second"));

    const auto root = readTree (templateFile ("Show Base"));
    EXPECT_EQ (root[ProjectIDs::description].toString(), "second");
    EXPECT_EQ (cueListChildren (root), first + 1);
    EXPECT_EQ (ProjectManager::getTemplatesFolder().getNumberOfChildFiles (juce::File::findFiles), 1);
}

// The name as typed, blanks and punctuation included; only a "/", which would reach into another
// folder, becomes "-". A name beginning with "~" or ".." stays inside the templates folder too.
TEST_F (ProjectTemplates, ATemplateIsNamedAsTypedInsideTheTemplatesFolder)
{
    // For example, both slashes of "../../Escaped" become "-" and the extension is added, giving
    // "..-..-Escaped.RACK2". The extension is added even to a name that already ends in one, as
    // "Tour.rack2" shows.
    struct Case { const char* typed; const char* fileName; };
    const Case cases[] = {
        { "../../Escaped",          "..-..-Escaped.RACK2" },
        { "/tmp/Absolute",          "-tmp-Absolute.RACK2" },
        { "~Home",                  "~Home.RACK2" },
        { "  Padded  ",             "  Padded  .RACK2" },
        { "Set: A|B? <1> \"#@*^;", "Set: A|B? <1> \"#@*^;.RACK2" },
        { "Tour.rack2",             "Tour.rack2.RACK2" },
    };

    const auto folder = ProjectManager::getTemplatesFolder();

    for (auto& c : cases)
    {
        // Not getChildFile: it would take the name beginning with "~" for a path of its own.
        const juce::File expected (folder.getFullPathName() + "/" + c.fileName);
        ASSERT_TRUE (projects().writeTemplate (c.typed, {})) << c.typed;
        EXPECT_TRUE (expected.existsAsFile()) << c.typed;
        EXPECT_EQ (project().file, expected) << c.typed;
    }

    // As many files as cases means that no name overwrote another's file, and no directories means
    // that no "/" was taken as a separator.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), (int) std::size (cases));
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findDirectories), 0);
    EXPECT_EQ (closeMessageBoxes().size(), 0);
}

// A name that the file system refuses fails as a failed save does: the box and the log say why, and
// the project keeps its file.
TEST_F (ProjectTemplates, ANameTheFileSystemRefusesIsToldAsAFailedSave)
{
    const auto file = save ("Gig");
    // Common file systems allow 255 bytes for one name, so 300 characters are refused when the
    // file is created.
    const auto tooLong = juce::String::repeatedString ("x", 300);

    redundancytest::LogCapture log;
    // Declared outside the block because the callback writes to it by reference and it is read
    // after the answerer has gone.
    juce::String told;
    {
        AlertAnswerer answer ({ "OK" });
        // The text is taken before the button is pressed, while the box still exists.
        answer.beforeAnswer = [&told] (juce::AlertWindow& box) { told = velmora::test::messageOf (box); };
        EXPECT_FALSE (projects().writeTemplate (tooLong, "too long"));
        ASSERT_TRUE (answer.awaitAnswers());
        EXPECT_EQ (answer.titles, juce::StringArray ({ "Can't save project" }));
    }

    const auto target = ProjectManager::getTemplatesFolder().getFullPathName() + "/" + tooLong + ".RACK2";
    EXPECT_EQ (told, "The project could not be written to " + target + ": File name too long. The file on disk is unchanged.");
    EXPECT_TRUE (log.contains ("ProjectManager: the project could not be written to " + target + ": File name too long"))
        << log.lines.joinIntoString ("\n");
    EXPECT_EQ (project().file, file);
    // Counts directories and files of any name, so a partly written or temporary file left behind
    // would show up here.
    EXPECT_EQ (ProjectManager::getTemplatesFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 0);
}

//==============================================================================
TEST_F (ProjectTemplates, ChoosingATemplateGivesAnUntitledCopyOfIt)
{
    const auto chosen = makeTemplate ("Show Base", 2);
    const auto file = openChangedProject();

    FileEvents listener;
    projects().addProjectFileListener (&listener);
    {
        // "No" drops the second cue list, which is in no file, and lets the change of project go
        // ahead.
        AlertAnswerer answer ({ "No" });
        projects().newProjectFromTemplateFile (chosen);
        EXPECT_TRUE (answer.awaitAnswers());
        dispatchMessages();
        EXPECT_EQ (answer.titles, juce::StringArray ({ "Save Project?" }));
    }
    projects().removeProjectFileListener (&listener);

    EXPECT_EQ (cueLists(), 2);
    EXPECT_EQ (project().file, juce::File()) << "the next save asks for a file";
    // The old project is closed before the copy is loaded, and the change of file is told last,
    // once the project has none.
    EXPECT_EQ (listener.events, juce::StringArray ({ "closed", "loaded", "file" }));
    EXPECT_EQ (projects().getRecentProjectFile (0), file) << "a template is not a recent project";
    EXPECT_TRUE (chosen.existsAsFile());
}

// Cancel at the save question, or a template that cannot be read, leaves the open project as it was,
// with its own file: the next save writes there without asking for one.
TEST_F (ProjectTemplates, ACancelledOrFailedChoiceKeepsTheOpenProjectWithItsFile)
{
    // Made before the project is opened, since makeTemplate closes whatever is open. Its three
    // lists differ from the project's two, so the count tells which one is open afterwards.
    const auto chosen = makeTemplate ("Show Base", 3);
    const auto notAProject = templateFile ("Notes");
    // Has the extension of a template but not its contents, so it is the reading that fails.
    ASSERT_TRUE (notAProject.replaceWithText ("not a project"));
    const auto file = openChangedProject();
    // Without a file of its own, the later checks that the project kept its file would prove
    // nothing.
    ASSERT_NE (file, juce::File());

    FileEvents listener;
    projects().addProjectFileListener (&listener);
    {
        AlertAnswerer answer ({ "Cancel" });
        projects().newProjectFromTemplateFile (chosen);
        EXPECT_TRUE (answer.awaitAnswers());
        dispatchMessages();
        EXPECT_EQ (answer.titles, juce::StringArray ({ "Save Project?" }));
    }

    EXPECT_EQ (cueLists(), 2) << "the open project stays";
    EXPECT_EQ (project().file, file) << "the project lost its file";
    EXPECT_TRUE (listener.events.isEmpty()) << listener.events.joinIntoString (" ");

    projects().newProjectFromTemplateFile (notAProject);
    dispatchMessages();
    projects().removeProjectFileListener (&listener);

    // The project still has unsaved changes, yet this is the only box: a template that cannot be
    // read is reported without the save question.
    EXPECT_EQ (closeMessageBoxes(), juce::StringArray ({ "Can't load project" }));
    EXPECT_EQ (cueLists(), 2);
    EXPECT_EQ (project().file, file);
    EXPECT_TRUE (listener.events.isEmpty()) << listener.events.joinIntoString (" ");
}

// Covers an empty choice and a path where no file exists. Unlike a file that exists but cannot be
// read, both go on to the save question and close the project.
TEST_F (ProjectTemplates, NoTemplateToOpenClosesTheProjectAsCloseProjectDoes)
{
    for (auto& choice : { juce::File(), templateFile ("Gone") })
    {
        openChangedProject();
        // Paused beforehand so that the last check shows the closing itself starts the backups
        // again.
        projects().getAutoSave().setPaused (true);

        {
            AlertAnswerer answer ({ "No" });
            projects().newProjectFromTemplateFile (choice);
            EXPECT_TRUE (answer.awaitAnswers());
            dispatchMessages();
            EXPECT_EQ (answer.titles, juce::StringArray ({ "Save Project?" })) << choice.getFullPathName();
        }

        EXPECT_EQ (cueLists(), 0);
        EXPECT_EQ (project().file, juce::File());
        EXPECT_FALSE (projects().getAutoSave().isPaused()) << "the backups run again";
    }
}

TEST_F (ProjectTemplates, NewProjectOffersTheTemplatesOnlyWhenTheirFolderExists)
{
    // The first half depends on this, and it also shows that asking for the folder does not create
    // it.
    ASSERT_FALSE (ProjectManager::getTemplatesFolder().exists());
    // Gives the project an unsaved change, without which closing would have nothing to ask.
    addCueList();

    {
        AlertAnswerer answer ({ "No" });
        projects().newProjectFromTemplate();
        EXPECT_TRUE (answer.awaitAnswers());
        dispatchMessages();
        EXPECT_EQ (answer.titles, juce::StringArray ({ "Save Project?" }));
    }

    dispatchMessages();
    EXPECT_EQ (juce::Component::getNumCurrentlyModalComponents(), 0) << "no dialog without templates";
    EXPECT_EQ (cueLists(), 0) << "closed as \"Close Project\" does";

    // An empty folder is enough: its existence decides whether the dialog appears, not the
    // templates in it.
    ASSERT_TRUE (ProjectManager::getTemplatesFolder().createDirectory());
    addCueList();
    projects().newProjectFromTemplate();
    dispatchMessages();

    auto* dialog = dynamic_cast<juce::DialogWindow*> (juce::Component::getCurrentlyModalComponent());
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getName(), "New Project");
    EXPECT_NE (dynamic_cast<TemplateBrowser*> (dialog->getContentComponent()), nullptr);
    EXPECT_EQ (cueLists(), 1) << "nothing happens before a choice";

    // Leaves without a choice. The modal state ends asynchronously, so the messages are delivered
    // once more to finish with the dialog before the fixture is torn down.
    dialog->exitModalState (0);
    dispatchMessages();
}
