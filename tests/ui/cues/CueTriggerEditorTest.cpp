/*
 * Drives the trigger page of a cue through simulated clicks, keys, MIDI messages and timecode
 * audio, and compares what the page shows with what the cue, its list and the MIDI handler hold.
 * The fixture puts a group into a fresh list; a test then calls showPage, picks controls out of
 * the page by name or by type, and acts on them. Many results arrive through the message queue or
 * a timer, so tests pump messages between an action and its check. Timecode tests share the
 * project's one reader, which feedTimecode switches on and the tests switch off again.
 */
#include "CueEditorTestKit.h"
#include "PartsTable.h"
#include "../shell/WidgetWindow.h"

#include "app/AlertAnswerer.h"
#include "app/ProjectFixture.h"
#include "cues/AddCue.h"
#include "cues/CueListManager.h"
#include "cues/CueMidiTrigger.h"
#include "cues/CueOscTrigger.h"
#include "cues/CueTCTrigger.h"
#include "engine/AudioCore.h"
#include "engine/LtcSignal.h"
#include "engine/MidiHandler.h"
#include "ui/cues/CueMidiTriggerEditor.h"
#include "ui/cues/CueOSCTriggerEditor.h"
#include "ui/cues/CueTcTriggerEditor.h"
#include "ui/cues/CueTriggerEditor.h"
#include "ui/cues/MidiMessageEditor.h"


namespace
{
    /** The "Triggers" page of a group that stands in a list, in a window. */
    struct CueTriggerEditorTest  : public velmora::test::ProjectFixture
    {
        CueTriggerEditorTest()
        {
            // The list comes from the project's own manager, so the page, the list and the MIDI
            // handler under test all belong to the same dataModule. Neither raw pointer is deleted
            // by the fixture.
            list = cues().addCueList();
            group = new CueGroup();
            list->insertCue (group, 0, false);
        }

        CueListManager& cues()     { return dataModule->getCueListManager(); }
        MidiHandler& midi()        { return dataModule->getAudioCore().getMidiHandler(); }

        // Builds the page for the given cue, then a 600 x 400 window around it. Calling it again
        // replaces both, so references to controls taken from the earlier page must not be used
        // afterwards. The cue has to be in place first, as the page takes its address.
        void showPage (Cue& cue)
        {
            page = std::make_unique<CueTriggerEditor> (&cue, *dataModule);
            window = std::make_unique<widgettest::Window> (*page, juce::Rectangle<int> (0, 0, 600, 400));
        }

        /** The index-th child of that type, or null. */
        template <typename ComponentType>
        static ComponentType* childOfType (juce::Component& parent, int index = 0)
        {
            // Looks at direct children only, in child order. The index counts down only on a child
            // of the right type: with index 1, the first match lowers it to 0 and the second match
            // is returned.
            for (auto* child : parent.getChildren())
                if (auto* typed = dynamic_cast<ComponentType*> (child))
                    if (index-- == 0)
                        return typed;

            return nullptr;
        }

        // Dereferences without a check, so showPage must have run and the page must hold a section
        // of that type as a direct child.
        template <typename Section>
        Section& section()                  { return *childOfType<Section> (*page); }

        /** The timecode section's children have no names. */
        template <typename ComponentType>
        ComponentType& timecodeChild (int index = 0)   { return *childOfType<ComponentType> (section<CueTcTriggerEditor>(), index); }

        void click (juce::Component& c)    { widgettest::click (c, c.getLocalBounds().getCentre()); }

        /** Linear timecode fed to the program's reader as the graph's worker would, handed on by its timer. */
        void feedTimecode (int hours, int minutes, int seconds)
        {
            // Leaves the reader enabled on return; a test that calls this has to disable it when
            // done.
            auto& reader = dataModule->getAudioCore().getLtcReader();
            reader.prepareToPlay (48000.0, 512);
            reader.setEnabled (true);

            const auto signal = velmora::test::encodeTimecode (hours, minutes, seconds, 0, 10, 30.0);
            juce::AudioBuffer<float> block (1, 512);
            juce::MidiBuffer midiBuffer;

            // Passes on whole blocks of 512 samples only; a shorter remainder at the end of the
            // signal is dropped. Nothing reaches the page during this loop, as the caller must
            // dispatch messages afterwards for the reader's timer to run.
            for (size_t pos = 0; pos + 512 <= signal.size(); pos += 512)
            {
                block.copyFrom (0, 0, signal.data() + pos, 512);
                reader.processBlock (block, midiBuffer);
            }
        }

        CueList* list = nullptr;
        CueGroup* group = nullptr;
        // Declared before the window so that the window, which was built around the page, is
        // destroyed first.
        std::unique_ptr<CueTriggerEditor> page;
        std::unique_ptr<widgettest::Window> window;
    };
}

TEST_F (CueTriggerEditorTest, ThreeEqualColumnsWithEightPixelMargins)
{
    // The 600 pixels split into three columns of 200, each reduced by 8 on every side: 200 - 16 =
    // 184 wide, 400 - 16 = 384 high, with left edges at 8, 208 and 408.
    showPage (*group);
    EXPECT_EQ (section<CueMidiTriggerEditor>().getBounds(), juce::Rectangle<int> (8, 8, 184, 384));
    EXPECT_EQ (section<CueTcTriggerEditor>().getBounds(), juce::Rectangle<int> (208, 8, 184, 384));
    EXPECT_EQ (section<CueOSCTriggerEditor>().getBounds(), juce::Rectangle<int> (408, 8, 184, 384));
}

// The MIDI and OSC sections by their parts, each stacked in its 184 x 384 column: the rows that have a
// height limit take it, the message label (MIDI) or an empty space (OSC) takes the rest.
TEST_F (CueTriggerEditorTest, TheSectionsNameAndStackTheirParts)
{
    showPage (*group);
    using R = juce::Rectangle<int>;
    using T = juce::String;

    // Bounds are relative to the section. The two buttons share the width with 4 pixels at the
    // edges and 8 between them: 4 + 84 + 8 + 84 + 4 = 184. The label starts at 137 and takes the
    // remaining 247 of 384.
    cueeditortest::expectParts (section<CueMidiTriggerEditor>(), {
        { "midiTriggerEnable", T ("Trigger By Midi Message"), R (0, 0, 184, 25),    {} },
        { "deviceLabel",       T ("Midi Input Device"),       R (0, 33, 184, 24),   {} },
        { "cmbDevice",         T ("No Device Selected"),      R (4, 61, 176, 24),   T ("The input device is common to all cues in the list") },
        { "learnButton",       T ("Learn"),                   R (4, 93, 84, 25),    {} },
        { "editButton",        T ("Edit"),                    R (96, 93, 84, 25),   {} },
        { "messageLabel",      T ("No Message Set"),          R (0, 137, 184, 247), {} },
    });

    // The rows end at 59 + 24 = 83, which leaves the lower 301 pixels of the column empty.
    cueeditortest::expectParts (section<CueOSCTriggerEditor>(), {
        { "oscTriggerEnable", T ("Trigger By OSC"),       R (0, 0, 184, 25),  {} },
        { "lblAddress",       T ("OSC Trigger Address:"), R (0, 35, 184, 24), {} },
        { "addressEditor",    {},                         R (0, 59, 184, 24), T ("This is the custom address that is used to trigger this cue") },
    });
}

TEST_F (CueTriggerEditorTest, TheDeviceChooserOffersNoDeviceAndTheEnabledInputsAndSetsTheListsDevice)
{
    auto enabled = midi().addInputDevice (-1, -1, "Keys In", true);
    midi().addInputDevice (-1, -1, "Unused In", false);
    ASSERT_NE (enabled, nullptr);

    showPage (*group);
    auto& chooser = *cueeditortest::find<juce::ComboBox> (*page, "cmbDevice");
    ASSERT_EQ (chooser.getNumItems(), 2);
    EXPECT_EQ (chooser.getItemText (0), "No Device Selected");
    // The "no device" entry carries the id -1 because a JUCE combo box reserves 0 for "nothing
    // selected". The list itself stores 0 for no device, so the editor has to translate between
    // the two.
    EXPECT_EQ (chooser.getItemId (0), -1);
    EXPECT_EQ (chooser.getItemText (1), "Keys In");
    EXPECT_EQ (chooser.getSelectedId(), -1) << "the list takes MIDI from no device";

    chooser.setSelectedId (enabled->getId());
    // A combo box reports a change of selection asynchronously by default, so the list has the new
    // device only once the messages are delivered.
    velmora::test::deliverPendingMessages();
    EXPECT_EQ (list->getMidiTriggerDevice(), (juce::uint32) enabled->getId());

    chooser.setSelectedId (-1);
    velmora::test::deliverPendingMessages();
    EXPECT_EQ (list->getMidiTriggerDevice(), 0u);
}

TEST_F (CueTriggerEditorTest, MidiLearnStoresTheMessageAndWarnsOfAnotherCuesTrigger)
{
    auto* other = velmora::test::addCue (*list, "7");
    // Same channel and controller as the message learned below, but value 100 instead of 20. The
    // warning still comes, so the value does not make two controller triggers different.
    other->getMidiTrigger().setMessage (juce::MidiMessage::controllerEvent (1, 7, 100));
    other->getMidiTrigger().setActive (true);

    showPage (*group);
    auto& learn = *cueeditortest::find<juce::TextButton> (*page, "learnButton");
    auto& label = *cueeditortest::find<juce::Label> (*page, "messageLabel");
    EXPECT_EQ (label.getText(), "No Message Set");

    click (*cueeditortest::find<juce::Button> (*page, "midiTriggerEnable"));
    EXPECT_TRUE (group->getMidiTrigger().isActive());
    // The click has to do two things: mark the trigger active and register it with the list.
    EXPECT_TRUE (list->hasTrigger (&group->getMidiTrigger()));

    click (learn);
    EXPECT_EQ (learn.getButtonText(), "Listening..");

    // Set up before the message is offered, so that it is there to answer when the warning opens.
    velmora::test::AlertAnswerer answerer ({ "OK" });
    EXPECT_TRUE (midi().getLearnSender().offerMessage (juce::MidiMessage::controllerEvent (1, 7, 20)));
    ASSERT_TRUE (answerer.awaitAnswers());
    EXPECT_EQ (answerer.titles, juce::StringArray ({ "Duplicate Midi Trigger" }));

    EXPECT_EQ (group->getMidiTrigger().getMessage().getControllerNumber(), 7) << "stored all the same";
    EXPECT_EQ (label.getText(), "Controller 7 - 20");
    EXPECT_EQ (learn.getButtonText(), "Learn");
    EXPECT_FALSE (learn.getToggleState());
}

TEST_F (CueTriggerEditorTest, EditOpensTheMessageOnlyWhileTheTriggerIsActiveAndStoresEachEdit)
{
    // Finds the editor through the desktop, since the call-out box is a top-level component and
    // not a child of the page. Returns null when no box with such an editor is open.
    auto openEditor = []
    {
        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
            if (auto* box = dynamic_cast<juce::CallOutBox*> (juce::Desktop::getInstance().getComponent (i)))
                if (auto* editor = dynamic_cast<MidiMessageEditor*> (box->getChildComponent (0)))
                    return editor;

        // The cast gives both return statements the same type; a lambda with a deduced return type
        // does not compile with a plain nullptr here.
        return (MidiMessageEditor*) nullptr;
    };

    showPage (*group);
    auto& edit = *cueeditortest::find<juce::Button> (*page, "editButton");
    click (edit);
    EXPECT_EQ (openEditor(), nullptr) << "an inactive trigger";

    click (*cueeditortest::find<juce::Button> (*page, "midiTriggerEnable"));
    click (edit);
    // A SafePointer turns null when the component is deleted, which lets the checks after the page
    // is gone ask about the editor without touching freed memory.
    juce::Component::SafePointer<MidiMessageEditor> editor (openEditor());
    ASSERT_NE (editor, nullptr);

    click (editor->controllerButton);
    velmora::test::deliverPendingMessages();
    EXPECT_TRUE (group->getMidiTrigger().getMessage().isController());
    EXPECT_TRUE (cueeditortest::find<juce::Label> (*page, "messageLabel")->getText().startsWith ("Controller ")) << "the label follows";

    // The page goes while the box is open: the box closes, and its editor edits nothing any more.
    page.reset();
    // The box may be deleted at once or later through the message queue. Until then its editor
    // must have let go of the message, which belonged to the trigger being edited.
    EXPECT_TRUE (editor == nullptr || editor->message == nullptr);
    EXPECT_TRUE (velmora::test::dispatchMessagesUntil ([&] { return editor == nullptr; }, 5000));
}

TEST_F (CueTriggerEditorTest, OscAddressIsStoredOnReturnAndTheToggleNeedsAList)
{
    showPage (*group);
    auto& address = *cueeditortest::find<juce::TextEditor> (*page, "addressEditor");
    EXPECT_EQ (address.getText(), "/");

    address.grabKeyboardFocus();
    // Typed without a leading slash on purpose: the stored address and the field both end up as
    // "/go".
    cueeditortest::retype (address, "go");
    EXPECT_EQ (group->getOscTrigger().getAddress(), "/") << "typing alone stores nothing";
    cueeditortest::pressKey (address, juce::KeyPress::returnKey);
    velmora::test::deliverPendingMessages();
    EXPECT_EQ (group->getOscTrigger().getAddress(), "/go");
    EXPECT_EQ (address.getText(), "/go");

    click (*cueeditortest::find<juce::Button> (*page, "oscTriggerEnable"));
    EXPECT_TRUE (list->hasTrigger (&group->getOscTrigger()));

    CueGroup loose;
    showPage (loose);
    auto& toggle = *cueeditortest::find<juce::Button> (*page, "oscTriggerEnable");
    click (toggle);
    EXPECT_FALSE (loose.getOscTrigger().isActive()) << "a group in no list";
    EXPECT_FALSE (toggle.getToggleState()) << "the toggle snaps back";
    // The group lives on the stack of this test and the page in the fixture, which outlives the
    // test body. Without this reset the page would still refer to a destroyed cue.
    page.reset();
}

TEST_F (CueTriggerEditorTest, TimecodeShowsTheReadersFramesLearnsOneAndTakesTypedTimes)
{
    showPage (*group);
    // The status is the second label of the timecode section, so a change in the order of its
    // children breaks this lookup.
    auto& status = timecodeChild<juce::Label> (1);
    auto& time = timecodeChild<juce::TextEditor>();
    auto& learn = timecodeChild<juce::TextButton>();
    EXPECT_EQ (status.getText(), "Current: no input signal");
    EXPECT_EQ (time.getText(), "00:00:00:00");

    click (learn);
    EXPECT_TRUE (learn.getToggleState());

    feedTimecode (1, 2, 3);
    // Only hours, minutes and seconds are compared; which frame number is showing depends on when
    // the timer hands one on.
    ASSERT_TRUE (velmora::test::dispatchMessagesUntil ([&] { return status.getText().startsWith ("Current: 01:02:03:"); }, 10000));
    EXPECT_FALSE (learn.getToggleState()) << "learning ends with the first frame";
    EXPECT_TRUE (time.getText().startsWith ("01:02:03:")) << time.getText();

    // Fields fill from the right, so "10:05" is 10 seconds and 5 frames. Seven or eight digits
    // without colons split into pairs, "1001005" giving 1, 00, 10 and 05. "12" is taken as frames,
    // but "4000" is not split into 40:00 and gives zero, as does text with a letter.
    const struct { const char* typed; const char* shown; } cases[] = {
        { "1:00:10:05", "01:00:10:05" }, { "10:05", "00:00:10:05" }, { "01001005", "01:00:10:05" },
        { "1001005", "01:00:10:05" }, { "12", "00:00:00:12" }, { "4000", "00:00:00:00" }, { "1a:00", "00:00:00:00" },
    };

    for (auto& c : cases)
    {
        time.grabKeyboardFocus();
        cueeditortest::retype (time, c.typed);
        cueeditortest::pressKey (time, juce::KeyPress::returnKey);
        velmora::test::deliverPendingMessages();
        EXPECT_EQ (time.getText(), c.shown) << c.typed;
        // Checked after every entry: neither a valid nor a rejected time may change the trigger's
        // frame rate.
        EXPECT_EQ (group->getTimecodeTrigger().getFrameRate(), 30);
    }

    // A click that gives the field the focus selects all its text, so that a time typed replaces it; a
    // second click into the focused field puts the caret there.
    time.giveAwayKeyboardFocus();
    // The field still has the focus from the loop above; unless it is really given away, the next
    // click would count as a second one.
    ASSERT_FALSE (time.hasKeyboardFocus (false));
    click (time);
    EXPECT_TRUE (time.hasKeyboardFocus (false));
    EXPECT_EQ (time.getHighlightedText(), time.getText());
    // Keeps the comparison above from passing merely because both texts are empty.
    EXPECT_FALSE (time.getText().isEmpty());
    click (time);
    EXPECT_EQ (time.getHighlightedText(), "");

    click (timecodeChild<juce::ToggleButton>());
    EXPECT_TRUE (group->getTimecodeTrigger().isActive());
    dataModule->getAudioCore().getLtcReader().setEnabled (false);
}

TEST_F (CueTriggerEditorTest, SectionsOfADeletedCueDoNothing)
{
    auto* doomed = new CueGroup();
    list->insertCue (doomed, 1, false);
    showPage (*doomed);
    // The page stays open on a cue that has left its list. The pointer must not be used from here
    // on.
    list->removeCue (doomed, true);

    click (*cueeditortest::find<juce::Button> (*page, "midiTriggerEnable"));
    click (*cueeditortest::find<juce::Button> (*page, "oscTriggerEnable"));
    click (*cueeditortest::find<juce::Button> (*page, "learnButton"));
    click (timecodeChild<juce::ToggleButton>());
    auto& address = *cueeditortest::find<juce::TextEditor> (*page, "addressEditor");
    address.grabKeyboardFocus();
    cueeditortest::retype (address, "late");
    cueeditortest::pressKey (address, juce::KeyPress::returnKey);
    velmora::test::deliverPendingMessages();
    // The clicks above pass by not crashing; this also shows that Learn did not start listening on
    // behalf of the removed cue.
    EXPECT_FALSE (midi().getLearnSender().isListening());
}

// A second click on Learn ends the learn without storing anything; a later learn replaces the message.
TEST_F (CueTriggerEditorTest, LearnClickedTwiceKeepsTheMessageAndALaterLearnReplacesIt)
{
    // Note 61 is a C sharp, as 61 mod 12 = 1; the label shows the number and name but not the
    // velocity.
    group->getMidiTrigger().setMessage (juce::MidiMessage::noteOn (1, 61, (juce::uint8) 100));
    showPage (*group);
    auto& learn = *cueeditortest::find<juce::TextButton> (*page, "learnButton");
    auto& label = *cueeditortest::find<juce::Label> (*page, "messageLabel");
    ASSERT_EQ (label.getText(), "Note On 61 (C#)");

    click (learn);
    EXPECT_EQ (learn.getButtonText(), "Listening..");
    click (learn);
    EXPECT_EQ (learn.getButtonText(), "Learn");
    EXPECT_FALSE (learn.getToggleState());
    // offerMessage returns true only when a learn takes the message, so false proves that the
    // second click cancelled it.
    EXPECT_FALSE (midi().getLearnSender().offerMessage (juce::MidiMessage::controllerEvent (1, 7, 20))) << "no learn is left listening";
    // Lets anything still queued run first, so that a late store would show up in the checks
    // below.
    velmora::test::deliverPendingMessages();
    EXPECT_TRUE (group->getMidiTrigger().getMessage().isNoteOn());
    EXPECT_EQ (group->getMidiTrigger().getMessage().getNoteNumber(), 61);
    EXPECT_EQ (label.getText(), "Note On 61 (C#)");

    click (learn);
    EXPECT_TRUE (midi().getLearnSender().offerMessage (juce::MidiMessage::controllerEvent (1, 7, 127)));
    ASSERT_TRUE (velmora::test::dispatchMessagesUntil ([&] { return label.getText() == "Controller 7 - 127"; }, 5000));
    EXPECT_TRUE (group->getMidiTrigger().getMessage().isController());
    EXPECT_EQ (learn.getButtonText(), "Learn");
}

// The time learned from the reader's signal fires the cue when the same timecode comes in again.
TEST_F (CueTriggerEditorTest, ALearnedTimecodeFiresTheCue)
{
    velmora::test::FiredCueRecorder recorder;

    showPage (*group);
    auto& time = timecodeChild<juce::TextEditor>();
    auto& learn = timecodeChild<juce::TextButton>();
    click (learn);
    feedTimecode (2, 30, 15);
    // Learn switching itself off is the sign that a frame was taken; the trigger is still inactive
    // at that point.
    ASSERT_TRUE (velmora::test::dispatchMessagesUntil ([&] { return ! learn.getToggleState(); }, 10000));
    ASSERT_TRUE (time.getText().startsWith ("02:30:15:")) << time.getText();
    EXPECT_FALSE (group->isRunning()) << "learning fires nothing";

    click (timecodeChild<juce::ToggleButton>());
    ASSERT_TRUE (list->hasTrigger (&group->getTimecodeTrigger()));
    // Registered only after the learn, so the recorder sees just what the second run of timecode
    // fires.
    cues().addCueListListener (&recorder);

    feedTimecode (2, 30, 15);
    const auto firedOnce = velmora::test::dispatchMessagesUntil ([&] { return recorder.fired.contains (group->getUid()); }, 10000);
    // Gives a repeated firing the chance to arrive, since the wait above stops at the first one.
    velmora::test::deliverPendingMessages();
    // Cleanup comes before the assertions because a failed ASSERT returns from the test at once,
    // which would leave the manager with a pointer to a destroyed recorder and the reader switched
    // on.
    cues().removeCueListListener (&recorder);
    dataModule->getAudioCore().getLtcReader().setEnabled (false);

    ASSERT_TRUE (firedOnce) << "the learned time fires the cue";
    // Comparing the whole array, not just its contents, fails on a second entry for the group or
    // one for another cue.
    EXPECT_EQ (recorder.fired, juce::Array<juce::uint32> ({ group->getUid() })) << "once";
}
