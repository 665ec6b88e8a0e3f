#include "AwaitTimers.h"
#include "ProjectFixture.h"
#include "ScriptedDialogs.h"

#include "controllers/ControllerManager.h"
#include "controllers/MidiController.h"
#include "controllers/VmControl.h"
#include "cues/AudioCue.h"
#include "cues/AudioRouteCue.h"
#include "cues/CueListManager.h"
#include "engine/AudioCore.h"
#include "engine/Router.h"

using velmora::test::deliverPendingMessages;
using velmora::test::ProjectFixture;
using velmora::test::ScriptedDialogs;

namespace
{
    /** A saved project of the show-control half: a cue list holding a routing cue and an audio cue,
        two global snapshots (the second with a MIDI trigger), a MIDI controller with one control and
        two controller maps, the second active.
        Each case opens it afresh and makes one change. */
    struct ProjectSaveQuestion  : public ProjectFixture
    {
        void SetUp() override
        {
            auto* list = cues().addCueList();
            list->insertCue (new AudioRouteCue(), 0, false);
            list->insertCue (new AudioCue(), 1, false);

            juce::String first ("A"), second ("B");
            snapshots().addNewSnapshot (first);
            snapshots().setMidiTrigger (juce::MidiMessage::noteOn (1, 60, 1.0f), snapshots().addNewSnapshot (second));

            auto& added = *controllers().addController (std::make_unique<MidiController> (dataModule.get()));
            added.name = "Faders";
            added.addControl (0)->name = "Fader 1";
            controllers().setActiveMap (controllers().addMap());

            file = save ("Show");
            ASSERT_TRUE (file.loadFileAsData (savedBytes));
        }

        CueListManager& cues()                   { return dataModule->getCueListManager(); }
        GlobalSnapshotList& snapshots()          { return *dataModule->getGlobalSnapshotList(); }
        ControllerManager& controllers()         { return dataModule->getControllerManager(); }
        CueList& cueList()                       { return *cues().getCueList (0); }
        AudioRouteCue& routeCue()                { return *dynamic_cast<AudioRouteCue*> (cueList().getChild (0)); }
        AudioCue& audioCue()                     { return *dynamic_cast<AudioCue*> (cueList().getChild (1)); }
        VmController& controller()               { return *controllers().getControllers().getFirst(); }
        VmControl& control()                     { return *controller().getControls().getFirst(); }

        /** Opens the saved project (not a newer backup), which leaves it unchanged once its load has
            settled. */
        void reopen()
        {
            ScriptedDialogs declineBackups;
            ASSERT_TRUE (openProject (file, false));
            ASSERT_TRUE (deliverPendingMessages());
            ASSERT_FALSE (projects().hasUnsavedChanges());
        }

        /** Closes as the user does, answering the questions from the script; the titles asked. */
        juce::StringArray closeAnswering (std::initializer_list<juce::String> answers, bool expectClosed = true)
        {
            ScriptedDialogs dialogs (answers);
            EXPECT_EQ (closeProject (true), expectClosed);
            return dialogs.titles;
        }

        bool fileIsAsSaved() const
        {
            juce::MemoryBlock bytes;
            return file.loadFileAsData (bytes) && bytes == savedBytes;
        }

        juce::File file;
        juce::MemoryBlock savedBytes;
    };

    struct Case { const char* what; std::function<void()> change; };

    const juce::StringArray saveQuestion { "Save Project?" };

    // The project manager checks an announced edit against the saved state this long after it.
    constexpr int announcedEditCheckMs = 300;
}

// Changes that tell no one are still changes of what a save writes: closing asks, and "No" leaves the
// file on disk as it was.
TEST_F (ProjectSaveQuestion, ChangesThatNoOneAnnouncesAskBeforeTheyAreDropped)
{
    const Case edits[] = {
        { "list number",                    [this] { cueList().setListNumber ("12"); } },
        { "triggers set the next cue",      [this] { cueList().setTriggersSetNext (true); } },
        { "armed for MIDI triggers only",   [this] { cueList().setArmedMidi (true); } },
        { "show mode",                      [this] { cueList().setShowMode (true); } },
        { "MIDI trigger device",            [this] { cueList().setMidiTriggerDevice (7); } },
        { "MIDI Show Control on",           [this] { cues().mscEnabled = true; } },
        { "MIDI Show Control id",           [this] { cues().mscDeviceId = 9; } },
        { "timecode triggers on",           [this] { dataModule->getAudioCore().getLtcReader().setEnabled (true); } },
        { "snapshot MIDI trigger learned",  [this] { snapshots().setMidiTrigger (juce::MidiMessage::controllerEvent (2, 7, 1), snapshots().getSnapshot (0)); } },
        { "snapshot MIDI trigger removed",  [this] { snapshots().removeMidiTriggers (snapshots().getSnapshot (1)); } },
        { "control added",                  [this] { controller().addControl (1); } },
        { "control renamed",                [this] { control().name = "Master"; } },
        { "control made relative",          [this] { control().getTransform().Relative = true; } },
        { "don't send while receiving",     [this] { control().noFeedbackOnInput = true; } },
        { "controller renamed",             [this] { controller().name = "Desk"; } },
        { "the active map deleted",         [this] { ASSERT_TRUE (controllers().removeMap (controllers().getActiveMap())); } },
        { "routing cue's stored patch",     [this] { routeCue().getAudioPatch().addConnection (AudioEngine::Router::hardwareInputNodeId, 0, AudioEngine::Router::hardwareOutputNodeId, 1); } },
        { "audio cue's master level",       [this] { audioCue().getLevels()->setMasterLevel (0.5); } },
    };

    for (const auto& e : edits)
    {
        SCOPED_TRACE (e.what);
        reopen();
        e.change();

        EXPECT_EQ (closeAnswering ({ "no" }), saveQuestion);
        EXPECT_TRUE (fileIsAsSaved());
    }
}

// "Yes" writes the change; the project read back has it, and counts as unchanged.
TEST_F (ProjectSaveQuestion, YesSavesTheUnannouncedChangeAndTheFileReadBackHasIt)
{
    reopen();
    cueList().setListNumber ("12");
    routeCue().getAudioPatch().addConnection (AudioEngine::Router::hardwareInputNodeId, 0, AudioEngine::Router::hardwareOutputNodeId, 1);

    EXPECT_EQ (closeAnswering ({ "yes" }), saveQuestion);

    reopen();
    EXPECT_EQ (cueList().getListNumber(), "12");
    EXPECT_TRUE (routeCue().getAudioPatch().containsConnection (AudioEngine::Router::hardwareInputNodeId, 0, AudioEngine::Router::hardwareOutputNodeId, 1));
    EXPECT_TRUE (closeAnswering ({}).isEmpty());
}

// What runs the show or follows the screen is no change of the file: closing asks nothing, also after
// an announcement that changed nothing saved.
TEST_F (ProjectSaveQuestion, WhatChangesNothingSavedAsksNothing)
{
    const Case nonEdits[] = {
        { "a cue fired",                    [this] { cueList().fireCue (cueList().getFirstCue(), true); } },
        { "an automatic backup",            [this] { projects().getAutoSave().timerCallback(); } },
        { "a processor selected",           [this] { dataModule->getProcessorManager().processorSelected (0); } },
        { "an announcement of nothing",     [this] { projects().markChanged(); } },
        { "an edit undone",                 [this] { cueList().setListNumber ("12"); cueList().setListNumber ({}); } },
    };

    for (const auto& e : nonEdits)
    {
        SCOPED_TRACE (e.what);
        reopen();
        e.change();

        EXPECT_TRUE (closeAnswering ({}).isEmpty());
    }
}

// An announced change counts at once; its check against the saved file follows after the burst, and
// clears the flag of an announcement that changed nothing saved.
TEST_F (ProjectSaveQuestion, TheFlagFollowsTheCheckAfterAnAnnouncement)
{
    reopen();
    projects().markChanged();
    EXPECT_TRUE (project().changed);
    EXPECT_TRUE (velmora::test::dispatchMessagesUntil ([this] { return ! project().changed; }, 20000))
        << "nothing saved has changed";

    cueList().setCueName ("Act 2");
    EXPECT_TRUE (velmora::test::dispatchMessagesUntil ([this] { return project().changed; }, 20000));
    ASSERT_TRUE (velmora::test::awaitTimersDueWithin (announcedEditCheckMs));
    EXPECT_TRUE (project().changed) << "the rename is saved";
}

// A save makes what it wrote the state to compare with; a project loaded from a newer backup counts as
// changed until it is saved.
TEST_F (ProjectSaveQuestion, ASaveIsTheNewSavedStateAndABackupIsNone)
{
    reopen();
    cueList().setShowMode (true);
    ASSERT_TRUE (saveProject());
    EXPECT_FALSE (projects().hasUnsavedChanges());
    EXPECT_TRUE (closeAnswering ({}).isEmpty());

    reopen();
    cueList().setListNumber ("3");
    projects().getAutoSave().timerCallback();
    const auto numbers = AutoSave::findBackupNumbers (file);
    ASSERT_FALSE (numbers.isEmpty());
    const auto backup = AutoSave::getBackupFile (file, numbers.getLast());
    ASSERT_TRUE (backup.setLastModificationTime (file.getLastModificationTime() + juce::RelativeTime::seconds (10)));

    {
        ScriptedDialogs dialogs ({ "ok" });
        ASSERT_TRUE (openProject (file, false));
        EXPECT_EQ (dialogs.titles, juce::StringArray ({ "Load From Backup?" }));
    }

    ASSERT_TRUE (deliverPendingMessages());
    EXPECT_EQ (cueList().getListNumber(), "3");
    EXPECT_TRUE (projects().hasUnsavedChanges()) << "the file itself lacks what the backup holds";
    EXPECT_EQ (closeAnswering ({ "cancel" }, false), saveQuestion);

    ASSERT_TRUE (saveProject());
    EXPECT_FALSE (projects().hasUnsavedChanges());
}
