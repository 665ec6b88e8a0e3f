// The MIDI devices made anew, by "New Project" and by the MIDI page's "Load Default", with real MIDI
// between processes: the program's model on a private JACK dummy server and a test client whose MIDI
// outputs feed the program's inputs 10 and 11 and whose MIDI inputs record its outputs 64 and 65. Each
// listener of an input device (the beat clock, MIDI controllers on one input and on every input, a
// cue list's triggers, a waiting MIDI learn) hears the device that holds its id afterwards, and a
// controller's feedback reaches the output that holds its id.

#include "controllers/MidiControllerJackKit.h"

#include "app/AlertAnswerer.h"
#include "app/ProjectManager.h"
#include "app/SettingsKeys.h"
#include "cues/AddCue.h"
#include "cues/CueListManager.h"
#include "cues/CueMidiTrigger.h"
#include "engine/GraphProcessor.h"
#include "engine/MidiLearnerObject.h"
#include "ui/options/MidiOptionsComponent.h"
#include "ui/options/OptionsTestKit.h"

using namespace velmora::test;
using namespace controllertest;
using juce::MidiMessage;

namespace midirebuildtest
{
    class RecordingLearner  : public MidiLearnerObject
    {
    public:
        void learned (const MidiMessage& message, int) override    { received.add (message); }

        juce::Array<MidiMessage> received;
    };

    const auto learnNote = MidiMessage::noteOn (1, 70, (juce::uint8) 100);
}

using namespace midirebuildtest;

class MidiListenersAcrossDeviceRebuildsJackTest  : public MidiControllerJackFixture
{
protected:
    void SetUp() override
    {
        MidiControllerJackFixture::SetUp();

        if (HasFatalFailure())
            return;

        getAppSupportFile (MidiDeviceSetupIDs::defaultSetupFileName).deleteFile();
        jack.settingsFile->setValue (SettingsKeys::showSaveDialogOnClose, false);
        dataModule->getCueListManager().addCueListListener (&fired);
    }

    void TearDown() override
    {
        learner.stopLearning();

        if (dataModule != nullptr)
            dataModule->getCueListManager().removeCueListListener (&fired);

        MidiControllerJackFixture::TearDown();
    }

    MidiHandler& handler()          { return dataModule->getAudioCore().getMidiHandler(); }
    GraphProcessor& transport()     { return dataModule->getAudioCore().getGraphProcessor(); }

    /** The beat clock on input 11 and a MIDI learn waiting on every input, as the learn buttons leave it. */
    void listenWithClockAndLearn()
    {
        dataModule->getAudioCore().setMidiClockInputDevice (11);
        ASSERT_EQ (transport().sourceDeviceId.load(), 11);

        learner.startLearning (&handler().getLearnSender(), 11, &learnButton);
        handler().addListenerToAllInputs (&handler().getLearnSender());
    }

    /** Runs the rebuild and checks that the inputs are new devices with the old ids. */
    void rebuild (const std::function<void()>& makeDevicesAnew)
    {
        const auto oldTen = handler().getInputDeviceById (10), oldEleven = handler().getInputDeviceById (11);
        makeDevicesAnew();

        ASSERT_TRUE (dispatchMessagesUntil ([&]
        {
            const auto ten = handler().getInputDeviceById (10), eleven = handler().getInputDeviceById (11);
            return ten != nullptr && eleven != nullptr && ten != oldTen && eleven != oldEleven;
        }, waitMs)) << "the devices were not made anew";

        waitForNewGraph (tester);
    }

    /** The learn catches the first message it accepts; then the clock's start from input 11 starts the
        transport while clock following is on, and the clock keeps its input. */
    void expectLearnAndClockHeard()
    {
        ASSERT_TRUE (tester.sendMidi (0, learnNote));
        EXPECT_TRUE (dispatchMessagesUntil ([&] { return learner.received.size() == 1; }, waitMs)) << "the learn heard nothing";

        if (! learner.received.isEmpty())
            EXPECT_EQ (bytesOf (learner.received.getFirst()), bytesOf (learnNote));

        ASSERT_FALSE (transport().playing.load());
        ASSERT_TRUE (tester.sendMidi (1, MidiMessage::midiStart()));
        EXPECT_TRUE (dispatchMessagesUntil ([&] { return transport().playing.load(); }, waitMs)) << "the clock's start did not arrive";
        EXPECT_EQ (transport().sourceDeviceId.load(), 11) << "the clock keeps its input";
    }

    RecordingLearner learner;
    juce::TextButton learnButton;
    FiredCueRecorder fired;

    // Outlive the controls they listen to, which go with the data module.
    ValueRecorder faderValues, padValues;
};

// "New Project" empties the project and makes the MIDI devices anew; the clock keeps its input and a
// learn that was waiting still hears every input.
TEST_F (MidiListenersAcrossDeviceRebuildsJackTest, TheClockAndAWaitingLearnHearTheirInputsAfterNewProject)
{
    listenWithClockAndLearn();
    ASSERT_FALSE (HasFatalFailure());
    ASSERT_FALSE (ProjectManager::getTemplatesFolder().isDirectory()) << "without templates, New Project closes the project";

    rebuild ([&] { dataModule->getProjectManager().newProjectFromTemplate(); });
    ASSERT_FALSE (HasFatalFailure());

    // The new project has clock following off; the user switches it on.
    ASSERT_FALSE (transport().active.load());
    transport().setActive (true);
    expectLearnAndClockHeard();
}

// "Load Default" on the MIDI page, with the setup stored by "Use As Default": every listener hears the
// device that holds its id, and feedback goes out through the output that holds the controller's.
TEST_F (MidiListenersAcrossDeviceRebuildsJackTest, EveryListenerHearsItsInputAndFeedbackLeavesAfterLoadDefault)
{
    listenWithClockAndLearn();
    ASSERT_FALSE (HasFatalFailure());
    transport().setActive (true);

    auto& fader = addLearned (addController<MidiController> (10, 64), VmControl::fader, MidiMessage::controllerEvent (1, 7, 0));
    auto& pad = addLearned (addController<MidiController> (MidiController::allMidiDevicesId, 0), VmControl::button,
                            MidiMessage::noteOn (1, 60, (juce::uint8) 127));
    fader.addControlListener (&faderValues);
    pad.addControlListener (&padValues);

    auto& list = *dataModule->getCueListManager().addCueList();
    auto* cue = addCue (list, "1");
    cue->getMidiTrigger().setMessage (MidiMessage::noteOn (1, 62, (juce::uint8) 100));
    cue->getMidiTrigger().setActive (true);
    list.setMidiTriggerDevice (11);

    MidiOptionsComponent page (handler());
    auto* useAsDefault = optionstest::findByTestId<juce::Button> (page, "SaveDefaultButton");
    auto* loadDefault = optionstest::findByTestId<juce::Button> (page, "RestoreDefaultButton");
    ASSERT_NE (useAsDefault, nullptr);
    ASSERT_NE (loadDefault, nullptr);
    useAsDefault->triggerClick();
    ASSERT_TRUE (deliverPendingMessages());

    AlertAnswerer answerer ({ "OK" });
    rebuild ([&]
    {
        loadDefault->triggerClick();
        ASSERT_TRUE (answerer.awaitAnswers());
    });
    ASSERT_FALSE (HasFatalFailure());
    EXPECT_EQ (answerer.titles, juce::StringArray ({ "Load Default Midi Devices" }));

    expectLearnAndClockHeard();

    // The controller on input 10 and the one on every input, each from its own message.
    ASSERT_TRUE (tester.sendMidi (0, MidiMessage::controllerEvent (1, 7, 127)));
    EXPECT_TRUE (dispatchMessagesUntil ([&] { return ! faderValues.values.empty(); }, waitMs)) << "the fader on input 10 heard nothing";
    ASSERT_TRUE (tester.sendMidi (1, MidiMessage::noteOn (1, 60, (juce::uint8) 127)));
    EXPECT_TRUE (dispatchMessagesUntil ([&] { return ! padValues.values.empty(); }, waitMs)) << "the pad on every input heard nothing of input 11";

    // The cue list's trigger on input 11.
    ASSERT_TRUE (tester.sendMidi (1, MidiMessage::noteOn (1, 62, (juce::uint8) 100)));
    EXPECT_TRUE (dispatchMessagesUntil ([&] { return fired.fired.contains (cue->getUid()); }, waitMs)) << "the cue was not fired";

    // Feedback through output 64, to the test client's first input.
    ASSERT_TRUE (tester.waitUntilMidiInputConnected (0));
    tester.startRecording();
    auto half = 0.5f;
    fader.setFeedbackValue (half);
    EXPECT_TRUE (waitForReceived (0, 1)) << "no feedback left output 64";
    settle();
    EXPECT_EQ (receivedOn (0), (std::vector<Bytes> { { 0xb0, 7, 64 } }));
    EXPECT_TRUE (receivedOn (1).empty()) << "only the controller's output";
}
