/*
 * Drives the editor page of a tempo cue through its text fields and compares the values stored in
 * the cue with the text on the page. The cue sits in a new cue list, and the page is put in a
 * window so that its fields can take the keyboard focus. Entries go in through enter() or by
 * moving the focus to another field; messages are dispatched before a result is read, since a
 * focus change and the page's refresh may arrive through the message loop.
 */
#include "CueEditorTestKit.h"
#include "../shell/WidgetWindow.h"

#include "app/ProjectFixture.h"
#include "cues/CueList.h"
#include "cues/CueListManager.h"
#include "cues/TempoChangeCue.h"
#include "ui/cues/TempoCueContent.h"


namespace
{
    struct TempoCueContentTest  : public velmora::test::ProjectFixture
    {
        void SetUp() override
        {
            auto* list = dataModule->getCueListManager().addCueList();
            cue = new TempoChangeCue();
            list->insertCue (cue, 0, false);
            page = std::make_unique<TempoCueContent> (cue, *dataModule);
            window = std::make_unique<widgettest::Window> (*page, juce::Rectangle<int> (0, 0, 600, 400));
            velmora::test::dispatchMessages();
        }

        // Dereferences the lookup's result unchecked, so the name has to be that of a text editor
        // on the page.
        juce::TextEditor& field (const char* name)   { return *cueeditortest::find<juce::TextEditor> (*page, name); }

        /** Clicks into the field, types the text over the field's and presses Return. */
        void enter (const char* name, const juce::String& text)
        {
            // The field left commits first; its refresh comes before the typing, as between a user's clicks.
            field (name).grabKeyboardFocus();
            velmora::test::dispatchMessages();
            cueeditortest::retype (field (name), text);
            cueeditortest::pressKey (field (name), juce::KeyPress::returnKey);
            velmora::test::dispatchMessages();
        }

        // Not owned here: the cue is handed to the list in SetUp() and the fixture does not delete
        // it.
        TempoChangeCue* cue = nullptr;
        std::unique_ptr<TempoCueContent> page;
        // Declared after the page so that it is destroyed first, as it was built on a reference to
        // the page.
        std::unique_ptr<widgettest::Window> window;
    };
}

TEST_F (TempoCueContentTest, ANewCueShowsItsTempoAndSignature)
{
    EXPECT_EQ (field ("editTempo").getText(), "120.0");
    EXPECT_EQ (field ("editTimeSignUpper").getText(), "4");
    EXPECT_EQ (field ("editTimeSignLower").getText(), "4");
    EXPECT_EQ (field ("editFadeTime").getText(), "00:00:00");
}

TEST_F (TempoCueContentTest, TempoEntriesBelowOneOrNotFiniteAreRefused)
{
    enter ("editTempo", "128");
    EXPECT_FLOAT_EQ (cue->getTempo(), 128.0f);
    EXPECT_EQ (field ("editTempo").getText(), "128.0");

    struct Case { const char* typed; float stored; };

    // The limit itself is accepted: "1" is stored, "0.5" is not. "1e40" is a finite number as
    // typed but lies beyond the largest float, about 3.4e38.
    for (auto c : { Case { "0.5", 128.0f }, Case { "inf", 128.0f }, Case { "nan", 128.0f }, Case { "1e40", 128.0f },
                    Case { "abc", 128.0f }, Case { "1", 1.0f }, Case { "300", 300.0f } })
    {
        // Starting each case from 128 makes a refused entry visible as an unchanged value, also
        // after a case that stored something else.
        cue->setTempoAndTimeSignature (128.0f, 4, 4);
        velmora::test::dispatchMessages();
        enter ("editTempo", c.typed);
        EXPECT_FLOAT_EQ (cue->getTempo(), c.stored) << c.typed;

        if (c.stored == 128.0f)
            EXPECT_EQ (field ("editTempo").getText(), c.typed) << "a refused entry stays until the next refresh";
    }
}

// Each signature field reads its leading digits with an optional sign; only a number above 0 is stored.
TEST_F (TempoCueContentTest, SignatureNumbersMustBeAboveZero)
{
    struct Case { const char* field; const char* typed; int upper, lower; };

    // Each row starts from 4/4, so a refused entry reads back as 4, and the number of the field
    // not typed into must stay 4 as well.
    const Case cases[] =
    {
        { "editTimeSignUpper", "7",   7, 4 },
        { "editTimeSignUpper", "0",   4, 4 },
        { "editTimeSignUpper", "-3",  4, 4 },
        { "editTimeSignUpper", "x",   4, 4 },
        { "editTimeSignUpper", "3/4", 3, 4 },
        { "editTimeSignUpper", "+7",  7, 4 },
        { "editTimeSignUpper", "+x",  4, 4 },
        { "editTimeSignLower", "8",   4, 8 },
        { "editTimeSignLower", "+8",  4, 8 },
        { "editTimeSignLower", "0",   4, 4 },
    };

    for (auto& c : cases)
    {
        cue->setTempoAndTimeSignature (120.0f, 4, 4);
        velmora::test::dispatchMessages();
        enter (c.field, c.typed);
        EXPECT_EQ (cue->getTimeSigUpper(), c.upper) << c.field << " " << c.typed;
        EXPECT_EQ (cue->getTimeSigLower(), c.lower) << c.field << " " << c.typed;
        EXPECT_FLOAT_EQ (cue->getTempo(), 120.0f);
    }
}

TEST_F (TempoCueContentTest, FadeTimeAndTempoCommitWhenTheFocusMovesOn)
{
    field ("editFadeTime").grabKeyboardFocus();
    // A bare number counts as seconds: "25" is stored as 25 * 1000 = 25000. With a minutes group,
    // "1:30:00" is (60 + 30) * 1000 = 90000.
    cueeditortest::retype (field ("editFadeTime"), "25");
    field ("editTempo").grabKeyboardFocus();
    velmora::test::dispatchMessages();
    EXPECT_EQ (cue->getFadeTime(), 25000);
    EXPECT_EQ (field ("editFadeTime").getText(), "00:25:00");

    cueeditortest::retype (field ("editTempo"), "90");
    field ("editTimeSignUpper").grabKeyboardFocus();
    velmora::test::dispatchMessages();
    EXPECT_FLOAT_EQ (cue->getTempo(), 90.0f) << "leaving the field commits as Return does";

    enter ("editFadeTime", "1:30:00");
    EXPECT_EQ (cue->getFadeTime(), 90000);
    EXPECT_EQ (field ("editFadeTime").getText(), "01:30:00");
}
