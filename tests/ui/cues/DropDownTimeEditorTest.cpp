/*
 * Drives the pop-up time field of a cue through real key presses and reads the result back from
 * the cue. A small helper opens the editor in a call-out box and waits for the box to go away
 * again, so each check starts from a freshly built field. The pop-up tests cover what the field
 * shows, what each key stores, how Return closes the box, and cues that have no fade time or are
 * deleted meanwhile. The last test feeds text straight into the time field to pin down its
 * parsing.
 */
#include "CueEditorTestKit.h"
#include "PartsTable.h"

#include "cues/CueAction.h"
#include "ui/cues/DropDownTimeEditor.h"


namespace
{
    /** The pop-up as a cue list row opens it: 100 x 50 in a call-out box that owns it. */
    struct PopUp
    {
        PopUp (Cue& cue, DropDownTimeEditor::TimeField field)
        {
            auto content = std::make_unique<DropDownTimeEditor> (&cue, field);
            content->setSize (100, 50);
            // Taken before the move below, which leaves content empty.
            editor = content.get();
            box = &juce::CallOutBox::launchAsynchronously (std::move (content), { 200, 200, 20, 20 }, nullptr);
            velmora::test::dispatchMessages();
        }

        // The box belongs to the modal manager's callback, which deletes it once it is dismissed.
        ~PopUp()
        {
            // Null when Return has already closed the box, as the pointer clears itself on
            // deletion.
            if (box != nullptr)
                box->dismiss();

            // Dismissing only posts a request, so messages have to run until the box is deleted.
            // That also ends the pop-up before the cue declared ahead of it goes out of scope.
            velmora::test::dispatchMessagesUntil ([this] { return box == nullptr; }, 5000);
        }

        // Valid only while the box is open: editor is null afterwards and is not checked here.
        juce::TextEditor& field()   { return *cueeditortest::find<juce::TextEditor> (*editor, "editor1"); }

        juce::Component::SafePointer<juce::CallOutBox> box;
        juce::Component::SafePointer<DropDownTimeEditor> editor;
    };
}

TEST (DropDownTimeEditor, ShowsTheTimeSelectedUnderItsTitleAndLaysOutTheField)
{
    CueAction cue (20);
    cue.setPreWait (2500);
    cue.setPostWait (61000);
    cue.setFadeTime (1500);

    // The text is minutes, seconds and hundredths: 2500 ms is 2 s and 50 hundredths, 61000 ms is 1
    // min 1 s.
    const struct { DropDownTimeEditor::TimeField field; const char* title; const char* text; } cases[] = {
        { DropDownTimeEditor::preWait,  "Pre Wait Time",  "00:02:50" },
        { DropDownTimeEditor::postWait, "Post Wait Time", "01:01:00" },
        { DropDownTimeEditor::fadeTime, "Fade Time",      "00:01:50" },
    };

    for (auto& c : cases)
    {
        PopUp popUp (cue, c.field);
        ASSERT_NE (popUp.editor, nullptr) << c.title;
        cueeditortest::expectParts (*popUp.editor, {
            { "editor1Label", juce::String (c.title), juce::Rectangle<int> (-4, 0, 150, 15), {} },
            { "editor1",      juce::String (c.text),  juce::Rectangle<int> (0, 15, 97, 24),  {} },
        });
        EXPECT_EQ (popUp.field().getText(), c.text) << c.title;
        EXPECT_EQ (popUp.field().getHighlightedText(), c.text) << "selected, so that typing replaces it";
        EXPECT_EQ (popUp.field().getBounds(), juce::Rectangle<int> (0, 15, 97, 24));
        EXPECT_TRUE (velmora::test::dispatchMessagesUntil ([&] { return popUp.field().hasKeyboardFocus (false); }, 5000))
            << "the keys typed next reach the field";
    }
}

TEST (DropDownTimeEditor, EveryKeystrokeStoresAndReturnClosesThePopUp)
{
    CueAction cue (20);

    const struct { DropDownTimeEditor::TimeField field; std::function<juce::int64()> stored; } cases[] = {
        { DropDownTimeEditor::preWait,  [&] { return cue.getPreWait(); } },
        { DropDownTimeEditor::postWait, [&] { return cue.getPostWait(); } },
        { DropDownTimeEditor::fadeTime, [&] { return cue.getFadeTime(); } },
    };

    for (auto& c : cases)
    {
        // The first key replaces the selected text and the later ones append, so the field reads
        // 1, then 15, then 15:2. The last is 15 s plus 2 hundredths, 15000 + 20 ms.
        PopUp popUp (cue, c.field);
        cueeditortest::typeKeys (popUp.field(), "1");
        EXPECT_EQ (c.stored(), 1000);
        cueeditortest::typeKeys (popUp.field(), "5");
        EXPECT_EQ (c.stored(), 15000);
        cueeditortest::typeKeys (popUp.field(), ":2");
        EXPECT_EQ (c.stored(), 15020) << "seconds and hundredths";

        cueeditortest::pressKey (popUp.field(), juce::KeyPress::returnKey);
        EXPECT_TRUE (velmora::test::dispatchMessagesUntil ([&] { return popUp.box == nullptr; }, 5000)) << "Return closes it";
        EXPECT_EQ (c.stored(), 15020) << "Return only closes";
    }

    // Typed seconds become milliseconds in single precision, which past 2^24 holds only even numbers.
    PopUp popUp (cue, DropDownTimeEditor::preWait);
    // The exact product, 16777217, is 2^24 + 1 and rounds to the even number below it.
    cueeditortest::typeKeys (popUp.field(), "16777.217");
    EXPECT_EQ (cue.getPreWait(), 16777216);

    // A time below 0 is stored as typed (the minus alone reads as 0) and shown so when next opened.
    for (auto& c : cases)
    {
        {
            // The inner scope closes this pop-up first, so the next one has to build its text from
            // the stored value, not from what was typed.
            PopUp typing (cue, c.field);
            cueeditortest::typeKeys (typing.field(), "-");
            EXPECT_EQ (c.stored(), 0);
            cueeditortest::typeKeys (typing.field(), "5");
            EXPECT_EQ (c.stored(), -5000);
        }

        PopUp reopened (cue, c.field);
        EXPECT_EQ (reopened.field().getText(), "-00:05:00");
    }
}

TEST (DropDownTimeEditor, AFadeTimeOfACueWithoutActionOrOfADeletedCueIsNotWritten)
{
    Cue plain (0);
    PopUp fadeOfPlain (plain, DropDownTimeEditor::fadeTime);
    cueeditortest::typeKeys (fadeOfPlain.field(), "3");
    // If it were written, the typed 3 would read back as 3000.
    EXPECT_EQ (plain.getFadeTime(), 0);

    auto doomed = std::make_unique<CueAction> (20);
    PopUp popUp (*doomed, DropDownTimeEditor::preWait);
    // The cue goes while its pop-up is open. No value is left to compare, so the test is that
    // typing is survived and Return still closes the box.
    doomed.reset();
    cueeditortest::typeKeys (popUp.field(), "3");
    cueeditortest::pressKey (popUp.field(), juce::KeyPress::returnKey);
    EXPECT_TRUE (velmora::test::dispatchMessagesUntil ([&] { return popUp.box == nullptr; }, 5000));
}

TEST (TimecodeEditor, ReadsSecondsOrColonFieldsFromTheRight)
{
    // From the right the fields are hundredths, seconds, minutes and hours: 1:30:50 gives 500 +
    // 30000 + 60000 ms. A fifth field is ignored, one without a number counts as 0, and text
    // without a colon is seconds. 0.0015 s is 1.5 ms and rounds to 2. In 1:-30:00 the inner minus
    // takes 30 s from the minute.
    const struct { const char* text; juce::int64 ms; } cases[] = {
        { "1:30:00", 90000 }, { "1:30:50", 90500 }, { "30:50", 30500 }, { "2.5", 2500 }, { "0:5", 50 },
        { "1:00:00:00", 3600000 }, { "9:1:00:00:00", 3600000 }, { "", 0 }, { "abc", 0 }, { "x:3:y", 3000 },
        { "15", 15000 }, { "0.0015", 2 },
        // A minus in front is the sign of the whole time, so that a time below 0 reads back as shown;
        // one inside counts for its own field.
        { "-5", -5000 }, { "-00:05:00", -5000 }, { "-01:30:00", -90000 }, { " -0:00:25", -250 }, { "1:-30:00", 30000 },
        // Seconds times 1000 in single precision, which holds every whole number only up to 2^24.
        { "16777.217", 16777216 },
    };

    TimecodeEditor editor ("time");

    for (auto& c : cases)
    {
        editor.setText (c.text, false);
        EXPECT_EQ (editor.getTimeMs(), c.ms) << c.text;
    }
}
