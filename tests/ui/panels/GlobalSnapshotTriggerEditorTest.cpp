/*
 * Drives a snapshot's MIDI trigger editor with clicks, slider changes and incoming MIDI, then
 * checks the label, the visible controls and the triggers held by the snapshot list. The list is
 * the shared state: the editor and its message box change it, and the tests read it back as raw
 * MIDI bytes. Much of the work arrives through the message queue, so an action is followed by a
 * dispatch before its result is checked. The fixture holds a plain pointer to the snapshot, so
 * whatever rebuilds the list must be followed by a fresh lookup and a reopened editor.
 */
#include "PanelTestKit.h"

#include "app/ProjectFixture.h"
#include "app/ScriptedDialogs.h"
#include "app/ProjectIDs.h"
#include "engine/AudioCore.h"
#include "engine/MidiHandler.h"
#include "processors/GlobalSnapshot.h"
#include "ui/panels/GlobalSnapshotTriggerEditor.h"
#include "ui/panels/GlobalSnapshotTriggerMessageBox.h"
#include "ui/shell/WidgetWindow.h"

// Named: the test sources are compiled in batches, where unnamed namespaces meet.
namespace snapshottriggertest
{

    /** One snapshot's trigger editor on the screen, over a real snapshot list; MIDI reaches the learn
        service as it does from the program's inputs. */
    struct GlobalSnapshotTriggerEditorTest  : public velmora::test::ProjectFixture
    {
        GlobalSnapshotTriggerEditorTest()
        {
            juce::String name ("Verse");
            snapshot = list().addNewSnapshot (name);
            open();
        }

        ~GlobalSnapshotTriggerEditorTest() override
        {
            // dismiss() only posts a command to the box, so the boxes are still on the desktop
            // after this loop and the wait below lets them go. The loop runs over a copied array,
            // so a closing box cannot disturb it.
            for (auto* box : openBoxes())
                box->dismiss();

            velmora::test::dispatchMessagesUntil ([] { return openBoxes().isEmpty(); }, 10000);

            window.reset();
            editor.reset();
        }

        // Also used to reopen: the editor receives the snapshot pointer at construction, so a test
        // that has reloaded the list sets snapshot first and then calls this. The window holding
        // the old editor goes before that editor is replaced.
        void open()
        {
            window.reset();
            editor = std::make_unique<GlobalSnapshotTriggerEditor> (snapshot, *dataModule);
            window = std::make_unique<widgettest::Window> (*editor, juce::Rectangle<int> (0, 0, 152, 92));
        }

        GlobalSnapshotList& list()   { return *dataModule->getGlobalSnapshotList(); }

        /** A message from an input, as the MIDI thread hands it to the learn service. */
        void receive (const juce::MidiMessage& message)
        {
            dataModule->getAudioCore().getMidiHandler().getLearnSender().catchMidiMessage (nullptr, message);
            // Runs what the message has queued, so that a caller can check the label and the
            // trigger list straight after receive() returns.
            velmora::test::dispatchMessages();
        }

        // Returns copies in list order, matched by pointer and not by id. A pointer from before a
        // reload therefore finds nothing useful; look the snapshot up again first.
        juce::Array<juce::MidiMessage> triggersOf (GlobalSnapshot* s)
        {
            juce::Array<juce::MidiMessage> messages;

            for (auto* trigger : list().getMidiTriggers())
                if (trigger->snapshot.get() == s)
                    messages.add (trigger->message);

            return messages;
        }

        // Names come in child order, so the expected arrays depend on the order in which the
        // editor holds its children. "new label" is the component name of messageLabel, not its
        // text.
        juce::StringArray shown()
        {
            juce::StringArray names;

            for (auto* child : editor->getChildren())
                if (child->isVisible())
                    names.add (child->getName());

            return names;
        }

        // Finds only boxes that are desktop windows themselves; one placed inside another
        // component would be missed. The pointers hold only until a box is closed, which can
        // happen whenever messages are dispatched.
        static juce::Array<juce::CallOutBox*> openBoxes()
        {
            juce::Array<juce::CallOutBox*> boxes;
            auto& desktop = juce::Desktop::getInstance();

            for (int i = 0; i < desktop.getNumComponents(); ++i)
                if (auto* box = dynamic_cast<juce::CallOutBox*> (desktop.getComponent (i)))
                    boxes.add (box);

            return boxes;
        }

        /** The message editor box that "Edit" opened. */
        GlobalSnapshotTriggerMessageBox* openEditBox()
        {
            widgettest::click (editor->editButton, { 5, 5 });
            // The box appears asynchronously. The wait ends at once if any box is already open, so
            // call this with none on the screen. If none appears in time, the search below finds
            // nothing and the result is null.
            velmora::test::dispatchMessagesUntil ([] { return ! openBoxes().isEmpty(); }, 10000);
            for (auto* box : openBoxes())
                for (auto* child : box->getChildren())
                    if (auto* content = dynamic_cast<GlobalSnapshotTriggerMessageBox*> (child))
                        return content;

            return nullptr;
        }

        static bool sameBytes (const juce::MidiMessage& a, const juce::MidiMessage& b)
        {
            // The sizes are compared first so that memcmp never reads past the shorter message.
            // Timestamps are not part of the raw data and are ignored.
            return a.getRawDataSize() == b.getRawDataSize() && std::memcmp (a.getRawData(), b.getRawData(), (size_t) a.getRawDataSize()) == 0;
        }

        // Not owned: it points into the list and dangles once the snapshot is removed or the list
        // is cleared.
        GlobalSnapshot* snapshot = nullptr;
        std::unique_ptr<GlobalSnapshotTriggerEditor> editor;
        std::unique_ptr<widgettest::Window> window;
    };
}

using GlobalSnapshotTriggerEditorTest = snapshottriggertest::GlobalSnapshotTriggerEditorTest;

TEST_F (GlobalSnapshotTriggerEditorTest, WithoutATriggerOnlyLearnAndTheLabelShow)
{
    EXPECT_EQ (editor->getWidth(), 152);
    EXPECT_EQ (editor->getHeight(), 92);
    // Bounds are checked for the hidden buttons too. Across, 4 + 68 + 8 + 68 + 4 gives the width
    // of 152; down, the clear button ends at 64 + 24 = 88, leaving 4 of the 92.
    EXPECT_EQ (editor->learnButton.getBounds(), juce::Rectangle<int> (4, 9, 68, 24));
    EXPECT_EQ (editor->editButton.getBounds(), juce::Rectangle<int> (80, 9, 68, 24));
    EXPECT_EQ (editor->clearButton.getBounds(), juce::Rectangle<int> (4, 64, 144, 24));
    EXPECT_EQ (editor->messageLabel.getBounds(), juce::Rectangle<int> (4, 37, 149, 24));
    EXPECT_EQ (editor->messageLabel.getText(), "No Trigger Set");
    EXPECT_EQ (shown(), juce::StringArray ({ "learnButton", "new label" }));
}

TEST_F (GlobalSnapshotTriggerEditorTest, LearnsTheFirstMessageThatIsNotTimingAndReplacesOnRelearning)
{
    widgettest::click (editor->learnButton, { 5, 5 });
    EXPECT_EQ (editor->learnButton.getButtonText(), "Listening..");
    EXPECT_TRUE (editor->learnButton.getToggleState());

    // Clock, active sensing and time-code quarter frames are not learned.
    for (auto status : { 0xf8, 0xfe })
        receive (juce::MidiMessage (status));

    receive (juce::MidiMessage (0xf1, 0x12));
    EXPECT_EQ (editor->learnButton.getButtonText(), "Listening..");
    EXPECT_TRUE (triggersOf (snapshot).isEmpty());

    receive (juce::MidiMessage::controllerEvent (1, 7, 100));
    EXPECT_EQ (editor->learnButton.getButtonText(), "Learn");
    EXPECT_FALSE (editor->learnButton.getToggleState());
    EXPECT_EQ (editor->messageLabel.getText(), "Controller 7 - 100");
    EXPECT_EQ (shown(), juce::StringArray ({ "learnButton", "new label", "editButton", "clearButton" }));

    widgettest::click (editor->learnButton, { 5, 5 });
    receive (juce::MidiMessage::noteOn (2, 61, (juce::uint8) 90));
    ASSERT_EQ (triggersOf (snapshot).size(), 1) << "relearning replaces";
    EXPECT_TRUE (sameBytes (triggersOf (snapshot)[0], juce::MidiMessage::noteOn (2, 61, (juce::uint8) 90)));
    EXPECT_EQ (editor->messageLabel.getText(), "Note On 61 (C#)");

    // Once learned, the message recalls the snapshot.
    juce::String other ("Other");
    list().addNewSnapshot (other);
    // The new snapshot must have taken over as the active one, or the wait below would succeed
    // without any recall.
    ASSERT_NE (list().getActiveSnapshot(), snapshot);
    list().handleIncomingMidiMessage (nullptr, juce::MidiMessage::noteOn (2, 61, (juce::uint8) 90));
    EXPECT_TRUE (velmora::test::dispatchMessagesUntil ([this] { return list().getActiveSnapshot() == snapshot; }, 10000));
}

TEST_F (GlobalSnapshotTriggerEditorTest, RemoveTriggerRemovesEveryTriggerOfTheSnapshot)
{
    juce::String otherName ("Other");
    auto* other = list().addNewSnapshot (otherName);
    // This trigger is set first, so it is written as child 0 and the one for snapshot as child 1,
    // which is the child copied below.
    list().setMidiTrigger (juce::MidiMessage::controllerEvent (1, 1, 1), other);
    list().setMidiTrigger (juce::MidiMessage::controllerEvent (1, 2, 2), snapshot);

    // A second trigger of the same snapshot, as a project from elsewhere may hold.
    const auto id = snapshot->getId();
    juce::ValueTree section (ProjectIDs::globalSnapshots);
    list().writeToValueTree (section);
    auto triggers = section.getChildWithName (ProjectIDs::globalSnapshotTriggers);
    // The copy keeps whatever ties the trigger to its snapshot; only the message bytes are
    // changed, to controller 3 with value 3.
    auto second = triggers.getChild (1).createCopy();
    const auto third = juce::MidiMessage::controllerEvent (1, 3, 3);
    second.setProperty (ProjectIDs::triggerMessage, juce::MemoryBlock (third.getRawData(), (size_t) third.getRawDataSize()), nullptr);
    triggers.appendChild (second, nullptr);

    list().clear();
    list().readFromValueTree (section);
    // Clearing the list has invalidated the old pointers, so the snapshot is found by the id taken
    // beforehand. For the same reason the other one is reached below by index 1 and not through
    // its old pointer.
    snapshot = list().findSnapshotById (id);
    open();
    ASSERT_EQ (triggersOf (snapshot).size(), 2);

    editor->updateDisplay();
    // With two triggers the label shows the first, controller 2, and not the added controller 3.
    EXPECT_EQ (editor->messageLabel.getText(), "Controller 2 - 2");
    widgettest::click (editor->clearButton, { 5, 5 });

    EXPECT_TRUE (triggersOf (snapshot).isEmpty());
    EXPECT_EQ (triggersOf (list().getSnapshot (1)).size(), 1) << "the other snapshot's stays";
    EXPECT_EQ (editor->messageLabel.getText(), "No Trigger Set");
    EXPECT_EQ (shown(), juce::StringArray ({ "learnButton", "new label" }));
}

TEST_F (GlobalSnapshotTriggerEditorTest, TheMessageEditorStoresItsOwnCopyThroughTheList)
{
    list().setMidiTrigger (juce::MidiMessage::controllerEvent (1, 7, 100), snapshot);
    // The trigger was set directly on the list, so the display is refreshed before the Edit button
    // is clicked.
    editor->updateDisplay();

    auto* box = openEditBox();
    ASSERT_NE (box, nullptr);
    auto& messageEditor = box->getEditor();
    EXPECT_EQ (messageEditor.numberSlider.getValue(), 7.0);

    messageEditor.numberSlider.setValue (9, juce::sendNotificationSync);
    velmora::test::dispatchMessages();
    EXPECT_EQ (editor->messageLabel.getText(), "Controller 9 - 100") << "the label follows at once";
    EXPECT_TRUE (sameBytes (triggersOf (snapshot)[0], juce::MidiMessage::controllerEvent (1, 9, 100)));

    // The trigger removed while the box is open (a click elsewhere would close the box, so not by
    // the mouse): the box edits its copy, and an edit stores it again.
    editor->clearButton.triggerClick();
    // triggerClick() only posts the click, so nothing is removed until messages are dispatched.
    velmora::test::dispatchMessages();
    ASSERT_TRUE (triggersOf (snapshot).isEmpty());
    messageEditor.valueSlider.setValue (5, juce::sendNotificationSync);
    velmora::test::dispatchMessages();
    ASSERT_EQ (triggersOf (snapshot).size(), 1);
    // The box's copy still had controller 9 from the earlier edit, so changing the value from 100
    // to 5 stores 9 with 5.
    EXPECT_TRUE (sameBytes (triggersOf (snapshot)[0], juce::MidiMessage::controllerEvent (1, 9, 5)));

    // Relearned meanwhile: replaced, and the box's next edit replaces it again.
    editor->learnButton.triggerClick();
    velmora::test::dispatchMessages();
    receive (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 1));
    messageEditor.numberSlider.setValue (10, juce::sendNotificationSync);
    velmora::test::dispatchMessages();
    ASSERT_EQ (triggersOf (snapshot).size(), 1);
    // The learned note does not reach the box's copy: the edit stores controller 10 with the value
    // 5 set before, and the note is gone.
    EXPECT_TRUE (sameBytes (triggersOf (snapshot)[0], juce::MidiMessage::controllerEvent (1, 10, 5)));

    // The trigger editor closed, then the snapshot deleted, then a project loaded: edits store nothing.
    editor.reset();
    window.reset();
    messageEditor.valueSlider.setValue (6, juce::sendNotificationSync);
    velmora::test::dispatchMessages();
    EXPECT_TRUE (sameBytes (triggersOf (snapshot)[0], juce::MidiMessage::controllerEvent (1, 10, 6)));

    // From here snapshot dangles, so the checks look at the whole trigger list instead of calling
    // triggersOf().
    list().removeSnapshot (snapshot);
    messageEditor.valueSlider.setValue (7, juce::sendNotificationSync);
    velmora::test::dispatchMessages();
    EXPECT_TRUE (list().getMidiTriggers().isEmpty());

    projects().resetToEmptyProject();
    messageEditor.numberSlider.setValue (11, juce::sendNotificationSync);
    velmora::test::dispatchMessages();
    EXPECT_TRUE (list().getMidiTriggers().isEmpty());
    // The copy went on taking edits that were not stored: value 7 was set after the snapshot was
    // deleted, number 11 after the project was reset.
    EXPECT_TRUE (sameBytes (box->getMessage(), juce::MidiMessage::controllerEvent (1, 11, 7)));
}

// Learning, editing and removing a trigger in the editor are edits of the project, which keeps the
// triggers: closing asks to save, and "No" leaves the saved file as it was.
TEST_F (GlobalSnapshotTriggerEditorTest, LearningEditingAndRemovingATriggerAskBeforeClosing)
{
    list().setMidiTrigger (juce::MidiMessage::controllerEvent (1, 7, 100), snapshot);
    const auto file = save ("Show");
    juce::MemoryBlock saved;
    ASSERT_TRUE (file.loadFileAsData (saved));

    // Each edit is a function returning void, as ASSERT_NE requires. A failed assertion inside one
    // leaves only that function, and the loop continues with its own checks.
    const std::pair<const char*, std::function<void()>> edits[] =
    {
        { "learned",  [this] { widgettest::click (editor->learnButton, { 5, 5 });
                               receive (juce::MidiMessage::noteOn (2, 61, (juce::uint8) 90)); } },
        { "edited",   [this] { auto* box = openEditBox();
                               ASSERT_NE (box, nullptr);
                               box->getEditor().numberSlider.setValue (9, juce::sendNotificationSync);
                               velmora::test::dispatchMessages(); } },
        { "removed",  [this] { widgettest::click (editor->clearButton, { 5, 5 }); } },
    };

    for (const auto& [what, edit] : edits)
    {
        SCOPED_TRACE (what);
        {
            // Scoped to the opening, so these scripted answers are gone before the ones for
            // closing are set up.
            velmora::test::ScriptedDialogs declineBackups;
            ASSERT_TRUE (openProject (file, false));
        }

        ASSERT_TRUE (velmora::test::deliverPendingMessages());
        // The starting point: opening alone must leave nothing unsaved, or the save question below
        // would not prove that the edit caused it.
        ASSERT_FALSE (projects().hasUnsavedChanges());
        // Each round reopens the file and so starts from the one saved trigger; the snapshot is
        // fetched anew because loading rebuilds the list.
        snapshot = list().getSnapshot (0);
        open();

        edit();
        // Learning and editing replace the saved trigger, so one remains; removing leaves none.
        ASSERT_EQ (list().getMidiTriggers().size(), juce::String (what) == "removed" ? 0 : 1);

        velmora::test::ScriptedDialogs answers ({ "no" });
        EXPECT_TRUE (closeProject (true));
        // Exactly one dialog may appear, so an additional question would fail here as well as a
        // missing one.
        EXPECT_EQ (answers.titles, juce::StringArray ({ "Save Project?" }));

        juce::MemoryBlock bytes;
        EXPECT_TRUE (file.loadFileAsData (bytes) && bytes == saved);
    }
}
