/*
 * Drives the cue inspector with focus, key presses and clicks, then checks what was stored in the
 * cue, what the page shows afterwards and whether the project counts as changed. The fixture
 * builds a small project, saves it and opens it again, so the cues under test have been through a
 * file. Edits and refreshes travel as posted messages, so a test delivers those before it reads a
 * refreshed field, and waits for the changed flag where that comes later still. The final test
 * needs no project and checks the decibel text alone.
 */
#include "CueEditorTestKit.h"
#include "../shell/WidgetWindow.h"

#include "app/ProjectFixture.h"
#include "cues/CueListManager.h"
#include "cues/AddCue.h"
#include "cues/CueOscTrigger.h"
#include "cues/GainChangeCue.h"
#include "ui/cues/CueBasicsEditor.h"
#include "ui/cues/CueEditorArea.h"
#include "ui/cues/CueEditorBase.h"
#include "ui/cues/CueTriggerEditor.h"
#include "ui/cues/GainCueEditor.h"
#include "ui/look/GainToDecibelText.h"


namespace
{
    /** A saved and reopened project (so that it counts as unchanged) of one list holding a plain cue,
        a gain cue and a group with a cue in it. */
    struct CueInspectorTest  : public velmora::test::ProjectFixture
    {
        void SetUp() override
        {
            auto* list = cues().addCueList();
            list->insertCue (new Cue (0), 0, false);
            list->insertCue (new GainChangeCue(), 1, false);
            auto* group = new CueGroup();
            list->insertCue (group, 2, false);
            group->insertCue (new Cue (0), 0, false);

            // The pointers used above belong to the project as first built. After this line the
            // cues are reached only through the accessors below, which look into the project now
            // open.
            ASSERT_TRUE (openProject (save ("Inspector"), false));
            ASSERT_TRUE (velmora::test::deliverPendingMessages());
            // Without the delivery above, a message left over from loading could set the flag in
            // the middle of a test, and a later check that an edit marks the project would prove
            // nothing.
            ASSERT_FALSE (project().changed);
        }

        // These accessors look the cue up on each call instead of holding it. One test opens the
        // project a second time, and its lambdas, which call gain(), must then read the reopened
        // cue. The child indices 0, 1 and 2 follow the insertion order in SetUp, and the cast in
        // group() relies on the group being at 2.
        CueListManager& cues()     { return dataModule->getCueListManager(); }
        CueList& list()            { return *cues().getCueList (0); }
        Cue& plain()               { return *list().getChild (0); }
        Cue& gain()                { return *list().getChild (1); }
        CueGroup& group()          { return static_cast<CueGroup&> (*list().getChild (2)); }

        // Gives an empty array when there is no inspector, so it may be called after any
        // selection.
        juce::StringArray tabNames()
        {
            auto* editor = area.getEditor();
            return editor != nullptr ? editor->getTabbedButtonBar().getTabNames() : juce::StringArray();
        }

        // Needs an inspector to be there, so call it only after a selection that holds a cue;
        // unlike tabNames() it does not check.
        int currentTab()           { return area.getEditor()->getCurrentTabIndex(); }

        // Built together with the fixture, before SetUp runs, so the base class must already have
        // made dataModule in its constructor.
        CueEditorArea area { *dataModule };
    };

    /** A page that counts its refreshes. */
    struct CountingPage  : public CueEditorContentBase
    {
        using CueEditorContentBase::CueEditorContentBase;
        void refreshFromCue() override   { ++refreshes; }
        int refreshes = 0;
    };

    /** The "Cue" page of a cue in a window, so that keyboard focus moves as the user's clicks move it. */
    struct BasicsPageOnScreen
    {
        BasicsPageOnScreen (Cue& cue, DataModule& dataModule) : page (&cue, dataModule)   {}

        // The name and type must match a component of the page: find returns null otherwise, and
        // the result is dereferenced at once. The same goes for toggle().
        juce::TextEditor& field (const char* name)   { return *cueeditortest::find<juce::TextEditor> (page, name); }
        juce::ToggleButton& toggle (const char* name) { return *cueeditortest::find<juce::ToggleButton> (page, name); }

        /** Gives the field the focus, then takes it away to another field, delivering what each posts. */
        void focus (juce::TextEditor& field)
        {
            // Only gives the focus. To make a field lose it, a test calls this for a different
            // field, which is how a typed time is committed without Return.
            field.grabKeyboardFocus();
            velmora::test::dispatchMessages();
        }

        // Declared before the window, which is built around it: members are made in this order and
        // destroyed in reverse, so the window goes first.
        CueBasicsEditor page;
        widgettest::Window window { page, { 0, 0, 600, 400 } };
    };
}

//==============================================================================
TEST_F (CueInspectorTest, EachCueShowsItsTabsAndTheTabIndexCarriesOverWhenThereAreThatMany)
{
    area.setSize (600, 400);

    area.cueSelectionChanged ({ &group() });
    EXPECT_EQ (tabNames(), juce::StringArray ({ "Cue", "Triggers" }));
    EXPECT_EQ (area.getEditor()->getBounds(), area.getLocalBounds()) << "the inspector fills the area";
    EXPECT_EQ (area.getEditor()->getTabbedButtonBar().getTabButton (1)->getProperties()["test-id"].toString(), "Triggers") << "tab buttons by tab name";
    EXPECT_EQ (area.getProperties()["test-id"].toString(), "cueEditorArea");

    // Moves off the first tab, since an index of 0 after the next selection could not be told from
    // a plain reset.
    area.getEditor()->setCurrentTabIndex (1);
    area.cueSelectionChanged ({ &list() });
    EXPECT_EQ (tabNames(), juce::StringArray ({ "Cue", "Triggers" })) << "a list";
    EXPECT_EQ (currentTab(), 1) << "the index carries over";

    // A SafePointer turns null when its component is deleted. Comparing raw addresses would not
    // do, because the new inspector could be given the old one's memory.
    juce::Component::SafePointer<CueEditorBase> previous (area.getEditor());
    area.cueSelectionChanged ({ &list() });
    EXPECT_EQ (previous, nullptr) << "the same cue again builds a new inspector";
    EXPECT_EQ (currentTab(), 1);

    // The order matters: the group has two tabs, so if it decided instead of the plain cue, index
    // 1 would survive.
    area.cueSelectionChanged ({ &plain(), &group() });
    EXPECT_EQ (tabNames(), juce::StringArray ({ "Cue" })) << "the first of several";
    EXPECT_EQ (currentTab(), 0) << "index 1 is past a plain cue's tabs";

    area.cueSelectionChanged ({ &gain() });
    EXPECT_EQ (area.getEditor()->getNumTabs(), tabNames().size());
    EXPECT_TRUE (tabNames().contains ("Cue"));
    EXPECT_FALSE (tabNames().contains ("Triggers")) << "actions show no triggers";
}

TEST_F (CueInspectorTest, AnEmptySelectionLeavesTheAreaPaintedInTheTabColour)
{
    area.setSize (300, 200);
    area.cueSelectionChanged ({ &group() });
    ASSERT_NE (area.getEditor(), nullptr);

    area.cueSelectionChanged ({});
    EXPECT_EQ (area.getEditor(), nullptr);
    EXPECT_EQ (area.getNumChildComponents(), 0);
    // The point is the centre of the 300 by 200 area. No child is left to cover it, so the colour
    // comes from the area's own painting.
    EXPECT_EQ (widgettest::pixelAt (area, { 150, 100 }), juce::Colour (0xff3b3b3b));
}

//==============================================================================
TEST_F (CueInspectorTest, CuePageShowsTheCueAndStoresNameAndNumberOnEveryKeystroke)
{
    BasicsPageOnScreen screen (plain(), *dataModule);
    auto& name = screen.field ("editName");
    auto& number = screen.field ("editCueNumber");

    // Looked up as plain components because the list mixes text editors and toggle buttons; each
    // one's test-id must equal its component name.
    for (auto* id : { "editName", "editCueNumber", "editPreWait", "editPostWait", "editFadeTime", "groupModeStepIn", "groupModeFireAll" })
        EXPECT_EQ (cueeditortest::find<juce::Component> (screen.page, id)->getProperties()["test-id"].toString(), id);

    EXPECT_EQ (plain().getCueName(), juce::String());
    EXPECT_EQ (name.getText(), plain().getDefaultName()) << "an unnamed cue shows its default name";

    screen.focus (name);
    cueeditortest::retype (name, "In");
    EXPECT_EQ (plain().getCueName(), "In");
    cueeditortest::typeKeys (name, "tro");
    EXPECT_EQ (plain().getCueName(), "Intro");

    screen.focus (number);
    // The number is text and is stored even when half typed. If the refresh tidied "4." to "4",
    // the next key would make "45" instead of "4.5".
    cueeditortest::retype (number, "4.");
    EXPECT_EQ (plain().getCueNumber(), "4.");
    cueeditortest::typeKeys (number, "5");
    EXPECT_EQ (plain().getCueNumber(), "4.5");
    EXPECT_EQ (number.getText(), "4.5") << "the refresh leaves the text as typed";
    // Caret position 3 is the end of "4.5"; a refresh that moved it to the start would put the
    // next key in front.
    EXPECT_EQ (number.getCaretPosition(), 3) << "and the caret where it was";

    EXPECT_TRUE (velmora::test::dispatchMessagesUntil ([this] { return project().changed; }, 20000)) << "the edits mark the project";
}

TEST_F (CueInspectorTest, ClearingTheNameKeepsTheFieldEmptyWhileItHasTheFocusAndShowsTheDefaultNameAfter)
{
    // Named before the page is built, so that clearing the field is a real change from "Old" to
    // nothing.
    plain().setCueName ("Old");
    BasicsPageOnScreen screen (plain(), *dataModule);
    auto& name = screen.field ("editName");
    velmora::test::dispatchMessages();

    screen.focus (name);
    name.selectAll();
    cueeditortest::pressKey (name, juce::KeyPress::backspaceKey);
    // Delivers the refresh that follows the edit. An unnamed cue normally shows its default name,
    // so this is the moment when that name could be written into the field being edited.
    velmora::test::deliverPendingMessages();
    EXPECT_EQ (plain().getCueName(), juce::String());
    EXPECT_EQ (name.getText(), juce::String()) << "the default name does not come back under the caret";

    // No selection is made first: had the default name come back, "New" would be joined to it and
    // the stored name would be longer.
    cueeditortest::typeKeys (name, "New");
    EXPECT_EQ (plain().getCueName(), "New") << "what is typed next is the whole name";

    name.selectAll();
    cueeditortest::pressKey (name, juce::KeyPress::backspaceKey);
    // Moving the focus to the number field ends the editing of the name, after which the refresh
    // may fill in the default.
    screen.focus (screen.field ("editCueNumber"));
    velmora::test::deliverPendingMessages();
    EXPECT_EQ (plain().getCueName(), juce::String());
    EXPECT_EQ (name.getText(), plain().getDefaultName()) << "once the field is left";
}

TEST_F (CueInspectorTest, TimesAreStoredOnReturnOrWhenTheFieldIsLeftAndShownInTheirUsualForm)
{
    BasicsPageOnScreen screen (gain(), *dataModule);
    auto& preWait = screen.field ("editPreWait");
    auto& postWait = screen.field ("editPostWait");
    auto& fade = screen.field ("editFadeTime");

    screen.focus (preWait);
    // Read as minutes, seconds and hundredths: 1 x 60000 + 30 x 1000 + 0 = 90000 ms.
    cueeditortest::retype (preWait, "1:30:00");
    EXPECT_EQ (gain().getPreWait(), 0) << "typing alone stores nothing";
    cueeditortest::pressKey (preWait, juce::KeyPress::returnKey);
    velmora::test::deliverPendingMessages();
    EXPECT_EQ (gain().getPreWait(), 90000);
    EXPECT_EQ (preWait.getText(), "01:30:00");

    screen.focus (postWait);
    // A decimal number is taken as seconds, so 2.5 becomes 2500 ms. The last part of the shown
    // form counts hundredths, which makes the half second 50.
    cueeditortest::retype (postWait, "2.5");
    screen.focus (fade);
    velmora::test::deliverPendingMessages();
    EXPECT_EQ (gain().getPostWait(), 2500) << "leaving the field commits it as Return";
    EXPECT_EQ (postWait.getText(), "00:02:50");

    EXPECT_TRUE (fade.isEnabled()) << "a gain cue's fade time can be edited";
    cueeditortest::retype (fade, "3");
    cueeditortest::pressKey (fade, juce::KeyPress::returnKey);
    velmora::test::deliverPendingMessages();
    EXPECT_EQ (gain().getDuration(), 3000);
    EXPECT_EQ (fade.getText(), "00:03:00");

    // The toggles and their label exist on the page of every kind of cue tested here and are
    // merely hidden, so find still returns them.
    EXPECT_FALSE (screen.toggle ("groupModeStepIn").isVisible()) << "no group mode for an action";
    EXPECT_FALSE (cueeditortest::find<juce::Label> (screen.page, "labelGroupMode")->isVisible());
}

// What is typed is stored as typed and shown again in the cue time format after the field is left, in
// each time field of the page: hundredths whose seconds fall short in single precision (0.03 s, 0.29 s,
// 1.01 s, 0.57 s) show one less.
TEST_F (CueInspectorTest, TypedTimesAreStoredAndShownInTheCueTimeFormat)
{
    BasicsPageOnScreen screen (gain(), *dataModule);

    // The ms column is exact in each row, so the lost hundredth is in the text and not in the cue.
    // For 290 ms, 0.29 in single precision is about 0.28999999, which cuts down to 28 hundredths.
    // 0.05 and 62.99 fall just above their decimal value, so those two rows keep their last digit.
    const struct { const char* typed; juce::int64 ms; const char* shown; } cases[] = {
        { "00:00:03", 30,    "00:00:02" },
        { "00:00:29", 290,   "00:00:28" },
        { "00:01:01", 1010,  "00:01:00" },
        { "00:00:05", 50,    "00:00:05" },
        { "0.57",     570,   "00:00:56" },
        { "01:02:99", 62990, "01:02:99" },
    };

    const struct { const char* field; std::function<juce::int64()> stored; } fields[] = {
        { "editPreWait",  [this] { return gain().getPreWait(); } },
        { "editPostWait", [this] { return gain().getPostWait(); } },
        { "editFadeTime", [this] { return gain().getDuration(); } },
    };

    for (const auto& f : fields)
    {
        auto& field = screen.field (f.field);

        for (const auto& c : cases)
        {
            screen.focus (field);
            cueeditortest::retype (field, c.typed);
            // Leaving the field commits the time. The next round's retype selects all first, so
            // nothing of the previous case's text remains.
            screen.focus (screen.field ("editName"));
            velmora::test::deliverPendingMessages();

            EXPECT_EQ (f.stored(), c.ms) << f.field << " " << c.typed;
            EXPECT_EQ (field.getText(), c.shown) << f.field << " " << c.typed;
        }
    }
}

// A time typed below 0 is stored as typed and shown behind a minus sign. A visit to the field that
// leaves it as shown stores the same time again, so a wait that is none never turns into a real one.
// The saved project holds the times as typed, and reopened the page shows them again.
TEST_F (CueInspectorTest, ATimeTypedBelowZeroIsStoredShownAndSavedAsTyped)
{
    const auto uid = gain().getUid();

    // The minus sign covers the whole time: "-1:30:00" is -(60 + 30) s = -90000 ms, not -60 + 30
    // s. "-0.25" shows that the sign is kept even when minutes and seconds are both 0. The key
    // column is the property under which the saved cue holds the time.
    const struct { const char* field; const char* typed; juce::int64 ms; const char* shown; const char* key;
                   std::function<juce::int64()> stored; } cases[] = {
        { "editPreWait",  "-5",       -5000,  "-00:05:00", "CuePreWait",  [this] { return gain().getPreWait(); } },
        { "editPostWait", "-0.25",    -250,   "-00:00:25", "CuePostWait", [this] { return gain().getPostWait(); } },
        { "editFadeTime", "-1:30:00", -90000, "-01:30:00", "CueFadeTime", [this] { return gain().getDuration(); } },
    };

    {
        // The block ends the page's life before the project is opened again, since the page was
        // made for the gain cue of the project open now.
        BasicsPageOnScreen screen (gain(), *dataModule);

        for (const auto& c : cases)
        {
            auto& field = screen.field (c.field);
            screen.focus (field);
            cueeditortest::retype (field, c.typed);
            cueeditortest::pressKey (field, juce::KeyPress::returnKey);
            velmora::test::deliverPendingMessages();

            EXPECT_EQ (c.stored(), c.ms) << c.field;
            EXPECT_EQ (field.getText(), c.shown) << c.field;
        }

        // Nothing is typed in this pass, so what is committed on leaving is the shown text. It has
        // to read back to the same value: "-00:00:25" must give -250 again, not 250.
        for (const auto& c : cases)
        {
            screen.focus (screen.field (c.field));
            screen.focus (screen.field ("editName"));
            velmora::test::deliverPendingMessages();

            EXPECT_EQ (c.stored(), c.ms) << c.field << " after a visit to the field";
            EXPECT_EQ (screen.field (c.field).getText(), c.shown) << c.field << " after a visit to the field";
        }
    }

    EXPECT_TRUE (project().changed);
    ASSERT_TRUE (saveProject());

    juce::ValueTree saved;
    // A std::function, so that the lambda can call itself by name. It visits the whole tree
    // without stopping at a match.
    std::function<void (const juce::ValueTree&)> findCue = [&] (const juce::ValueTree& tree)
    {
        // juce::var has no unsigned 32-bit type, and an id above 2147483647 does not fit a signed
        // int. Reading it as int64 and then narrowing gives back the unsigned id, even if it was
        // held as a negative int.
        if (tree.hasType ("VMCue") && (juce::uint32) (juce::int64) tree["CueUid"] == uid)
            saved = tree;

        for (const auto& child : tree)
            findCue (child);
    };
    findCue (readTree (projectFile ("Inspector")));
    // Reading a property of an invalid tree gives an empty value that converts to 0, so a cue that
    // was not found must stop the test here.
    ASSERT_TRUE (saved.isValid());

    for (const auto& c : cases)
        EXPECT_EQ ((juce::int64) saved[c.key], c.ms) << c.key;

    ASSERT_TRUE (openProject (projectFile ("Inspector"), false));
    BasicsPageOnScreen reopened (gain(), *dataModule);

    for (const auto& c : cases)
    {
        // stored() calls gain() anew, so this reads the cue loaded from the file and not the one
        // that was edited.
        EXPECT_EQ (c.stored(), c.ms) << c.field << " reopened";
        EXPECT_EQ (reopened.field (c.field).getText(), c.shown) << c.field << " reopened";
    }
}

TEST_F (CueInspectorTest, AGroupsFadeTimeIsDisabledAndItsGroupModeTogglesAreStoredAsEdits)
{
    BasicsPageOnScreen screen (group(), *dataModule);
    auto& stepIn = screen.toggle ("groupModeStepIn");
    auto& fireAll = screen.toggle ("groupModeFireAll");

    EXPECT_FALSE (screen.field ("editFadeTime").isEnabled());
    ASSERT_TRUE (stepIn.isVisible());
    EXPECT_FALSE (stepIn.getToggleState());
    // Fire all is the mode of a group nobody has set, so the first click below has to be on the
    // other toggle to change anything.
    EXPECT_TRUE (fireAll.getToggleState());

    widgettest::click (stepIn, stepIn.getLocalBounds().getCentre());
    EXPECT_TRUE (group().isStepMode());
    EXPECT_FALSE (fireAll.getToggleState()) << "one of the two";
    EXPECT_TRUE (velmora::test::dispatchMessagesUntil ([this] { return project().changed; }, 20000))
        << "a group mode set without a setter's message still marks the project";

    widgettest::click (fireAll, fireAll.getLocalBounds().getCentre());
    EXPECT_FALSE (group().isStepMode());
    EXPECT_TRUE (fireAll.getToggleState());
}

TEST_F (CueInspectorTest, ATriggerAddressTypedOnTheTriggersPageMarksTheProject)
{
    // Needs no window: the keys are handed straight to the field, and Return commits the address
    // without any change of focus.
    CueTriggerEditor page (&group(), *dataModule);
    auto& address = *cueeditortest::find<juce::TextEditor> (page, "addressEditor");
    cueeditortest::retype (address, "go");
    cueeditortest::pressKey (address, juce::KeyPress::returnKey);

    // Only "go" was typed; the slash is added on the way, as an OSC address begins with one.
    EXPECT_EQ (group().getOscTrigger().getAddress(), "/go");
    EXPECT_TRUE (velmora::test::dispatchMessagesUntil ([this] { return project().changed; }, 20000))
        << "the trigger's own setter tells nobody";
}

TEST_F (CueInspectorTest, AChangeOnOnePageRefreshesEveryPageOfTheCueOnce)
{
    CueBasicsEditor basics (&plain(), *dataModule);
    CountingPage other (&plain(), *dataModule);
    velmora::test::deliverPendingMessages();
    // Messages posted while the two pages were built are already delivered, so the count from here
    // on belongs to the edit alone.
    other.refreshes = 0;

    auto& name = *cueeditortest::find<juce::TextEditor> (basics, "editName");
    // Sets the whole text as a single change. Typing it through typeKeys would deliver messages
    // after each character and so could refresh the other page many times.
    name.setText ("Typed in one go");
    velmora::test::deliverPendingMessages();
    EXPECT_EQ (plain().getCueName(), "Typed in one go");
    EXPECT_EQ (other.refreshes, 1);
}

TEST_F (CueInspectorTest, APageOfADeletedCueDoesNothing)
{
    auto* doomed = velmora::test::addCue (group(), "9");
    CueBasicsEditor page (doomed, *dataModule);
    // The page outlives its cue from here on, and doomed must not be used again. The calls below
    // reach a page that still shows fields but has no cue to store into.
    group().removeCue (doomed, true);

    auto& name = *cueeditortest::find<juce::TextEditor> (page, "editName");
    name.setText ("After");
    // Calls the Return handler directly, so the path that commits a time is tried as well as the
    // one that stores a name.
    page.textEditorReturnKeyPressed (*cueeditortest::find<juce::TextEditor> (page, "editPreWait"));
    velmora::test::deliverPendingMessages();
    EXPECT_EQ (name.getText(), "After");
}

TEST_F (CueInspectorTest, APageOfADeletedCueNeverEditsTheCueMadeInItsPlace)
{
    // The use functions cast without a check, so each control name must belong to a component of
    // that kind. The slider's 0.25 must differ from a new cue's gain, or a wrong edit would go
    // unnoticed.
    struct Case { const char* control; std::function<void (juce::Component&)> use; };

    const Case cases[] = {
        { "audioMuteButton", [] (juce::Component& c) { static_cast<juce::Button&> (c).triggerClick(); } },
        { "inputGainSlider", [] (juce::Component& c) { static_cast<juce::Slider&> (c).setValue (0.25); } },
    };

    for (const auto& [control, use] : cases)
    {
        SCOPED_TRACE (control);
        auto* doomed = new GainChangeCue();
        group().insertCue (doomed, 1, false);
        GainCueEditor page (doomed, *dataModule);
        auto* target = cueeditortest::find (page, control);
        ASSERT_NE (target, nullptr);

        group().removeCue (doomed, true);

        // A cue of the same type made at once is likely to be given the deleted one's memory.
        auto* successor = new GainChangeCue();
        group().insertCue (successor, 1, false);
        // Compared with the successor's own values from before, so the test does not depend on
        // what a new gain cue starts with.
        const auto before = std::tuple (successor->getInputGain(), successor->getOutputGain(), successor->getAudioMute());

        use (*target);
        // triggerClick only posts the click. Without this delivery the comparison would run before
        // the button had acted and would pass for nothing.
        velmora::test::deliverPendingMessages();
        EXPECT_EQ (std::tuple (successor->getInputGain(), successor->getOutputGain(), successor->getAudioMute()), before);

        // Leaves the group with its single cue again, so that index 1 is the end of it for the
        // next control too.
        group().removeCue (successor, true);
    }
}

TEST (GainToDecibelText, TwoDecimalsAndMinusInfinityAtOrBelowZero)
{
    // The text is 20 x log10 (gain) to two decimals: a gain of 2 gives 6.0206, shown as 6.02, and
    // 10 gives 20. Zero and negative gains have no logarithm and share one text.
    const struct { double gain; const char* text; } cases[] = {
        { 1.0, "0.00dB" }, { 2.0, "6.02dB" }, { 0.5, "-6.02dB" }, { 0.0, "-oodB" }, { -1.0, "-oodB" }, { 10.0, "20.00dB" },
    };

    for (auto& c : cases)
        EXPECT_EQ (gainToDecibelText (c.gain), c.text) << c.gain;
}
