/*
 * Tests the page that edits a cue sending MIDI, and the bank and program form inside it. The form
 * runs alone over a cue without a project, while the page runs over a project that was saved and
 * reopened, with a MIDI output and a plug-in. The cue holds a main message and a list of extra
 * ones, and its format decides which editor shows: 0 the message form, 1 the raw bytes, 2 the bank
 * and program form. Controls write to the cue, and dispatching its change messages refreshes the
 * page.
 */
#include "ProcessorCuePageFixture.h"
#include "PartsTable.h"
#include "../shell/MenuAnswerer.h"

#include "cues/MidiSendCue.h"
#include "engine/AudioCore.h"
#include "engine/MidiHandler.h"
#include "engine/MidiLearnerSender.h"
#include "ui/cues/CueEditorBase.h"
#include "ui/cues/MidiSendCueEditor.h"
#include "ui/cues/PatchBankEditor.h"

using velmora::test::dispatchMessages;

// Named: the test sources are compiled in batches, where unnamed namespaces meet.
namespace midisendcuepagestest
{
    // Widens the raw bytes to int, status byte first, so that the expected lists can mix hex and
    // decimal.
    std::vector<int> bytesOf (const juce::MidiMessage& m)
    {
        return { m.getRawData(), m.getRawData() + m.getRawDataSize() };
    }

    // Puts the main message first and the extra ones after it in their stored order, so that one
    // comparison covers count, order and bytes.
    std::vector<std::vector<int>> messagesOf (const MidiSendCue& cue)
    {
        std::vector<std::vector<int>> all { bytesOf (cue.getMainMessage()) };

        for (auto& extra : cue.getExtraMessages())
            all.push_back (bytesOf (extra));

        return all;
    }

    /** The patch and bank form on the screen over a cue of its own. */
    struct PatchBankEditorTest  : public ::testing::Test
    {
        PatchBankEditorTest()   { cue->addChangeListener (&changes); }
        // The null check serves the test that deletes the cue itself. A cue that a test put in
        // place of the first one does not have the listener, and JUCE ignores its removal.
        ~PatchBankEditorTest() override   { if (cue != nullptr) cue->removeChangeListener (&changes); }

        /** Shows the cue and delivers the channel box's notification, if showing changed it. */
        void show()
        {
            editor.showCue (cue.get());
            dispatchMessages();
        }

        // Declared before the editor, so the cue outlives the form that shows it.
        std::unique_ptr<MidiSendCue> cue { std::make_unique<MidiSendCue>() };
        PatchBankEditor editor;
        widgettest::Window window { editor, { 0, 0, 300, 150 } };
        processortest::ChangeCounter changes;
    };

    /** A MIDI send cue of a saved project (so the project counts as unchanged), a MIDI output device,
        a plug-in that takes MIDI, and the cue's page in a window. */
    struct MidiSendCueEditorTest  : public cueeditortest::ProcessorCuePageFixture
    {
        // The devices and the cue are set up before the project is saved and reopened, which
        // clears the changed flag. The page comes last, as it needs the loaded cue.
        void SetUp() override
        {
            cueeditortest::ProcessorCuePageFixture::SetUp();

            // A skip in the base SetUp ends that function alone, so it is asked for here and again
            // after the plug-in is added.
            if (IsSkipped())
                return;

            addSampler();

            if (IsSkipped())
                return;

            addCue<MidiSendCue>();
            auto& midi = dataModule->getAudioCore().getMidiHandler();
            midi.removeAllOutputDevices();
            midi.addOutputDevice (-1, 70, "Synth", true);
            // Switched off by its last argument: the output menu leaves it out, yet a cue can
            // still refer to it by its id 71.
            midi.addOutputDevice (-1, 71, "Spare", false);
            midi.sendSynchronousChangeMessage();
            dispatchMessages();
            ASSERT_TRUE (openProject (save ("MidiSend"), false));
            // Whatever the load left waiting is delivered now, so that it cannot set the changed
            // flag later.
            ASSERT_TRUE (velmora::test::deliverPendingMessages());
            ASSERT_FALSE (project().changed);

            // Taken from the reopened project, since cue() reads the list at each call.
            list = cues().getCueList (0);
            page = std::make_unique<MidiSendCueEditor> (&cue(), *dataModule);
            window = std::make_unique<widgettest::Window> (*page, juce::Rectangle<int> (0, 0, 600, 400));
        }

        MidiSendCue& cue()   { return *dynamic_cast<MidiSendCue*> (list->getChild (0)); }

        // The index in the box is also the format number the cue stores. The dispatch lets the
        // page swap its editors before the caller looks at them.
        void chooseFormat (int index)
        {
            page->formatBox.setSelectedItemIndex (index, juce::sendNotificationSync);
            dispatchMessages();
        }

        /** Types the text into the raw field and presses Return, as the user does. */
        void typeRaw (const juce::String& text)
        {
            // The field needs the focus before the keys, so that Return reaches it and commits the
            // text.
            page->rawDataEditor.grabKeyboardFocus();
            cueeditortest::retype (page->rawDataEditor, text);
            cueeditortest::pressKey (page->rawDataEditor, juce::KeyPress::returnKey);
        }

        // Gives the texts of the buttons, not their component names, in the order of the list
        // below. An empty result means no type is lit.
        juce::StringArray litTypeButtons()
        {
            juce::StringArray lit;

            for (auto* button : { &page->messageEditor.noteOnButton, &page->messageEditor.noteOffButton,
                                  &page->messageEditor.controllerButton, &page->messageEditor.programChangeButton })
                if (button->getToggleState())
                    lit.add (button->getButtonText());

            return lit;
        }

        /** Opens the output menu with a click on the label and picks the entry; returns the menu's entries. */
        juce::String chooseOutput (const juce::String& entry)
        {
            // An entry the menu does not have dismisses it, which a test uses to check that the
            // output then stays as it was.
            widgettest::MenuAnswerer answerer (entry);
            widgettest::click (page->outputLabel, { 20, 10 });
            EXPECT_TRUE (answerer.waitForMenus());
            return answerer.menus.isEmpty() ? juce::String() : answerer.menus[0];
        }

        // The window shows the page, so it is declared after it and destroyed before it.
        std::unique_ptr<MidiSendCueEditor> page;
        std::unique_ptr<widgettest::Window> window;
    };
}

using midisendcuepagestest::bytesOf;
using midisendcuepagestest::messagesOf;
using PatchBankEditorTest = midisendcuepagestest::PatchBankEditorTest;
using MidiSendCueEditorTest = midisendcuepagestest::MidiSendCueEditorTest;

//==============================================================================

// Every part of the editor by its name and text, at the 300 x 150 the MIDI send page gives it: two
// captions share "lblBank" and two "lblPrg", each caption's text ending in a line feed where it has one.
TEST_F (PatchBankEditorTest, TheEditorNamesEachPart)
{
    using R = juce::Rectangle<int>;
    using T = juce::String;

    cueeditortest::expectParts (editor, {
        { "sliderMSB", {},                        R (7, 95, 140, 24),   {} },
        { "lblBank",   T ("Bank (MSB):\n"),       R (3, 71, 150, 24),   {} },
        { "sliderLSB", {},                        R (156, 95, 140, 24), {} },
        { "lblBank",   T ("Sub Bank (LSB):\n"),   R (151, 71, 140, 24), {} },
        { "sliderPRG", {},                        R (6, 24, 150, 24),   {} },
        { "lblPrg",    T ("Program Number:"),     R (0, 2, 150, 24),    {} },
        { "comboCh",   T ("1"),                   R (177, 24, 83, 24),  {} },
        { "lblPrg",    T ("Channel:"),            R (169, 0, 128, 24),  {} },
    });
}

// The form writes bank select as controllers 0 and 0x20 and then the program change, as a receiver
// applies the bank with the program that follows. Program numbers go out unshifted, 10 as 0x0a and
// 127 as 0x7f. The exception is 128, which does not fit into seven bits: it is written as 0 and a
// stored 0 is shown as 128.
TEST_F (PatchBankEditorTest, WritesBankSubBankAndProgramInThatOrder)
{
    struct Case { const char* what; int channelIndex, bank, subBank, program; std::vector<std::vector<int>> messages; };

    const Case cases[] = {
        { "channel 3",         2, 1, 5, 10,    { { 0xb2, 0x00, 0x01 }, { 0xb2, 0x20, 0x05 }, { 0xc2, 0x0a } } },
        { "program 128",       0, 0, 0, 128,   { { 0xb0, 0x00, 0x00 }, { 0xb0, 0x20, 0x00 }, { 0xc0, 0x00 } } },
        { "highest values",    15, 127, 127, 127, { { 0xbf, 0x00, 0x7f }, { 0xbf, 0x20, 0x7f }, { 0xcf, 0x7f } } },
    };

    for (const auto& c : cases)
    {
        show();
        editor.channelBox.setSelectedItemIndex (c.channelIndex, juce::dontSendNotification);
        editor.bankSlider.setValue (c.bank, juce::dontSendNotification);
        editor.subBankSlider.setValue (c.subBank, juce::dontSendNotification);
        // The other three controls were set silently, so this one notification has to write all
        // three messages from what the form shows.
        editor.programSlider.setValue (c.program, juce::sendNotificationSync);

        EXPECT_EQ (messagesOf (*cue), c.messages) << c.what;
        EXPECT_EQ (cue->getMessageFormat(), MidiSendCue::standardMessage) << c.what << ": the format is the page's";

        // Shown again, every byte comes back to the control that wrote it.
        editor.bankSlider.setValue (50, juce::dontSendNotification);
        // Bank and program are silently moved off their values, so the numbers found after show
        // must have come from the cue's bytes.
        editor.programSlider.setValue (50, juce::dontSendNotification);
        show();
        EXPECT_EQ (editor.bankSlider.getValue(), c.bank) << c.what;
        EXPECT_EQ (editor.subBankSlider.getValue(), c.subBank) << c.what;
        EXPECT_EQ (editor.programSlider.getValue(), c.program) << c.what;
        EXPECT_EQ (editor.channelBox.getSelectedItemIndex(), c.channelIndex) << c.what;
        EXPECT_EQ (messagesOf (*cue), c.messages) << c.what << ": showing writes nothing";
    }
}

TEST_F (PatchBankEditorTest, ChangingOnlyTheChannelRewritesAllThree)
{
    show();
    editor.bankSlider.setValue (1, juce::dontSendNotification);
    editor.subBankSlider.setValue (5, juce::dontSendNotification);
    editor.programSlider.setValue (10, juce::sendNotificationSync);
    dispatchMessages();
    // Zeroed after the dispatch, so that the count covers the channel change and not the three
    // values set up before it.
    changes.changes = 0;

    // Index 6 is channel 7, which puts a 6 into the low half of each status byte. Bank 1, sub bank
    // 5 and program 10 are read from the controls again.
    editor.channelBox.setSelectedItemIndex (6, juce::sendNotificationSync);
    dispatchMessages();

    EXPECT_EQ (messagesOf (*cue), (std::vector<std::vector<int>> { { 0xb6, 0x00, 0x01 }, { 0xb6, 0x20, 0x05 }, { 0xc6, 0x0a } }));
    EXPECT_GE (changes.changes, 1) << "the cue announces the write";
}

// A note has neither bank nor program, so the form shows 0, 0 and 1 for it. In the second case the
// box moves from index 0 to 3, and its notification writes just those numbers on channel 4: 0xb3,
// 0, 0, then 0xb3, 0x20, 0, then 0xc3, 1.
TEST_F (PatchBankEditorTest, ShowingKeepsTheCuesMessagesUntilAControlChanges)
{
    struct Case { const char* what; juce::MidiMessage main; std::vector<std::vector<int>> after; };

    const Case cases[] = {
        // Shown on the channel the box already shows: nothing is written.
        { "note on channel 1", juce::MidiMessage (0x90, 60, 100), { { 0x90, 60, 100 } } },
        // Another channel: the box's own notification rewrites the three messages on it.
        { "note on channel 4", juce::MidiMessage (0x93, 60, 100), { { 0xb3, 0x00, 0x00 }, { 0xb3, 0x20, 0x00 }, { 0xc3, 0x01 } } },
    };

    for (const auto& c : cases)
    {
        cue = std::make_unique<MidiSendCue>();
        cue->setMainMessage (c.main);
        // Puts the box back to channel 1 silently, so that the first case finds its channel
        // already shown and the second has to move the box.
        editor.channelBox.setSelectedItemIndex (0, juce::dontSendNotification);
        show();

        EXPECT_EQ (messagesOf (*cue), c.after) << c.what;
        EXPECT_EQ (editor.bankSlider.getValue(), 0) << c.what;
        EXPECT_EQ (editor.subBankSlider.getValue(), 0) << c.what;
        EXPECT_EQ (editor.programSlider.getValue(), 1) << c.what;
    }
}

// 0xb5 is channel 6, so showing the cue moves the box and leaves a notification waiting. showCue
// is called directly, because the fixture's show would deliver that notification while the cue
// still exists.
TEST_F (PatchBankEditorTest, ACueDeletedWhileTheChannelNotificationWaitsIsLeftAlone)
{
    cue->setMainMessage (juce::MidiMessage (0xb5, 0, 3));
    editor.showCue (cue.get());
    // Taken off by hand, since the fixture's destructor will find no cue to remove it from.
    cue->removeChangeListener (&changes);
    cue.reset();

    dispatchMessages();   // the channel box's notification arrives for a cue that is gone
    // A control moved by the user's hand takes the other path to the cue and must find it gone as
    // well.
    editor.programSlider.setValue (20, juce::sendNotificationSync);
    SUCCEED() << "nothing was written to the deleted cue";
}

//==============================================================================
TEST_F (MidiSendCueEditorTest, ANewCueShowsAStandardMessageWithNothingSet)
{
    EXPECT_EQ (page->formatBox.getText(), "Standard Midi Message");
    // The main message of a new cue has none of the four types and no channel, so no button is lit
    // and the channel box is blank.
    EXPECT_TRUE (litTypeButtons().isEmpty());
    EXPECT_EQ (page->messageEditor.numberSlider.getValue(), 0);
    EXPECT_EQ (page->messageEditor.valueSlider.getValue(), 0);
    EXPECT_EQ (page->messageEditor.channelBox.getText(), "");
    EXPECT_EQ (page->outputLabel.getText(), "No Device Selected");
    EXPECT_TRUE (page->messageEditor.isVisible());
    EXPECT_FALSE (page->rawDataEditor.isVisible());
    EXPECT_FALSE (page->patchEditor.isVisible());
    // The message editor works on the cue's main message in place through this pointer, with no
    // copy to hand back.
    EXPECT_EQ (page->messageEditor.message, &cue().getEditableMainMessage());
    EXPECT_EQ (page->rawDataEditor.getBounds(), juce::Rectangle<int> (215, 24, 375, 88));
    // The flag has been clear since SetUp, so opening the page has not counted as an edit.
    EXPECT_FALSE (project().changed);
}

TEST_F (MidiSendCueEditorTest, TheMessageEditorWritesTheCueAndMarksTheProjectChanged)
{
    widgettest::click (page->messageEditor.controllerButton, { 10, 10 });
    dispatchMessages();

    // The channel box is blank on a new cue, and the message built from the controls lands on
    // channel 1, with both sliders at 0.
    EXPECT_EQ (bytesOf (cue().getMainMessage()), (std::vector<int> { 0xb0, 0, 0 }));
    EXPECT_EQ (litTypeButtons(), juce::StringArray ("Controller"));
    EXPECT_TRUE (project().changed) << "else a quit would lose the edit";
}

// Pairs of digits make bytes, with spaces, commas or nothing between them. Two bytes are too few,
// and the lone 7 in "90 3c 7" does not count as a third. Each pair is the first digit shifted left
// by four, or-ed with the second and cut to a byte. So 7G is 0x70 | 0x10, still 0x70, and zz is
// 0x230 | 0x23, which is 0x233 and leaves 0x33.
TEST_F (MidiSendCueEditorTest, RawTextIsStoredOnlyWhenItMakesMoreThanTwoBytes)
{
    struct Case { const char* text; std::vector<int> stored; };

    const juce::uint8 start[] = { 0xf0, 0x01, 0xf7 };

    const Case cases[] = {
        { "F0 7E 7F 06 01 F7", { 0xf0, 0x7e, 0x7f, 0x06, 0x01, 0xf7 } },
        { "f07f00f7",          { 0xf0, 0x7f, 0x00, 0xf7 } },
        { "90,3C,40",          { 0x90, 0x3c, 0x40 } },
        { "90 3c",             { 0xf0, 0x01, 0xf7 } },
        { "90 3c 7",           { 0xf0, 0x01, 0xf7 } },
        { "F0 7G 00 F7",       { 0xf0, 0x70, 0x00, 0xf7 } },   // g to z are read as digits 16 to 35
        { "90 zz 40 10",       { 0x90, 0x33, 0x40, 0x10 } },
    };

    chooseFormat (1);
    ASSERT_TRUE (page->rawDataEditor.isVisible());
    EXPECT_FALSE (page->messageEditor.isVisible());

    for (const auto& c : cases)
    {
        // Restores the three known bytes for each row, so a refused text shows up as exactly
        // these.
        cue().setMainMessage (juce::MidiMessage (start, 3));
        dispatchMessages();
        // The address is noted before the typing, because the message editor keeps pointing at
        // this object. Storing raw bytes has to fill it and not put another in its place.
        auto* editedObject = &cue().getEditableMainMessage();

        typeRaw (c.text);

        EXPECT_EQ (bytesOf (cue().getMainMessage()), c.stored) << c.text;
        EXPECT_EQ (page->rawDataEditor.getText(), c.text) << "the text stays as typed";
        EXPECT_EQ (page->messageEditor.message, editedObject) << "the message editor still points at the cue's message";
    }

    // Leaving the field commits it as Return does.
    cue().setMainMessage (juce::MidiMessage (start, 3));
    dispatchMessages();
    page->rawDataEditor.grabKeyboardFocus();
    cueeditortest::retype (page->rawDataEditor, "F0 7E 7F 06 01 F7");
    page->learnButton.grabKeyboardFocus();
    dispatchMessages();
    EXPECT_EQ (bytesOf (cue().getMainMessage()), (std::vector<int> { 0xf0, 0x7e, 0x7f, 0x06, 0x01, 0xf7 }));

    // A refresh writes the text anew from the stored bytes, in lower case with a space between
    // them, and so drops the way it was typed.
    page->refreshFromCue();
    EXPECT_EQ (page->rawDataEditor.getText(), "f0 7e 7f 06 01 f7");
    EXPECT_TRUE (project().changed);
}

TEST_F (MidiSendCueEditorTest, OnlyThePatchFormatKeepsTheExtraMessages)
{
    chooseFormat (2);
    EXPECT_TRUE (page->patchEditor.isVisible());
    EXPECT_FALSE (page->messageEditor.isVisible());
    EXPECT_FALSE (page->rawDataEditor.isVisible());

    page->patchEditor.programSlider.setValue (10, juce::sendNotificationSync);
    dispatchMessages();
    // The bank select is the main message, and the sub bank and the program are the two extra
    // ones.
    ASSERT_EQ (cue().getExtraMessages().size(), 2);

    for (int format : { 0, 1 })
    {
        // Each round goes back to the patch format to have extra messages to lose. Showing the cue
        // again without a stored program also moves the slider off 11, so that setting 11 is a
        // change and writes.
        chooseFormat (2);
        page->patchEditor.programSlider.setValue (11, juce::sendNotificationSync);
        dispatchMessages();
        ASSERT_EQ (cue().getExtraMessages().size(), 2);

        chooseFormat (format);
        EXPECT_EQ (cue().getMessageFormat(), format);
        EXPECT_TRUE (cue().getExtraMessages().isEmpty()) << format;
        // What remains is the bank select for bank 0 on channel 1. The program number went with
        // the extra messages.
        EXPECT_EQ (bytesOf (cue().getMainMessage()), (std::vector<int> { 0xb0, 0, 0 })) << "the main message stays";
    }
}

TEST_F (MidiSendCueEditorTest, TheOutputMenuOffersEnabledOutputsThenPlugins)
{
    const auto entries = chooseOutput ("Synth");
    EXPECT_TRUE (entries.startsWith ("Not Connected, Synth, ")) << entries;
    EXPECT_FALSE (entries.contains ("Spare")) << "a disabled output is not offered";
    EXPECT_TRUE (entries.contains ("Sampler MIDI Input ")) << entries;
    EXPECT_EQ (cue().getOutputId(), 70);
    EXPECT_EQ (page->outputLabel.getText(), "Synth");
    EXPECT_TRUE (project().changed);

    // A plug-in is stored by its id in the same place as a device, and the label shows its name
    // without the rest of the menu entry.
    chooseOutput ("Sampler MIDI Input ");
    EXPECT_EQ (cue().getOutputId(), samplerId);
    EXPECT_EQ (page->outputLabel.getText(), "Sampler");

    // An id of 0 stands for no output.
    chooseOutput ("Not Connected");
    EXPECT_EQ (cue().getOutputId(), 0);
    EXPECT_EQ (page->outputLabel.getText(), "No Device Selected");

    chooseOutput ("no such entry");   // dismissed
    EXPECT_EQ (cue().getOutputId(), 0);

    // A device switched off after it was chosen still shows; a node that is gone says so.
    cue().setOutputId (71);
    // The id was set on the cue and not through the menu, so the page learns of it from the cue's
    // change message.
    dispatchMessages();
    EXPECT_EQ (page->outputLabel.getText(), "Spare");
    // Nothing in this project has the id 99999. The label says so while the cue keeps the id.
    cue().setOutputId (99999);
    dispatchMessages();
    EXPECT_EQ (page->outputLabel.getText(), "Device Not Found");
    EXPECT_EQ (cue().getOutputId(), 99999);
}

// The message decides the format. A controller has a button on the message form and is stored as a
// standard message, while pitch bend and song select have none and are stored as raw bytes.
TEST_F (MidiSendCueEditorTest, LearningTakesTheFirstMessageInTheFormatThatHoldsIt)
{
    struct Case { const char* what; juce::MidiMessage message; int format; juce::StringArray lit; juce::String rawText; };

    const Case cases[] = {
        { "pitch bend", juce::MidiMessage (0xe2, 0x00, 0x40), 1, {}, "e2 00 40" },
        { "controller", juce::MidiMessage (0xb1, 7, 100), 0, { "Controller" }, {} },
        { "song select", juce::MidiMessage (0xf3, 4), 1, {}, "f3 04" },
    };

    // Messages are offered to the learn sender directly, so the test needs no MIDI input device.
    auto& sender = dataModule->getAudioCore().getMidiHandler().getLearnSender();

    for (const auto& c : cases)
    {
        // Start from a patch change, whose extra messages the learn must drop.
        chooseFormat (2);
        page->patchEditor.programSlider.setValue (3, juce::sendNotificationSync);
        dispatchMessages();

        widgettest::click (page->learnButton, { 10, 10 });
        EXPECT_EQ (page->learnButton.getButtonText(), "Listening..") << c.what;

        sender.offerMessage (juce::MidiMessage (0xf8));   // timing clock is never learned
        dispatchMessages();
        EXPECT_TRUE (page->isLearning()) << c.what;

        sender.offerMessage (c.message);
        // The page takes the learned message while messages are dispatched, so the test waits for
        // learning to end and gives up after the time limit.
        velmora::test::dispatchMessagesUntil ([this] { return ! page->isLearning(); }, 5000);
        // Delivers the change messages still waiting after the learn, so that the page shows the
        // new format and bytes before the checks.
        dispatchMessages();

        EXPECT_EQ (page->learnButton.getButtonText(), "Learn") << c.what;
        EXPECT_EQ (cue().getMessageFormat(), c.format) << c.what;
        EXPECT_EQ (bytesOf (cue().getMainMessage()), bytesOf (c.message)) << c.what;
        EXPECT_TRUE (cue().getExtraMessages().isEmpty()) << c.what;
        EXPECT_EQ (litTypeButtons(), c.lit) << c.what;

        // The raw text is compared for the raw format alone. The controller's row leaves it empty.
        if (c.format == 1)
            EXPECT_EQ (page->rawDataEditor.getText(), c.rawText) << c.what;
    }

    // A second click ends learning without changing the cue.
    const auto before = bytesOf (cue().getMainMessage());
    // The last case has ended learning, so the first of these clicks starts it and the second
    // stops it.
    widgettest::click (page->learnButton, { 10, 10 });
    widgettest::click (page->learnButton, { 10, 10 });
    EXPECT_FALSE (page->isLearning());
    EXPECT_EQ (page->learnButton.getButtonText(), "Learn");
    // A note is offered after the stop, and the unchanged bytes show that the page no longer
    // listens.
    sender.offerMessage (juce::MidiMessage (0x90, 1, 1));
    dispatchMessages();
    EXPECT_EQ (bytesOf (cue().getMainMessage()), before);
}

TEST_F (MidiSendCueEditorTest, TheInspectorShowsThePage)
{
    // The fixture's window and page go first, as the inspector makes its own page for the cue.
    window.reset();
    page.reset();
    CueEditorBase inspector (&cue(), *dataModule);
    EXPECT_EQ (inspector.getTabNames().joinIntoString ("|"), "Send Midi Message|Cue");
}
