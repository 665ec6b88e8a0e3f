/*
 * Drives the MIDI filter editor through its buttons, combo box and sliders and checks what ends up
 * in the filter it edits. The filter belongs to a separate properties object, so rules are read
 * back from there and not from the widgets. One fixture holds a bare editor, where clicks and
 * edits act synchronously. The other puts the filter section in a desktop window and opens the
 * editor as a dialog, where closing needs messages to be dispatched. Change messages are counted
 * alongside, because adding and editing a rule send none while removing one does.
 */
#include <gtest/gtest.h>

#include "../controllers/SettingsDialogKit.h"
#include "app/DispatchMessages.h"
#include "processors/MidiProperties.h"
#include "ui/plugins/MidiFilterEditor.h"
#include "ui/plugins/MidiFilterTab.h"
#include "ui/shell/NamedParts.h"

using velmora::test::ChangeCounter;
using velmora::test::dispatchMessages;

namespace
{
    // An editor without a dialog around it, bound to the filter inside props. Member order
    // matters: props is declared before editor, so it is built first and destroyed last, and the
    // filter outlives the editor that refers to it.
    struct MidiFilterEditorTest  : public ::testing::Test
    {
        MidiFilterEditorTest()
        {
            // The callback just counts, so a test can tell whether "Ok" reported the close and how
            // often.
            editor = std::make_unique<MidiFilterEditor> (props.filter, [this] { ++closeCalls; });
        }

        // The row count comes from the editor and the rules from the filter, so this would read
        // past the entries if the editor reported more rows than the filter holds. After
        // releaseFilter() the count is 0 and the result is empty, whatever the filter still
        // contains.
        juce::StringArray rows()
        {
            juce::StringArray texts;

            for (int i = 0; i < editor->getNumRows(); ++i)
                texts.add (MidiFilterEditor::getRowText (props.filter.getEntries()[(size_t) i]));

            return texts;
        }

        /** The controls of the current rule, which are enabled and disabled together. */
        std::vector<juce::Component*> valueControls()
        {
            auto& e = *editor;
            // addButton and okButton are left out because they stay enabled without a rule. A new
            // rule control has to be added here too, or the enabled counts will not notice it.
            return { &e.toggleNoteOn, &e.toggleNoteOff, &e.toggleNoteOnOff, &e.toggleController, &e.toggleProgram,
                     &e.togglePitch, &e.toggleAfterTouch, &e.toggleActiveSense, &e.modeCombo, &e.sliderMessageNr,
                     &e.sliderFrom, &e.sliderTo, &e.removeButton };
        }

        // A count instead of a yes or no, so that 0 and the full size of valueControls() can both
        // be checked; a set that is partly enabled matches neither.
        int countEnabled()
        {
            int n = 0;

            for (auto* c : valueControls())
                n += c->isEnabled() ? 1 : 0;

            return n;
        }

        // Calls the click handler directly, so the rule is in the filter when this returns,
        // without a message loop.
        void addRule()
        {
            editor->buttonClicked (&editor->addButton);
        }

        VmProcessorBase::MidiProperties props;
        int closeCalls = 0;
        std::unique_ptr<MidiFilterEditor> editor;
    };

    /** Types into a slider's text box as the user does. */
    void typeInto (juce::Slider& slider, const juce::String& text)
    {
        // The text box is an internal child of the slider, so it is found by its type. The
        // synchronous notification makes the slider parse and limit the text before this returns.
        // For a slider without a text box nothing happens, and no failure is reported.
        for (auto* child : slider.getChildren())
            if (auto* box = dynamic_cast<juce::Label*> (child))
                box->setText (text, juce::sendNotificationSync);
    }
}

TEST (MidiFilterEditorRows, TextOfEachModeAndType)
{
    struct Case { MidiFilterEntry entry; const char* text; };

    // The fields are type, mode, lower bound, upper bound and message number. Mode 0 prints the
    // number, 1 the range and 2 "All". Values are printed as stored: the range 90 to 10 is not
    // swapped, -5 is not limited, and type 12, which has no name, leaves the leading space before
    // "Number 4".
    const Case cases[] =
    {
        { { filterController, 0, 0, 127, 7 },            "Controller Number 7" },
        { { filterNoteOn, 1, 36, 59, 0 },                "Note On Message between 36 and 59" },
        { { filterPitchWheel, 2, 0, 127, 0 },            "All Pitch Wheel messages" },
        { { filterAfterTouch, 0, 0, 0, 3 },              "After Touch Number 3" },
        { { filterNoteOnAndOff, 1, 90, 10, 0 },          "Note On & Off Message between 90 and 10" },
        { { filterProgramChange, 0, 0, 0, -5 },          "Program Change Number -5" },
        { { filterActiveSense, 7, 0, 0, 0 },             "Active Sense" },
        { { 12, 0, 0, 0, 4 },                            " Number 4" }
    };

    for (const auto& c : cases)
        EXPECT_EQ (MidiFilterEditor::getRowText (c.entry), c.text);
}

// Every part by its name, with its text, place and tooltip, in the editor's 600 x 300.
TEST_F (MidiFilterEditorTest, NamesEachPart)
{
    using R = juce::Rectangle<int>;
    using T = juce::String;
    const T numberTip ("Set the message number to filter");

    // Places are x, y, width and height within the editor. The type toggles are 20 high but 16
    // apart, so neighbours overlap by 4 pixels: the first covers 24 to 44 and the second starts at
    // 40.
    widgettest::expectNamedParts (*editor, {
        { "labelMsgType",      T ("Message Type:"),  R (0, 0, 150, 24) },
        { "toggleNoteOn",      T ("Note On"),        R (8, 24, 150, 20),   T ("Sent when key is pressed") },
        { "toggleNoteOff",     T ("Note Off"),       R (8, 40, 150, 20),   T ("Sent when key is released") },
        { "toggleNoteOnOff",   T ("Note On & Off"),  R (8, 56, 150, 20),   T ("Sent when key is changed") },
        { "toggleController",  T ("Controller"),     R (8, 72, 150, 20),   T ("Sent when a controller is changed") },
        { "toggleProgram",     T ("Program Change"), R (8, 88, 150, 20),   T ("Sent to change preset on a device") },
        { "togglePitch",       T ("Pitch Wheel"),    R (8, 104, 150, 20),  T() },
        { "toggleAfterTouch",  T ("Aftertouch"),     R (8, 120, 150, 20),  T() },
        { "toggleActiveSense", T ("Active Sense"),   R (8, 136, 150, 20),
          T ("Some devices send this message to let other devices know that there is still a good MIDI connection between the two") },
        { "labelMode",         T ("Mode:"),          R (0, 152, 150, 24) },
        { "labelMessageNr",    T ("Message Nr:"),    R (128, 152, 80, 24) },
        { "modeCombo",         {},                   R (8, 176, 112, 24),  T ("Change how the message is filtered") },
        { "sliderMessageNr",   {},                   R (136, 176, 64, 24), numberTip },
        { "labelRange",        T ("Range:"),         R (0, 200, 64, 24) },
        { "sliderFrom",        {},                   R (8, 224, 64, 24),   numberTip },
        { "labelTo",           T ("To"),             R (80, 224, 24, 24) },
        { "sliderTo",          {},                   R (112, 224, 64, 24), numberTip },
        { "AddButton",         T ("Add New"),        R (192, 21, 77, 24),  T ("Add a new filter with the current settings") },
        { "RemoveButton",      T ("Remove"),         R (192, 49, 77, 24),  T ("Remove selected filter") },
        { "okButton",          T ("Ok"),             R (6, 268, 62, 24),   T ("Close filter editor") },
        { "listBox",           {},                   R (276, 0, 324, 300) },
    });

    // Joining text and id lets one comparison cover both. The id is the rule's mode plus one, so
    // "Specific" has id 1 and mode 0, because juce::ComboBox keeps id 0 for "nothing selected".
    juce::StringArray modes;

    for (int i = 0; i < editor->modeCombo.getNumItems(); ++i)
        modes.add (editor->modeCombo.getItemText (i) + "=" + juce::String (editor->modeCombo.getItemId (i)));

    EXPECT_EQ (modes, juce::StringArray ({ "Specific=1", "Range=2", "All=3" }));
    EXPECT_EQ (editor->modeCombo.getTextWhenNoChoicesAvailable(), "(no choices)");
}

TEST_F (MidiFilterEditorTest, NewEditorHasNothingToEditUntilARuleIsAdded)
{
    EXPECT_EQ (editor->getWidth(), 600);
    EXPECT_EQ (editor->getHeight(), 300);
    EXPECT_EQ (editor->getNumRows(), 0);
    // Note On is already marked although there is no rule yet; the toggle is disabled along with
    // the other rule controls.
    EXPECT_TRUE (editor->toggleNoteOn.getToggleState());
    EXPECT_EQ (countEnabled(), 0);
    EXPECT_TRUE (editor->addButton.isEnabled());
    EXPECT_TRUE (editor->okButton.isEnabled());

    // Created before the rule is added, so a change message caused by adding would be counted.
    ChangeCounter changes (props);
    addRule();

    // The new rule is in the filter at once, listed, selected and editable.
    ASSERT_EQ (props.filter.getEntries().size(), 1u);
    // Type 0 is Note On and mode 0 is "Specific". The unused range already spans 0 to 127, so a
    // later switch to "Range" starts with the full range.
    EXPECT_EQ (props.filter.getEntries()[0], (MidiFilterEntry { 0, 0, 0, 127, 0 }));
    EXPECT_EQ (rows(), juce::StringArray ("Note On Number 0"));
    EXPECT_EQ (editor->listBox.getSelectedRow(), 0);
    EXPECT_EQ (editor->getCurrentIndex(), 0);
    EXPECT_EQ (countEnabled(), (int) valueControls().size());
    EXPECT_EQ (editor->modeCombo.getText(), "Specific");
    EXPECT_TRUE (editor->labelMessageNr.isVisible());
    EXPECT_TRUE (editor->sliderMessageNr.isVisible());

    // Hidden is not the same as disabled: the two range sliders are part of the enabled count
    // above although this mode does not show them.
    for (auto* hidden : std::initializer_list<juce::Component*> { &editor->labelRange, &editor->sliderFrom, &editor->labelTo, &editor->sliderTo })
        EXPECT_FALSE (hidden->isVisible()) << hidden->getName();

    EXPECT_EQ (changes.take(), 0) << "adding sends no change message";

    // "Ok" outside a dialog: the close callback runs once, and nothing else happens.
    editor->buttonClicked (&editor->okButton);
    EXPECT_EQ (closeCalls, 1);
    EXPECT_EQ (changes.take(), 0);
}

TEST_F (MidiFilterEditorTest, ModeTypeAndNumbersEditTheRuleInTheFilter)
{
    ChangeCounter changes (props);
    addRule();

    // Id 2 stands for mode 1, "Range". The synchronous notification runs the editor's handler
    // before the next line, so the rule can be checked straight away.
    editor->modeCombo.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (rows(), juce::StringArray ("Note On Message between 0 and 127"));
    EXPECT_TRUE (editor->labelRange.isVisible());
    EXPECT_TRUE (editor->labelTo.isVisible());
    EXPECT_TRUE (editor->sliderFrom.isVisible());
    EXPECT_TRUE (editor->sliderTo.isVisible());
    EXPECT_FALSE (editor->sliderMessageNr.isVisible());
    EXPECT_EQ (editor->sliderFrom.getValue(), 0.0);
    EXPECT_EQ (editor->sliderTo.getValue(), 127.0);

    editor->sliderFrom.setValue (36.0, juce::sendNotificationSync);
    editor->sliderTo.setValue (59.0, juce::sendNotificationSync);
    EXPECT_EQ (rows(), juce::StringArray ("Note On Message between 36 and 59"));

    // "All" hides the number and the range but keeps their values in the rule: 36 and 59 are still
    // there in the comparison near the end of this test.
    editor->modeCombo.setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (rows(), juce::StringArray ("All Note On messages"));

    for (auto* hidden : std::initializer_list<juce::Component*> { &editor->labelRange, &editor->sliderFrom, &editor->labelTo,
                                                                  &editor->sliderTo, &editor->labelMessageNr, &editor->sliderMessageNr })
        EXPECT_FALSE (hidden->isVisible()) << hidden->getName();

    // A click on a type toggle; the radio group switches Note On off without changing the rule back.
    editor->toggleAfterTouch.setToggleState (true, juce::sendNotificationSync);
    EXPECT_FALSE (editor->toggleNoteOn.getToggleState());
    EXPECT_EQ (rows(), juce::StringArray ("All After Touch messages"));

    editor->modeCombo.setSelectedId (1, juce::sendNotificationSync);
    // 200 lies above the slider's maximum, so the slider limits it to 127, and that limited value
    // is what reaches the rule.
    typeInto (editor->sliderMessageNr, "200");
    EXPECT_EQ (editor->sliderMessageNr.getValue(), 127.0);
    // Mode 0 again, with the range from the earlier edit kept although "Specific" does not use it.
    EXPECT_EQ (props.filter.getEntries()[0], (MidiFilterEntry { filterAfterTouch, 0, 36, 59, 127 }));
    EXPECT_EQ (rows(), juce::StringArray ("After Touch Number 127"));

    EXPECT_EQ (changes.take(), 0) << "edits send no change message";
}

TEST_F (MidiFilterEditorTest, EveryChangePublishesAWholeNewList)
{
    // The audio thread reads the published list without a lock, so the editor never changes it in place.
    addRule();
    // Kept as an address to compare with. The list behind it may be gone once an edit has replaced
    // it, so it must not be read through this pointer.
    const auto* published = &props.filter.getEntries();

    editor->sliderMessageNr.setValue (64.0, juce::sendNotificationSync);
    EXPECT_NE (&props.filter.getEntries(), published) << "a new list replaced the one being read";
    EXPECT_EQ (props.filter.getEntries()[0].msgNumber, 64);

    // 0x90 is a note-on for channel 1, followed by the note and a velocity of 100. The rule is
    // Note On with the specific number 64, so note 64 is removed and 65 passes, which shows that
    // filtering uses the new list right after the edit.
    const juce::uint8 note64[] = { 0x90, 64, 100 }, note65[] = { 0x90, 65, 100 };
    EXPECT_TRUE (props.filter.removes (note64, 3));
    EXPECT_FALSE (props.filter.removes (note65, 3));
}

TEST_F (MidiFilterEditorTest, RemoveSelectsTheRowBeforeAndSendsOneChangeMessage)
{
    for (int i = 0; i < 3; ++i)
    {
        // Adding selects the new rule, so the slider below edits that one. The three rules get the
        // numbers 10, 11 and 12, by which they are recognised later.
        addRule();
        editor->sliderMessageNr.setValue (10.0 + i, juce::sendNotificationSync);
    }

    // Created after the setup, so the counts below belong to the removals.
    ChangeCounter changes (props);

    // Nothing selected: nothing removed.
    editor->listBox.deselectAllRows();
    EXPECT_EQ (editor->getCurrentIndex(), -1);
    editor->buttonClicked (&editor->removeButton);
    EXPECT_EQ (props.filter.getEntries().size(), 3u);
    EXPECT_EQ (changes.take(), 0);

    // Row 1 holds number 11. Removing it leaves 10 and 12, moves the selection to row 0 and loads
    // that rule's 10 into the slider.
    editor->listBox.selectRow (1);
    editor->buttonClicked (&editor->removeButton);
    EXPECT_EQ (rows(), juce::StringArray ("Note On Number 10", "Note On Number 12"));
    EXPECT_EQ (editor->listBox.getSelectedRow(), 0);
    EXPECT_EQ (editor->getCurrentIndex(), 0);
    EXPECT_EQ (editor->sliderMessageNr.getValue(), 10.0);
    EXPECT_EQ (changes.take(), 1);

    // Row 0 has no row before it, so nothing is selected afterwards even though a rule is left.
    // The index goes back to -1 and the rule controls are disabled.
    editor->buttonClicked (&editor->removeButton);
    EXPECT_EQ (rows(), juce::StringArray ("Note On Number 12"));
    EXPECT_EQ (editor->listBox.getNumSelectedRows(), 0);
    EXPECT_EQ (editor->getCurrentIndex(), -1);
    EXPECT_EQ (countEnabled(), 0);
    EXPECT_EQ (changes.take(), 1);

    // The last row: the row before it becomes current.
    addRule();
    // The rule just added sits selected in row 1, so this click removes it again and the selection
    // falls back to row 0.
    editor->buttonClicked (&editor->removeButton);
    EXPECT_EQ (rows(), juce::StringArray ("Note On Number 12"));
    EXPECT_EQ (editor->getCurrentIndex(), 0);
}

TEST_F (MidiFilterEditorTest, AReleasedEditorNoLongerReachesTheFilter)
{
    addRule();
    // Cuts the editor off from the filter while the panel still exists. A dialog needs this,
    // because its panel can stay around for a while after the section has moved on to other
    // properties.
    editor->releaseFilter();

    editor->buttonClicked (&editor->addButton);
    editor->sliderMessageNr.setValue (30.0, juce::sendNotificationSync);
    // The editor reports no rows although the filter still holds one.
    EXPECT_EQ (editor->getNumRows(), 0);
    EXPECT_EQ (countEnabled(), 0);
    ASSERT_EQ (props.filter.getEntries().size(), 1u);
    // Still the number from the first add: neither the second add nor the 30 got through.
    EXPECT_EQ (props.filter.getEntries()[0].msgNumber, 0);
}

//==============================================================================
namespace
{
    // The filter section in a visible desktop window, so that its Edit button can open the editor
    // as a dialog. Members are destroyed in reverse order, so tab goes before the window that
    // contains it and the properties it shows.
    struct MidiFilterDialogTest  : public ::testing::Test
    {
        MidiFilterDialogTest()
        {
            // The pointer is set before update(), which brings the section into line with the
            // properties it finds there.
            tab.midiProperties = &props;
            tab.update();
            window.addAndMakeVisible (tab);
            window.setBounds (100, 100, 300, 200);
            window.addToDesktop (0);
            window.setVisible (true);
        }

        ~MidiFilterDialogTest() override
        {
            // A test that stops at a failed ASSERT can leave its dialog open. This body runs
            // before the members are destroyed, so props still exists while the dialogs are
            // closed.
            controllertest::closeDialogs<MidiFilterEditor>();
        }

        MidiFilterEditor* open()
        {
            // triggerClick() posts the click as a message instead of running it at once, so the
            // dialog does not exist yet when the lambda returns. Callers check the result for null
            // before using it.
            return controllertest::openDialog<MidiFilterEditor> ([this] { tab.editFilterButton.triggerClick(); });
        }

        VmProcessorBase::MidiProperties props;
        juce::Component window;
        MidiFilterTab tab;
    };
}

TEST_F (MidiFilterDialogTest, OkRunsTheCloseCallbackOnceEscapeNot)
{
    ChangeCounter changes (props);
    auto* editor = open();
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getFilter(), &props.filter);

    auto* dialog = editor->findParentComponentOfClass<juce::DialogWindow>();
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getName(), "Midi Filter Editor");
    EXPECT_EQ (editor->getWidth(), 600);
    EXPECT_EQ (editor->getHeight(), 300);

    // Escape: closed, the section not refreshed.
    editor->buttonClicked (&editor->addButton);
    // keyPressed() is virtual, so the call through juce::Component still reaches the dialog's own
    // key handling.
    static_cast<juce::Component*> (dialog)->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    // The panel does not have to be gone when the key handler returns, so messages are dispatched
    // until it is, for up to 20000 ms.
    ASSERT_TRUE (velmora::test::dispatchMessagesUntil ([] { return controllertest::findDialogPanel<MidiFilterEditor>() == nullptr; }, 20000));
    EXPECT_EQ (tab.filterContent.getText(), "Filter is empty");
    EXPECT_EQ (props.filter.getEntries().size(), 1u) << "the rule was added all the same";

    // Ok: the close callback refreshes the section.
    editor = open();
    ASSERT_NE (editor, nullptr);
    // The rule added before Escape is still in the filter, so this one makes two, the number in
    // the text expected below.
    editor->buttonClicked (&editor->addButton);
    controllertest::clickAndClose<MidiFilterEditor> (editor->okButton);
    EXPECT_EQ (controllertest::findDialogPanel<MidiFilterEditor>(), nullptr);
    EXPECT_EQ (tab.filterContent.getText(), "Filter has 2 Items");
    EXPECT_EQ (changes.take(), 0) << "adding and Ok send no change message";
}

TEST_F (MidiFilterDialogTest, TheDialogClosesWhenTheSectionShowsOtherProperties)
{
    auto* editor = open();
    ASSERT_NE (editor, nullptr);
    // A SafePointer becomes null when its component is deleted, so the test can watch the panel
    // disappear without owning it or touching freed memory.
    juce::Component::SafePointer<MidiFilterEditor> shown (editor);

    VmProcessorBase::MidiProperties other;
    tab.midiProperties = &other;
    // The open editor still refers to props.filter, which the section no longer shows. The update
    // has to cut that link at once, before the dialog itself has gone.
    tab.update();

    // Released at once, gone soon after.
    if (shown != nullptr)
        EXPECT_EQ (shown->getFilter(), nullptr);

    EXPECT_TRUE (velmora::test::dispatchMessagesUntil ([&] { return shown == nullptr; }, 20000));

    // Going away closes it as well.
    {
        // A section with its own scope: its destructor, at the closing brace, has to close the
        // dialog it opened, while props and the window live on.
        MidiFilterTab second;
        second.midiProperties = &props;
        second.update();
        window.addAndMakeVisible (second);
        shown = controllertest::openDialog<MidiFilterEditor> ([&] { second.editFilterButton.triggerClick(); });
        ASSERT_NE (shown, nullptr);
    }

    // The panel may be deleted some messages later than its section, hence the second wait.
    EXPECT_TRUE (velmora::test::dispatchMessagesUntil ([&] { return shown == nullptr; }, 20000));
}
