/*
 * Exercises a form that edits one MIDI message in place, and the function that puts a message into
 * words. The fixture owns the message and gives the editor its address, so a test reads the
 * outcome of an edit straight from the fixture's bytes. A test usually loads a message with show,
 * which also empties the change counter, presets some controls silently, then fires one control.
 * It compares the bytes, the lit type button and the number of changes announced.
 */
#include "ui/cues/MidiMessageEditor.h"
#include "PartsTable.h"

#include "app/DispatchMessages.h"
#include "ui/panels/PanelTestKit.h"
#include "ui/shell/WidgetWindow.h"

#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>

// Named: the test sources are compiled in batches, where unnamed namespaces meet.
namespace midimessageeditortest
{
    /** The editor on the screen, pointed at a message the fixture keeps. */
    struct MidiMessageEditorTest  : public ::testing::Test
    {
        // The editor gets the address of the fixture's copy, so later edits land in message.
        // valueHidden is set before the refresh, because the refresh is what shows or hides the
        // value slider.
        void show (const juce::MidiMessage& start, bool valueHidden = false)
        {
            message = start;
            editor.valueHidden = valueHidden;
            editor.message = &message;
            editor.refreshFromMessage();
            changes.take();   // the channel box's own notification of what it shows
        }

        // A missing button ends this function through ASSERT_NE before the pointer is used, but
        // the calling test runs on.
        void click (const char* name)
        {
            auto* button = paneltest::findNamed<juce::Button> (editor, name);
            ASSERT_NE (button, nullptr) << name;
            widgettest::click (*button, { 10, 10 });
        }

        // Collects the type buttons that are switched on, in the order of the list below. An empty
        // result means that the message is none of the four types.
        std::vector<const char*> litButtons()
        {
            std::vector<const char*> lit;

            for (auto* name : { "msgTypeNoteOn", "msgTypeNoteOff", "msgTypeController", "msgTypeProgramChange" })
                if (paneltest::findNamed<juce::Button> (editor, name)->getToggleState())
                    lit.push_back (name);

            return lit;
        }

        // Two pointers cannot convert to int, so the braces choose the constructor that takes a
        // range and copy the raw bytes: a note on 0x92, 60, 100 becomes { 146, 60, 100 }.
        static std::vector<int> bytesOf (const juce::MidiMessage& m)
        {
            return { m.getRawData(), m.getRawData() + m.getRawDataSize() };
        }

        // The window and the counter are built from the editor, so they are declared after it.
        // Members are destroyed in reverse order, which takes both away before the editor goes.
        MidiMessageEditor editor;
        widgettest::Window window { editor, { 0, 0, 300, 150 } };
        velmora::test::ChangeCounter changes { editor };
        juce::MidiMessage message;
    };
}

using MidiMessageEditorTest = midimessageeditortest::MidiMessageEditorTest;

// Every part of the form by its name and text.
TEST_F (MidiMessageEditorTest, TheFormNamesEachPart)
{
    using R = juce::Rectangle<int>;
    using T = juce::String;

    // Three captions share the name "new label" and are told apart by text and bounds. The sliders
    // have no text of their own, hence the empty braces.
    cueeditortest::expectParts (editor, {
        { "new label",            T ("Message Type"),   R (0, 0, 150, 24),    {} },
        { "msgTypeNoteOn",        T ("Note On"),        R (1, 27, 150, 20),   {} },
        { "msgTypeNoteOff",       T ("Note Off"),       R (1, 55, 150, 20),   {} },
        { "msgTypeController",    T ("Controller"),     R (1, 83, 150, 20),   {} },
        { "msgTypeProgramChange", T ("Program Change"), R (1, 111, 150, 20),  {} },
        { "msgNumberSlider",      {},                   R (158, 21, 88, 24),  {} },
        { "msgValueSlider",       {},                   R (158, 65, 88, 24),  {} },
        { "new label",            T ("Message number"), R (152, 0, 120, 24),  {} },
        { "new label",            T ("Channel:"),       R (153, 86, 82, 24),  {} },
        { "comboCh",              T ("1"),              R (158, 108, 83, 24), {} },
        { "valueLabel",           T ("Message Value:"), R (152, 43, 114, 24), {} },
    });
}

// show is not called here, so the editor has a null message and stands as its construction and the
// window left it.
TEST_F (MidiMessageEditorTest, BuildsTheFormWithNoMessage)
{
    struct Child { const char* name; juce::Rectangle<int> bounds; };

    for (const auto& c : { Child { "msgTypeNoteOn", { 1, 27, 150, 20 } }, Child { "msgTypeNoteOff", { 1, 55, 150, 20 } },
                           Child { "msgTypeController", { 1, 83, 150, 20 } }, Child { "msgTypeProgramChange", { 1, 111, 150, 20 } },
                           Child { "msgNumberSlider", { 158, 21, 88, 24 } }, Child { "msgValueSlider", { 158, 65, 88, 24 } },
                           Child { "comboCh", { 158, 108, 83, 24 } }, Child { "valueLabel", { 152, 43, 114, 24 } } })
    {
        auto* child = paneltest::findNamed (editor, c.name);
        ASSERT_NE (child, nullptr) << c.name;
        EXPECT_EQ (child->getBounds(), c.bounds) << c.name;
        EXPECT_TRUE (child->isVisible()) << c.name;
    }

    EXPECT_EQ (editor.getWidth(), 300);
    EXPECT_EQ (editor.getHeight(), 150);
    EXPECT_EQ (editor.message, nullptr);
    EXPECT_FALSE (editor.valueHidden);
    EXPECT_EQ (editor.channelBox.getNumItems(), 16);
    EXPECT_EQ (editor.channelBox.getText(), "1");
    // Item ids run one ahead of the indices, so index 9 is channel 10 with id 10. An id of 0 would
    // not do for channel 1, as a JUCE combo box uses 0 for no selection.
    EXPECT_EQ (editor.channelBox.getItemId (9), 10);
    EXPECT_EQ (editor.numberSlider.getMinimum(), 0.0);
    EXPECT_EQ (editor.numberSlider.getMaximum(), 127.0);
    EXPECT_EQ (editor.valueLabel.getText(), "Message Value:");
    EXPECT_EQ (changes.take(), 0);
}

TEST_F (MidiMessageEditorTest, ShowsTheMessageInTheControls)
{
    // The value is checked apart from its visibility, because a hidden slider still holds a
    // number.
    struct Case { const char* what; juce::MidiMessage message; bool valueHidden; std::vector<const char*> lit;
                  int number, value; bool valueShown; juce::String channel; };

    // The rows depend on their order, since sliders carry over from one to the next. The program
    // change sets the number to 5 but leaves the value at 127 from the controller above it, and
    // the pitch bend leaves 20 and 30 from the "value hidden" row. A new or moved row changes what
    // its successors must expect.
    const Case cases[] = {
        { "system exclusive", juce::MidiMessage::createSysExMessage ("\x01\x02\x03\x04", 4), false, {}, 0, 0, true, "" },
        { "note on",         juce::MidiMessage::noteOn (3, 61, (juce::uint8) 100), false, { "msgTypeNoteOn" }, 61, 100, true, "3" },
        { "note off",        juce::MidiMessage (0x85, 12, 40), false, { "msgTypeNoteOff" }, 12, 40, true, "6" },
        { "controller",      juce::MidiMessage::controllerEvent (16, 7, 127), false, { "msgTypeController" }, 7, 127, true, "16" },
        { "program change",  juce::MidiMessage::programChange (2, 5), false, { "msgTypeProgramChange" }, 5, 127, false, "2" },
        { "value hidden",    juce::MidiMessage::controllerEvent (1, 20, 30), true, { "msgTypeController" }, 20, 30, false, "1" },
        // No type of the form: every button off, the sliders keep what they showed, the channel shows.
        { "pitch bend",      juce::MidiMessage (0xe2, 0, 64), false, {}, 20, 30, false, "3" },
    };

    show (juce::MidiMessage::controllerEvent (1, 99, 127));   // earlier values the sysex case must clear

    for (const auto& c : cases)
    {
        show (c.message, c.valueHidden);
        EXPECT_EQ (litButtons(), c.lit) << c.what;
        EXPECT_EQ (editor.numberSlider.getValue(), c.number) << c.what;
        EXPECT_EQ (editor.valueSlider.getValue(), c.value) << c.what;
        EXPECT_EQ (editor.valueSlider.isVisible(), c.valueShown) << c.what;
        // The channel is the low half of the status byte plus one: 0x85 shows 6 and 0xe2 shows 3.
        // System exclusive has no channel, so the box goes blank.
        EXPECT_EQ (editor.channelBox.getText(), c.channel) << c.what;
        // Showing another channel makes the box notify, and that notification writes the channel
        // back. Equal bytes prove that this write leaves the message as it was.
        EXPECT_EQ (bytesOf (message), bytesOf (c.message)) << c.what << ": showing changes nothing";
    }
}

// A click takes the type from the button, the channel from the box and the data from the sliders.
// With index 9 and number 64, Program Change gives 0xc9, 0x40 and drops the value, as that message
// has one data byte. Clicking the button that is already lit rebuilds the message too, here with
// the number moved from 7 to 8.
TEST_F (MidiMessageEditorTest, TypeButtonsRebuildTheMessageFromTheControls)
{
    struct Case { const char* what; juce::MidiMessage start; int channelIndex, number; const char* button;
                  std::vector<int> bytes; bool valueShown; };

    // Row three starts from a program change, which has no value. The 100 in its note comes from
    // the slider, left there by the controller of row two, so these rows depend on their order as
    // well.
    const Case cases[] = {
        { "program change on channel 10", juce::MidiMessage::noteOn (1, 64, (juce::uint8) 90), 9, 64, "msgTypeProgramChange", { 0xc9, 0x40 }, false },
        { "the lit button again",         juce::MidiMessage::controllerEvent (2, 7, 100), 1, 8, "msgTypeController", { 0xb1, 8, 100 }, true },
        { "note on from a program",       juce::MidiMessage::programChange (4, 9), 3, 60, "msgTypeNoteOn", { 0x93, 60, 100 }, true },
        { "note off",                     juce::MidiMessage::controllerEvent (1, 1, 50), 0, 1, "msgTypeNoteOff", { 0x80, 1, 50 }, true },
    };

    for (const auto& c : cases)
    {
        show (c.start);
        // Both presets are silent, so the message still has its old bytes when the button is
        // clicked and the single change counted below belongs to the click.
        editor.channelBox.setSelectedItemIndex (c.channelIndex, juce::dontSendNotification);
        editor.numberSlider.setValue (c.number, juce::dontSendNotification);

        click (c.button);

        EXPECT_EQ (bytesOf (message), c.bytes) << c.what;
        EXPECT_EQ (litButtons(), std::vector<const char*> { c.button }) << c.what;
        EXPECT_EQ (editor.valueSlider.isVisible(), c.valueShown) << c.what;
        EXPECT_EQ (changes.take(), 1) << c.what;
    }
}

// What a slider writes depends on the message. A note gets the one data byte replaced, while a
// controller also takes the channel of the box: index 3 turns 0xb0 into 0xb3. A program change
// reads the number slider alone, so moving the value rewrites the same 5 and still announces it.
// Pitch bend and channel pressure are left alone and nothing is announced.
TEST_F (MidiMessageEditorTest, SlidersWriteByTheMessageType)
{
    struct Case { const char* what; juce::MidiMessage start; int boxIndex; bool numberSlider; int to;
                  std::vector<int> bytes; int messages; };

    const Case cases[] = {
        // A note keeps its status whatever the channel box shows; the box then shows the note's
        // channel again, which announces itself once more.
        { "note on velocity 0",      juce::MidiMessage (0x92, 60, 100), 5, false, 0,  { 0x92, 60, 0 }, 2 },
        { "note number",             juce::MidiMessage (0x82, 60, 100), 5, true,  61, { 0x82, 61, 100 }, 2 },
        { "note on its own channel", juce::MidiMessage (0x92, 60, 100), 2, true,  62, { 0x92, 62, 100 }, 1 },
        { "controller value",        juce::MidiMessage (0xb0, 7, 100), 3, false, 64,  { 0xb3, 7, 64 }, 1 },
        { "program from value",      juce::MidiMessage (0xc1, 5), 1, false, 3,        { 0xc1, 5 }, 1 },
        { "pitch bend is left",      juce::MidiMessage (0xe0, 0, 64), 0, true, 10,    { 0xe0, 0, 64 }, 0 },
        { "channel pressure is left", juce::MidiMessage (0xd0, 20), 0, false, 10,     { 0xd0, 20 }, 0 },
    };

    for (const auto& c : cases)
    {
        show (c.start);
        // Moves the box away from the message's channel in some rows, without telling the editor,
        // to show whether the write follows the box or the status byte.
        editor.channelBox.setSelectedItemIndex (c.boxIndex, juce::dontSendNotification);

        (c.numberSlider ? editor.numberSlider : editor.valueSlider).setValue (c.to, juce::sendNotificationSync);

        EXPECT_EQ (bytesOf (message), c.bytes) << c.what;
        EXPECT_EQ (changes.take(), c.messages) << c.what;
    }

    // JUCE by default counts a note on with velocity 0 as a note off, so dragging the value down
    // to 0 must not switch the lit button.
    show (juce::MidiMessage (0x92, 60, 100));
    editor.valueSlider.setValue (0, juce::sendNotificationSync);
    EXPECT_EQ (litButtons(), std::vector<const char*> { "msgTypeNoteOn" }) << "velocity 0 stays a note on";
}

TEST_F (MidiMessageEditorTest, TheChannelBoxChangesOnlyTheChannel)
{
    show (juce::MidiMessage (0x90, 60, 100));
    // Index 11 is channel 12, whose low half is 11: 0x90 becomes 0x9b and the data bytes stay.
    editor.channelBox.setSelectedItemIndex (11, juce::sendNotificationSync);
    EXPECT_EQ (bytesOf (message), (std::vector<int> { 0x9b, 60, 100 }));
    EXPECT_EQ (changes.take(), 1);

    // A system message keeps its status, yet the choice is still announced.
    show (juce::MidiMessage::createSysExMessage ("\x01\x02\x03", 3));
    const auto sysex = bytesOf (message);
    editor.channelBox.setSelectedItemIndex (4, juce::sendNotificationSync);
    EXPECT_EQ (bytesOf (message), sysex);
    EXPECT_EQ (changes.take(), 1);
}

TEST_F (MidiMessageEditorTest, ShowingAnotherChannelWritesItBackOnce)
{
    show (juce::MidiMessage (0xb0, 7, 100));

    // The new message goes into the object the editor already points at, so the editor needs the
    // refresh to notice it.
    message = juce::MidiMessage (0xb6, 7, 100);
    editor.refreshFromMessage();

    EXPECT_EQ (changes.take(), 1);
    EXPECT_EQ (editor.channelBox.getText(), "7");
    EXPECT_EQ (bytesOf (message), (std::vector<int> { 0xb6, 7, 100 }));

    editor.refreshFromMessage();
    EXPECT_EQ (changes.take(), 0) << "the same channel again is no change";
}

// The message is still null here. The value slider starts visible, so finding it hidden at the end
// shows that handling a control applies valueHidden even with nothing to edit.
TEST_F (MidiMessageEditorTest, WithNoMessageTheControlsAreInert)
{
    editor.valueHidden = true;
    click ("msgTypeController");
    editor.numberSlider.setValue (12, juce::sendNotificationSync);
    editor.channelBox.setSelectedItemIndex (3, juce::sendNotificationSync);

    EXPECT_EQ (changes.take(), 0);
    EXPECT_FALSE (editor.valueSlider.isVisible()) << "the hidden value stays hidden without a message";
    EXPECT_TRUE (editor.valueLabel.isVisible()) << "the caption is the owner's to hide";
}

// The description follows JUCE's reading of a note on with velocity 0 and calls it a note off,
// unlike the form's buttons. The note name comes from the number modulo 12: 61 leaves 1, C#.
// System exclusive counts as a message from six bytes here: three payload bytes make five with F0
// and F7 and read "No Message Set", as does the default message, while four make six and read
// "Sysex".
TEST (MidiMessageDescription, NamesTheMessageWithoutItsChannel)
{
    struct Case { juce::MidiMessage message; const char* text; };

    const Case cases[] = {
        { juce::MidiMessage (0x93, 61, 100), "Note On 61 (C#)" },
        { juce::MidiMessage (0x90, 60, 0), "Note Off 60 (C)" },
        { juce::MidiMessage (0x8f, 71, 20), "Note Off 71 (B)" },
        { juce::MidiMessage (0xb0, 7, 127), "Controller 7 - 127" },
        { juce::MidiMessage (0xcf, 5), "Program Change 5" },
        { juce::MidiMessage (0xe0, 0, 64), "Unknown Midi Message" },
        { juce::MidiMessage (0xd0, 20), "Unknown Midi Message" },
        { juce::MidiMessage(), "No Message Set" },
        { juce::MidiMessage::createSysExMessage ("\x01\x02\x03", 3), "No Message Set" },
        { juce::MidiMessage::createSysExMessage ("\x01\x02\x03\x04", 4), "Sysex" },
        { juce::MidiMessage (0xf8), "Unknown Midi Message" },
    };

    // The rows have no names, so a failure prints the bytes in hex.
    for (const auto& c : cases)
        EXPECT_EQ (midiMessageToDescription (c.message), c.text) << juce::String::toHexString (c.message.getRawData(), c.message.getRawDataSize());
}
