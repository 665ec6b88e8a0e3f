#include "ProjectFixture.h"

#include "cues/CueListManager.h"

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using velmora::test::ProjectFixture;

namespace
{
    constexpr int numCues = 20000;

    /** Runs the function in a child process, kills it with SIGKILL once killNow says so and returns the
        signal that ended it. (Loads are killed in the real program: see the system tests.) */
    int runChildAndKill (std::function<void()> child, const std::function<bool()>& killNow)
    {
        const auto pid = fork();

        if (pid == 0)
        {
            child();
            _exit (0);
        }

        while (! killNow())
            juce::Thread::sleep (1);

        kill (pid, SIGKILL);

        int status = 0;
        waitpid (pid, &status, 0);
        return WIFSIGNALED (status) ? WTERMSIG (status) : 0;
    }

    struct ProjectCrash  : public ProjectFixture
    {
        // A project of several megabytes, so that a save takes long enough to be caught in the middle.
        void makeLargeProject()
        {
            auto* list = dataModule->getCueListManager().addCueList();

            for (int i = 0; i < numCues; ++i)
            {
                auto* cue = new Cue (0);
                cue->setCueName ("Cue number " + juce::String (i) + " with a name long enough to take some room");
                list->insertCue (cue, i, false);
            }
        }

        static int numCuesIn (const juce::ValueTree& root)
        {
            return root.getChildWithName ("CueLists").getChildWithName ("CueList").getChildWithName ("CueGroupSubItems").getNumChildren();
        }
    };
}

TEST_F (ProjectCrash, AProcessKilledWhileSavingLeavesTheOldOrTheNewProjectNeverABrokenOne)
{
    makeLargeProject();
    project().description = "old";
    const auto file = save ("Big");

    // Kills fall anywhere from before the first write has begun to after a few have finished.
    const auto started = juce::Time::getMillisecondCounter();
    projects().writeProjectFile (file, false, false, false);
    const auto oneSaveMs = (int) (juce::Time::getMillisecondCounter() - started);

    juce::Random random (1);
    juce::StringArray seen;

    for (int round = 0; round < 10; ++round)
    {
        const auto killAt = juce::Time::getMillisecondCounter() + (juce::uint32) random.nextInt (20 * oneSaveMs + 10);

        // On a busy machine the children may have run too little to finish a save: the last one then
        // runs until it has.
        const auto killNow = [&, lastRound = round == 9]
        {
            if (lastRound && ! seen.contains ("new"))
                return readTree (file)["description"].toString().startsWith ("new ")
                    || juce::Time::getMillisecondCounter() > killAt + 20000;

            return juce::Time::getMillisecondCounter() >= killAt;
        };

        const auto signal = runChildAndKill ([this, &file]
        {
            for (int i = 0;; ++i)
            {
                project().description = "new " + juce::String (i);
                projects().writeProjectFile (file, false, false, false);
            }
        }, killNow);

        ASSERT_EQ (signal, SIGKILL);

        const auto root = readTree (file);
        ASSERT_TRUE (root.hasType ("VelmoraProjectFile")) << "round " << round;
        EXPECT_EQ (root.getNumChildren(), 14);
        EXPECT_EQ (numCuesIn (root), numCues);
        seen.addIfNotAlreadyThere (root["description"].toString().upToFirstOccurrenceOf (" ", false, false));
    }

    EXPECT_TRUE (seen.contains ("new")) << "the children never finished a save: the test proves nothing";

    // Only the project itself is visible; a killed save may leave a hidden temporary file.
    EXPECT_EQ (folder.findChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles, false, "*").size(), 1);
}
