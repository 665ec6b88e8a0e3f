/*
 * Drives the MIDI input editor the way a user would and checks what ends up in the control being
 * edited. The fixture puts one editor in a window beside a MIDI controller. A test adds controls,
 * hands one to the editor with setControl, clicks, and feeds messages into the controller. Pending
 * messages are usually dispatched before the checks, because editor and control keep up with each
 * other through the message queue. Two tests stand apart: one asks the factory for the editors of
 * several controller kinds, the other sends its messages through a JACK client.
 */
#include "controllers/MidiControllerTestKit.h"

#include "app/DispatchMessages.h"
#include "engine/JackDataModule.h"
#include "engine/WaitForNewGraph.h"
#include "support/JackTestClient.h"
#include "ui/controllers/ControllerEditorFactory.h"
#include "ui/controllers/MidiControllerInputEditor.h"
#include "ui/controllers/OSCcontrollerInputEditor.h"
#include "controllers/CompanionController.h"
#include "controllers/OSCcontroller.h"
#include "ui/shell/NamedParts.h"
#include "ui/shell/WidgetWindow.h"

namespace midiinputeditortest
{
    using namespace controllertest;
    using juce::MidiMessage;

    // Builds a message from raw bytes, which the learning test needs for 0xfe and 0xff.
    // MidiMessage copies the bytes, so the list may end with the call.
    MidiMessage messageOfBytes (std::initializer_list<juce::uint8> bytes)
    {
        return MidiMessage (bytes.begin(), (int) bytes.size());
    }

    /** A MIDI controller (timer stopped: the test runs its ticks) and the editor in a real window. */
    class MidiControllerInputEditorTest  : public MidiControllerFixture
    {
    protected:
        MidiControl& addControl (int style)
        {
            return *static_cast<MidiControl*> (controller.addControl (style));
        }

        // The dispatch lets whatever the click queued run, so the learning state and the button
        // can be checked as soon as this returns. A click toggles: the first starts learning, a
        // second one ends it.
        void clickLearn()
        {
            widgettest::click (editor.learnButton, { 10, 10 });
            velmora::test::dispatchMessages();
        }

        MidiController& controller { addMidiController() };
        // The window is built over the editor, so the editor is declared first and destroyed after
        // it.
        MidiControllerInputEditor editor;
        widgettest::Window window { editor, { 0, 0, 600, 210 } };
    };

    //==============================================================================
    // The editor as the controller makes it, part by part: each known by its name.
    TEST_F (MidiControllerInputEditorTest, TheControllersEditorNamesEachPart)
    {
        auto made = ControllerEditorFactory::createInputEditor (controller);
        ASSERT_NE (dynamic_cast<MidiControllerInputEditor*> (made.get()), nullptr);
        EXPECT_EQ (made->getBounds(), juce::Rectangle<int> (0, 0, 600, 210));

        widgettest::expectNamedParts (*made, {
            { "midiMessageEditor", {},                        juce::Rectangle<int> (5, 51, 300, 150) },
            { "learnButton",       juce::String ("Learn MIDI"),             juce::Rectangle<int> (8, 26, 104, 24) },
            { "headingLbl",        juce::String ("Input Settings:"),        juce::Rectangle<int> (0, 0, 150, 24) },
            { "relativeCombo",     {},                                      juce::Rectangle<int> (313, 76, 150, 24) },
            { "new label",         juce::String ("Relative Midi Encoders"), juce::Rectangle<int> (309, 48, 150, 24) },
        });

        // The switch is the one part without a name.
        auto& editorMade = static_cast<MidiControllerInputEditor&> (*made);
        EXPECT_EQ (editorMade.feedbackSwitch.getName(), "");
        EXPECT_EQ (editorMade.feedbackSwitch.getBounds(), juce::Rectangle<int> (309, 126, 180, 24));
    }

    TEST_F (MidiControllerInputEditorTest, WithoutAControlTheEditorIsEmptyAndDisabled)
    {
        EXPECT_EQ (editor.getWidth(), 600);
        EXPECT_EQ (editor.getHeight(), 210);
        EXPECT_FALSE (editor.isEnabled());
        EXPECT_EQ (editor.messageEditor.message, nullptr);
        EXPECT_EQ (editor.messageEditor.getBounds(), juce::Rectangle<int> (5, 51, 300, 150));
        EXPECT_FALSE (editor.messageEditor.valueSlider.isVisible()) << "no value row";
        EXPECT_FALSE (editor.messageEditor.valueLabel.isVisible());

        const char* items[] = { "None", "Mode 1 (1/127)", "Mode 2 (65/63)", "Mode 3 (1/65)" };

        for (int i = 0; i < 4; ++i)
        {
            EXPECT_EQ (editor.relativeMode.getItemText (i), items[i]);
            // ComboBox keeps id 0 for "nothing selected", so ids run one ahead of the index:
            // "None" is index 0 with id 1, "Mode 3 (1/65)" is index 3 with id 4.
            EXPECT_EQ (editor.relativeMode.getItemId (i), i + 1);
        }

        auto& control = addControl (VmControl::knob);
        editor.setControl (&control);
        EXPECT_TRUE (editor.isEnabled());
        EXPECT_NE (editor.messageEditor.message, nullptr);
        editor.setControl (nullptr);
        EXPECT_FALSE (editor.isEnabled());
        EXPECT_EQ (editor.messageEditor.message, nullptr);
    }

    TEST_F (MidiControllerInputEditorTest, ARelativeModeClearsTheShapingSwitchesAndNoneRestoresNothing)
    {
        auto& control = addControl (VmControl::knob);
        auto& transform = control.getTransform();
        // The four switches start on, so a mode that clears them can be told from one that leaves
        // them alone.
        transform.Reverse = transform.Toggle = transform.Relative = transform.expCurve = true;
        editor.setControl (&control);
        EXPECT_EQ (editor.relativeMode.getSelectedItemIndex(), 0);

        struct Case { int index; bool flagsLeft; };
        // The cases run in order on the same transform. None leaves the switches on, mode 2 clears
        // them, and None again finds them still off, so going back does not restore them.
        const Case cases[] = { { 0, true }, { 2, false }, { 0, false }, { 1, false }, { 3, false } };

        velmora::test::ChangeCounter changes (control);

        for (const auto& c : cases)
        {
            // With a synchronous notification the editor's handler runs inside this call, so the
            // transform can be checked on the next line without dispatching.
            editor.relativeMode.setSelectedItemIndex (c.index, juce::sendNotificationSync);
            EXPECT_EQ (transform.relativeInputMode, c.index);
            EXPECT_EQ (changes.take(), 0) << "no change message";

            for (bool flag : { transform.Reverse, transform.Toggle, transform.Relative, transform.expCurve })
                EXPECT_EQ (flag, c.flagsLeft) << "mode " << c.index;
        }

        // The menu shows a stored mode; the feedback switch writes its flag.
        transform.relativeInputMode = 2;
        // The editor hears of the direct write above through the control's change message, which
        // is delivered asynchronously, hence the dispatch before the check.
        control.sendChangeMessage();
        velmora::test::dispatchMessages();
        EXPECT_EQ (editor.relativeMode.getText(), "Mode 2 (65/63)");

        widgettest::click (editor.feedbackSwitch, { 10, 10 });
        EXPECT_TRUE (control.noFeedbackOnInput);
    }

    TEST_F (MidiControllerInputEditorTest, LearningSkipsClockSensingAndTimeCodeAndTakesTheNextMessage)
    {
        // A device may send clock, active sensing (0xfe) or time code on its own. If learning
        // accepted them, it would end before the user had touched anything. The full frame is a
        // sysex message; the others are system messages of one to three bytes.
        const MidiMessage ignored[] = {
            MidiMessage::quarterFrame (1, 2), MidiMessage::songPositionPointer (4), MidiMessage::midiClock(),
            messageOfBytes ({ 0xfe }), messageOfBytes ({ 0xff }), MidiMessage::fullFrame (1, 2, 3, 4, MidiMessage::fps25),
        };

        // The typeButton is the message editor's button that must be on for the learned kind. The
        // stop message has none to check, so its pointer is null.
        struct Case { const char* what; MidiMessage learned; juce::Button* typeButton; };
        const Case cases[] = {
            { "note",       MidiMessage::noteOn (2, 60, (juce::uint8) 90), &editor.messageEditor.noteOnButton },
            { "controller", MidiMessage::controllerEvent (3, 21, 64),      &editor.messageEditor.controllerButton },
            { "stop",       MidiMessage::midiStop(),                       nullptr },
        };

        auto& control = addControl (VmControl::knob);
        editor.setControl (&control);

        for (const auto& c : cases)
        {
            clickLearn();
            ASSERT_TRUE (control.learning) << c.what;
            EXPECT_TRUE (editor.learnButton.getToggleState()) << c.what;

            for (const auto& m : ignored)
                receive (controller, m);

            // Gives a wrongly accepted message the chance to show itself; without the dispatch the
            // check could pass just because nothing had been processed yet.
            velmora::test::dispatchMessages();
            EXPECT_TRUE (control.learning) << c.what;

            receive (controller, c.learned);
            velmora::test::dispatchMessages();
            EXPECT_FALSE (control.learning) << c.what;
            EXPECT_FALSE (editor.learnButton.getToggleState()) << c.what;
            EXPECT_EQ (bytesOf (control.getLearnedMessage()), bytesOf (c.learned)) << c.what;

            if (c.typeButton != nullptr)
                EXPECT_TRUE (c.typeButton->getToggleState()) << c.what;
        }

        // A second click ends learning; nothing is learned.
        clickLearn();
        clickLearn();
        EXPECT_FALSE (control.learning);
        EXPECT_FALSE (editor.learnButton.getToggleState());
        // Still the stop message from the last case above: ending by click leaves the stored
        // message as it was.
        EXPECT_EQ (bytesOf (control.getLearnedMessage()), bytesOf (MidiMessage::midiStop()));
    }

    TEST_F (MidiControllerInputEditorTest, AButtonLearningANoteOnBecomesAToggleUpToItsVelocity)
    {
        // The toggle needs both a button and a note-on. The second row breaks one condition and
        // the third row the other, and both keep the upper input limit at 1. In the first row
        // velocity 100 gives a limit of 100 / 127 = 0.787.
        struct Case { int style; MidiMessage learned; bool toggle; float maxInput; };
        const Case cases[] = {
            { VmControl::button, MidiMessage::noteOn (1, 36, (juce::uint8) 100), true,  100.0f / 127.0f },
            { VmControl::button, MidiMessage::noteOff (1, 36, (juce::uint8) 100), false, 1.0f },
            { VmControl::knob,   MidiMessage::noteOn (1, 36, (juce::uint8) 100), false, 1.0f },
        };

        for (const auto& c : cases)
        {
            // A fresh control for each case keeps a Toggle set by an earlier one from showing up
            // here.
            auto& control = addControl (c.style);
            editor.setControl (&control);
            clickLearn();
            receive (controller, c.learned);
            velmora::test::dispatchMessages();

            EXPECT_EQ (control.getTransform().Toggle, c.toggle);
            EXPECT_NEAR (control.getTransform().MaxInpValue, c.maxInput, 1.0e-6f);
            EXPECT_NEAR (c.maxInput, c.toggle ? 0.787f : 1.0f, 0.001f);
        }
    }

    TEST_F (MidiControllerInputEditorTest, TheMessageEditorWritesIntoTheControlOnlyWhileItExists)
    {
        auto& control = addControl (VmControl::knob);
        // A known start: controller 64 with value 0 on channel 10, which is the bytes 0xb9 0x40
        // 0x00.
        control.learnMessage (MidiMessage::controllerEvent (10, 64, 0));
        editor.setControl (&control);
        velmora::test::dispatchMessages();

        widgettest::click (editor.messageEditor.programChangeButton, { 10, 10 });
        velmora::test::dispatchMessages();
        // Changing the kind keeps channel and number: 0xc0 plus channel index 9 gives 0xc9, and 64
        // is 0x40. A program change has a single data byte, so the value drops out.
        EXPECT_EQ (bytesOf (control.getLearnedMessage()), (Bytes { 0xc9, 0x40 }));

        // Switching to another control hands an edit still on its way to the control it was made for.
        auto& other = addControl (VmControl::fader);
        widgettest::click (editor.messageEditor.noteOnButton, { 10, 10 });
        // No dispatch came after the click, so the edit is still pending here and setControl
        // itself has to deliver it before it changes over.
        editor.setControl (&other);
        // 0x90 plus 9 is a note-on on channel 10, with number 0x40 kept and velocity 0. The new
        // control still holds 0xf0 0xf7, an empty sysex message, so the edit did not reach it.
        EXPECT_EQ (bytesOf (control.getLearnedMessage()), (Bytes { 0x99, 0x40, 0x00 }));
        EXPECT_EQ (bytesOf (other.getLearnedMessage()), (Bytes { 0xf0, 0xf7 }));

        // A deleted control is not written.
        controller.removeControl (&other);
        // From here on the reference other is dangling and must not be used, although the editor
        // was last given that control. The edit runs its course with its target gone, and
        // setControl must then cope with the same state.
        widgettest::click (editor.messageEditor.controllerButton, { 10, 10 });
        velmora::test::dispatchMessages();
        editor.setControl (nullptr);
        EXPECT_FALSE (editor.isEnabled());
    }

    //==============================================================================
    TEST_F (MidiControllerInputEditorTest, TheFactoryMakesTheEditorOfTheControllersFamily)
    {
        struct Case { const char* what; std::unique_ptr<VmController> controller; const char* editor; };
        Case cases[] = {
            { "MIDI", std::make_unique<MidiController> (&getDataModule()), "MIDI" },
            { "Mackie", std::make_unique<MackieMCU> (&getDataModule()), "MIDI" },
            { "OSC", std::make_unique<OSCcontroller> (getDataModule()), "OSC" },
            { "Companion", std::make_unique<CompanionController> (getDataModule()), "OSC" },
            { "other", std::make_unique<RecordingController> (&getDataModule()), "" },
        };

        for (auto& c : cases)
        {
            auto made = ControllerEditorFactory::createInputEditor (*c.controller);
            // Turns the editor's type into a word: null gives an empty string, and an unexpected
            // type gives "?", which matches no row and so fails. The rows also show that MackieMCU
            // shares the MIDI editor and CompanionController the OSC one.
            const auto kind = made == nullptr ? juce::String()
                            : dynamic_cast<MidiControllerInputEditor*> (made.get()) != nullptr ? "MIDI"
                            : dynamic_cast<OSCcontrollerInputEditor*> (made.get()) != nullptr ? "OSC" : "?";
            EXPECT_EQ (kind, c.editor) << c.what;
        }
    }

    //==============================================================================
    /** The editor's learn button and a controller fed by a JACK client that plays the device. */
    TEST (MidiControllerInputEditorJack, AControlLearnsAControllerMessageSentThroughJack)
    {
        velmora::test::JackDataModule jack;
        velmora::test::JackTestClient tester;
        jack.start (tester, { 0, 0, 2, 2 });
        // A fatal assertion inside start would return only from start, so the test looks for it
        // here and stops before it uses the engine.
        ASSERT_FALSE (::testing::Test::HasFatalFailure());

        jack.core().getMidiHandler().resetToDefaultDevices();
        velmora::test::waitForNewGraph (tester);

        auto& manager = jack.dataModule->getControllerManager();
        auto& controller = *static_cast<MidiController*> (manager.addController (std::make_unique<MidiController> (jack.dataModule.get())));
        controller.setMidiInput (10);
        auto& control = *static_cast<MidiControl*> (controller.addControl (VmControl::fader));

        {
            // The inner block destroys window and editor before manager.clear() removes the
            // control that the editor was given.
            MidiControllerInputEditor editor;
            widgettest::Window window { editor, { 0, 0, 600, 210 } };
            editor.setControl (&control);
            widgettest::click (editor.learnButton, { 10, 10 });
            ASSERT_TRUE (control.learning);

            // The clock goes out first and must be passed over, so that the controller message
            // behind it is the one learned.
            ASSERT_TRUE (tester.sendMidi (0, MidiMessage::midiClock()));
            ASSERT_TRUE (tester.sendMidi (0, MidiMessage::controllerEvent (5, 74, 33)));
            ASSERT_TRUE (velmora::test::dispatchMessagesUntil ([&] { return ! editor.learnButton.getToggleState(); }, 20000));

            EXPECT_FALSE (control.learning);
            // Channel 5 gives the status 0xb0 plus 4 = 0xb4, followed by controller 74 and value
            // 33.
            EXPECT_EQ (bytesOf (control.getLearnedMessage()), (Bytes { 0xb4, 74, 33 }));
            EXPECT_TRUE (editor.messageEditor.controllerButton.getToggleState());
        }

        // The controllers go while the JACK side is still up; the client closes after them, and
        // the data module, declared first, is destroyed last.
        manager.clear();
        tester.close();
    }
}
