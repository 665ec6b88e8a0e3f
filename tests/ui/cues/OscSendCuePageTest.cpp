// The "OSC" page of an OSC send cue and the destination editor it opens: the message typed as one
// line, "Test" sending it to a real socket on the loopback address, and the project's destinations
// edited in place.

#include "CueEditorTestKit.h"
#include "PartsTable.h"
#include "../shell/WidgetWindow.h"
#include "../../controllers/OscTestKit.h"
#include "../../processors/ChangeCounter.h"

#include "app/ProjectFixture.h"
#include "cues/CueList.h"
#include "cues/CueListManager.h"
#include "cues/OSCsendCue.h"
#include "ui/cues/CueEditorBase.h"
#include "ui/cues/OSCsendCueEditor.h"
#include "ui/cues/OscDestinationEditor.h"

namespace
{
    /** An OSC send cue of a saved and reopened project (so that it counts as unchanged) and its page in
        a window. */
    struct OscSendCuePageTest  : public velmora::test::ProjectFixture
    {
        void SetUp() override
        {
            cues().addCueList()->insertCue (new OSCsendCue(), 0, false);
            ASSERT_TRUE (openProject (save ("Osc"), false));
            ASSERT_TRUE (velmora::test::deliverPendingMessages());
            ASSERT_FALSE (project().changed);

            list = cues().getCueList (0);
            page = std::make_unique<OSCsendCueEditor> (&cue(), *dataModule);
            window = std::make_unique<widgettest::Window> (*page, juce::Rectangle<int> (0, 0, 600, 400));
        }

        CueListManager& cues()              { return dataModule->getCueListManager(); }
        OSCsendCue& cue()                   { return *dynamic_cast<OSCsendCue*> (list->getChild (0)); }
        juce::TextEditor& field()           { return *cueeditortest::find<juce::TextEditor> (*page, "addressEditor"); }
        juce::ComboBox& box()               { return *cueeditortest::find<juce::ComboBox> (*page, "cmbDestination"); }
        juce::Button& button (const char* n) { return *cueeditortest::find<juce::Button> (*page, n); }

        /** Replaces the field's text by typing and commits it with Return, as the user does. */
        void commit (const juce::String& text)
        {
            field().grabKeyboardFocus();
            cueeditortest::retype (field(), text);
            cueeditortest::pressKey (field(), juce::KeyPress::returnKey);
            velmora::test::dispatchMessages();
        }

        /** The destination box's items as "name=id". */
        juce::StringArray boxItems()
        {
            juce::StringArray items;

            for (int i = 0; i < box().getNumItems(); ++i)
                items.add (box().getItemText (i) + "=" + juce::String (box().getItemId (i)));

            return items;
        }

        CueList* list = nullptr;
        std::unique_ptr<OSCsendCueEditor> page;
        std::unique_ptr<widgettest::Window> window;
    };

    /** The destination editor opened for the page's cue, in a window of its own. */
    struct OscDestinationEditorTest  : public OscSendCuePageTest
    {
        void SetUp() override
        {
            OscSendCuePageTest::SetUp();

            if (HasFatalFailure())
                return;

            editor = std::make_unique<OscDestinationEditor> (cue(), cues());
            editorWindow = std::make_unique<widgettest::Window> (*editor, editor->getLocalBounds(), juce::Point<int> (800, 100));
        }

        juce::TextEditor& edit (const char* n)    { return *cueeditortest::find<juce::TextEditor> (*editor, n); }
        juce::Button& editorButton (const char* n) { return *cueeditortest::find<juce::Button> (*editor, n); }
        juce::ListBox& rows()                      { return *cueeditortest::find<juce::ListBox> (*editor, "listBox"); }

        void type (const char* fieldName, const juce::String& text)
        {
            cueeditortest::retype (edit (fieldName), text);
        }

        juce::StringArray destinations()
        {
            juce::StringArray result;

            for (auto* d : cues().getOscDestinations())
                result.add (OscDestinationEditor::describe (*d));

            return result;
        }

        std::unique_ptr<OscDestinationEditor> editor;
        std::unique_ptr<widgettest::Window> editorWindow;
    };

    juce::String describeCueMessage (const OSCsendCue& cue)
    {
        return osctest::describe (cue.getMessage());
    }

    using StoredArguments = std::initializer_list<std::pair<const char*, juce::var>>;

    /** Reads into the cue the stored form of a message with the address and the typed arguments, as a
        project file holds it. */
    void readStoredMessage (OSCsendCue& cue, const char* address, StoredArguments arguments)
    {
        juce::ValueTree stored ("VMCue");
        cue.writeToValueTree (stored);
        stored.setProperty ("address", address, nullptr);
        stored.removeChild (stored.getChildWithName ("parameters"), nullptr);
        juce::ValueTree parameters ("parameters");

        for (const auto& [type, value] : arguments)
            parameters.appendChild (juce::ValueTree ("oscargument", { { "type", type }, { "value", value } }), nullptr);

        stored.appendChild (parameters, nullptr);
        cue.readFromValueTree (stored);
    }
}

//==============================================================================
TEST_F (OscSendCuePageTest, ANewCueShowsTheRootAddressAndNoDestinationUnderTheInspectorsTabOSC)
{
    EXPECT_EQ (field().getText(), "/");
    EXPECT_EQ (box().getSelectedId(), 0);
    EXPECT_EQ (box().getText(), "");
    EXPECT_EQ (box().getTextWhenNoChoicesAvailable(), "(no choices)");
    EXPECT_EQ (button ("testButton").getButtonText(), "Test");
    EXPECT_EQ (button ("btnDestination").getButtonText(), "Edit Destinations");

    juce::StringArray captions;
    for (auto* child : page->getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child))
            captions.add (label->getText());
    EXPECT_TRUE (captions.contains ("Example: /Path/Command/Start \"text with Space\" number 1 floats 1.0"));
    EXPECT_TRUE (captions.contains ("OSC Address and parameters:"));
    EXPECT_TRUE (captions.contains ("Destination"));

    EXPECT_EQ (field().getBounds(), juce::Rectangle<int> (5, 32, 600 - 117, 24));
    EXPECT_EQ (button ("testButton").getBounds(), juce::Rectangle<int> (600 - 96, 32, 79, 24));
    EXPECT_EQ (box().getProperties()["test-id"].toString(), "cmbDestination");

    CueEditorBase inspector (&cue(), *dataModule);
    EXPECT_EQ (inspector.getTabbedButtonBar().getTabNames().joinIntoString ("|"), "OSC|Cue");
}

// Each line is typed into the field and committed with Return; the cue keeps the message it reads,
// and the field then shows the cue's own form of it.
TEST_F (OscSendCuePageTest, TypedLinesBecomeTheCuesMessageAndAreShownInItsForm)
{
    struct Case { const char* typed; const char* stored; const char* shown; };

    const Case cases[] = {
        { "/a/b 3 2.5 hello",  "/a/b i3 f2.5 shello",      "/a/b 3 2.50 hello" },
        { "/a 1,5",            "/a f1",                    "/a 1.00" },
        { "/a -1",             "/a s-1",                   "/a -1" },
        { "/a 1e3",            "/a s1e3",                  "/a 1e3" },
        { "/a  1",             "/a i0 i1",                 "/a 0 1" },
        { "/a 1 ",             "/a i1 i0",                 "/a 1 0" },
        { "a/b//",             "/a/b",                     "/a/b" },
        { "/x*y",              "/xy",                      "/xy" },
        { "/a 'it''s'",        "/a sit''s",                "/a it''s" },
        { "/a it's fine",      "/a sit's fine",            "/a \"it's fine\"" },
        { "/a \"x.y\" \"w\"",  "/a sx.y sw",               "/a \"x.y\" w" },
        { "/Path/Command/Start \"text with Space\" number 1 floats 1.0",
          "/Path/Command/Start stext with Space snumber i1 sfloats f1",
          "/Path/Command/Start \"text with Space\" number 1 floats 1.00" },
    };

    for (const auto& c : cases)
    {
        commit (c.typed);
        EXPECT_EQ (describeCueMessage (cue()), c.stored) << c.typed;
        EXPECT_EQ (field().getText(), c.shown) << c.typed;
    }

    EXPECT_TRUE (project().changed);
}

// A cue read from a file shows each string that holds a blank, "." or "," wrapped whole in double
// quotes, its own quotes as they are. Return, or the field losing the focus, commits the whole text even
// as shown: the cue is named after its address and the project counts as changed, while each argument
// left as shown keeps its value (the rounded float, the string that reads as a number).
TEST_F (OscSendCuePageTest, EveryCommitRenamesAndMarksAnEditAndArgumentsLeftAsShownKeepTheirValues)
{
    readStoredMessage (cue(), "/mix", { { "float", 0.126 }, { "string", "12" }, { "string", "say \"hi\"" }, { "string", "\"x.y\"" }, { "int", 3 } });
    ASSERT_TRUE (saveProject());
    cue().setDefaultName ("Mixer scene");
    velmora::test::dispatchMessages();
    ASSERT_FALSE (project().changed);

    const juce::String shown ("/mix 0.13 12 \"say \"hi\"\" \"\"x.y\"\" 3");
    const juce::String storedMessage ("/mix f0.126 s12 ssay \"hi\" s\"x.y\" i3");
    ASSERT_EQ (field().getText(), shown);
    ASSERT_EQ (describeCueMessage (cue()), storedMessage);

    field().grabKeyboardFocus();
    cueeditortest::pressKey (field(), juce::KeyPress::returnKey);
    EXPECT_TRUE (project().changed) << "Return on the text as shown";
    EXPECT_EQ (cue().getDefaultName(), "OSC: /mix");
    EXPECT_EQ (describeCueMessage (cue()), storedMessage);
    EXPECT_EQ (field().getText(), shown);

    // One argument edited, the others left as shown; the focus leaves the field.
    ASSERT_TRUE (saveProject());
    cue().setDefaultName ("Mixer scene");
    velmora::test::dispatchMessages();
    field().grabKeyboardFocus();
    cueeditortest::retype (field(), "/mix 0.13 13 \"say \"hi\"\" \"\"x.y\"\" 3");
    field().giveAwayKeyboardFocus();
    velmora::test::dispatchMessages();
    EXPECT_TRUE (project().changed) << "the focus leaving the field";
    EXPECT_EQ (cue().getDefaultName(), "OSC: /mix");
    EXPECT_EQ (describeCueMessage (cue()), "/mix f0.126 i13 ssay \"hi\" s\"x.y\" i3");
}

// A string that begins with a quote and holds a blank is shown in quotes that would split it into two
// tokens: committed as shown, on the cue's own address, on another or on the root, every argument stays
// as it is, and the commit still renames the cue and counts as an edit.
TEST_F (OscSendCuePageTest, ArgumentsCommittedAsShownStayWhateverTheirQuotes)
{
    readStoredMessage (cue(), "/say", { { "string", "\"a b" }, { "string", "c d\"" }, { "int", 2 } });
    page->refreshFromCue();

    struct Case { const char* shownAddress; const char* typedAddress; const char* storedAddress; };
    const Case cases[] = { { "/say", "/say", "/say" }, { "/say", "/tell", "/tell" }, { "/tell", "/", "" } };

    for (const auto& c : cases)
    {
        ASSERT_TRUE (saveProject());
        cue().setDefaultName ("Speech");
        velmora::test::dispatchMessages();
        ASSERT_FALSE (project().changed);

        const auto arguments = juce::String (" \"\"a b\" \"c d\"\" 2");
        ASSERT_EQ (field().getText(), c.shownAddress + arguments);
        commit (c.typedAddress + arguments);

        EXPECT_EQ (describeCueMessage (cue()), juce::String (c.storedAddress) + " s\"a b sc d\" i2") << c.typedAddress;
        EXPECT_TRUE (project().changed) << c.typedAddress;
        EXPECT_EQ (cue().getDefaultName(), "OSC: " + juce::String (c.typedAddress)) << c.typedAddress;
    }
}

// The address is the first token as every text is split, also when the arguments are left as shown: a
// quote opens a stretch to the next quote of its kind or to the end, blanks included, so an address
// whose quote is open at a blank holds that blank and the cue keeps its message and name.
TEST_F (OscSendCuePageTest, AQuoteInTheAddressReachesPastBlanksAlsoWithTheArgumentsAsShown)
{
    struct Case { const char* typed; const char* stored; };

    const Case cases[] = {
        { "/it's 1",        "/x i1" },          // arguments as shown, the apostrophe open to the end
        { "/it\"s 1",       "/x i1" },
        { "/x\" 1",         "/x i1" },
        { "/'a b' 1",       "/x i1" },          // closed, with a blank inside
        { "/a'b' 1",        "/a'b' i1" },       // closed before the blank: the argument as shown stays
        { "/it's",          "/it's" },
        { "/y 1 \"2 3",     "/y i1 s2 3" },     // open in the arguments: to the end
        { "/y 'a' 1",       "/y sa i1" },
        { "/y \"a 'b\" 1",  "/y sa 'b i1" },    // the other kind inside opens nothing
    };

    for (const auto& c : cases)
    {
        commit ("/x 1");
        ASSERT_EQ (describeCueMessage (cue()), "/x i1");
        const auto before = cue().getDefaultName();

        commit (c.typed);
        EXPECT_EQ (describeCueMessage (cue()), c.stored) << c.typed;

        if (juce::String (c.stored) == "/x i1")
            EXPECT_EQ (cue().getDefaultName(), before) << c.typed;
        else
            EXPECT_EQ (cue().getDefaultName(), "OSC: " + juce::String (c.stored).upToFirstOccurrenceOf (" ", false, false)) << c.typed;
    }

    // An address with a quote, read from a file with an argument, is shown as one token that holds a
    // blank: committed as shown it is kept as it is; another address alone takes no argument along.
    const struct { const char* typed; const char* stored; } fromFile[] = {
        { "/it's 1", "/it's i1" },
        { "/its 1",  "/its i1" },
        { "/abc",    "/abc" },
    };

    for (const auto& c : fromFile)
    {
        readStoredMessage (cue(), "/it's", { { "int", 1 } });
        velmora::test::dispatchMessages();
        ASSERT_EQ (field().getText(), "/it's 1");

        commit (c.typed);
        EXPECT_EQ (describeCueMessage (cue()), c.stored) << c.typed;
    }
}

TEST_F (OscSendCuePageTest, AnInvalidAddressKeepsTheCuesMessage)
{
    commit ("/keep 1 two");
    ASSERT_EQ (describeCueMessage (cue()), "/keep i1 stwo");
    const auto name = cue().getDefaultName();

    for (auto* invalid : { "/with#hash 5", "/caf\xc3\xa9 5" })
    {
        commit (juce::CharPointer_UTF8 (invalid));
        EXPECT_EQ (describeCueMessage (cue()), "/keep i1 stwo") << invalid;
        EXPECT_EQ (cue().getDefaultName(), name);
    }

    page->refreshFromCue();
    EXPECT_EQ (field().getText(), "/keep 1 two") << "the next refresh shows the cue's message again";
}

// "Test" sends the typed text (committed first) once to the chosen destination, and nothing when that
// destination is gone; the cue does not run and the list's next cue stays. A marker sent after each
// press shows that no other datagram came before it.
TEST_F (OscSendCuePageTest, TestSendsTheTypedMessageOnceToTheChosenDestinationNow)
{
    osctest::OscInbox inbox;
    osctest::OscClient marker (inbox.getPort());
    cues().addOscDestination ("127.0.0.1", inbox.getPort(), 77, "Here");
    velmora::test::dispatchMessages();
    ASSERT_EQ (boxItems(), juce::StringArray ("Here=77")) << "the new destination refills the box";
    EXPECT_EQ (box().getSelectedId(), 0);

    box().setSelectedId (77, juce::sendNotificationSync);
    EXPECT_EQ (cue().getDestination(), 77u);
    const auto nextCue = list->getNextCue();

    field().grabKeyboardFocus();
    cueeditortest::retype (field(), "/t/x 5 0.5 word");
    widgettest::click (button ("testButton"), { 10, 10 });
    marker.send ("/marker");

    ASSERT_TRUE (inbox.waitFor (2));
    EXPECT_EQ (osctest::describe (inbox.take()), juce::StringArray ({ "/t/x i5 f0.5 sword", "/marker" }));
    EXPECT_EQ (describeCueMessage (cue()), "/t/x i5 f0.5 sword") << "the typed text was committed";
    EXPECT_FALSE (cue().isRunning());
    EXPECT_EQ (list->getNextCue(), nextCue);

    cues().removeOscDestination (0);
    velmora::test::dispatchMessages();
    EXPECT_TRUE (boxItems().isEmpty());
    EXPECT_EQ (cue().getDestination(), 77u) << "the cue keeps the uid of the removed destination";

    widgettest::click (button ("testButton"), { 10, 10 });
    marker.send ("/marker");
    ASSERT_TRUE (inbox.waitFor (1));
    EXPECT_EQ (osctest::describe (inbox.take()), juce::StringArray ("/marker"));
}

// "Test" on a field left as shown, which never had the focus, commits nothing: the cue keeps its name
// and the project does not count as changed; the message goes all the same. Typing whose commit at the
// loss of the focus is still on its way when the click is handled is committed before the message goes.
TEST_F (OscSendCuePageTest, TestCommitsOnlyTextBeingTypedOrChanged)
{
    osctest::OscInbox inbox;
    osctest::OscClient marker (inbox.getPort());
    cues().addOscDestination ("127.0.0.1", inbox.getPort(), 77, "Here");
    velmora::test::dispatchMessages();
    box().setSelectedId (77, juce::sendNotificationSync);
    readStoredMessage (cue(), "/go", { { "int", 1 } });
    cue().setDefaultName ("Go");
    velmora::test::dispatchMessages();
    ASSERT_TRUE (saveProject());
    velmora::test::dispatchMessages();
    ASSERT_FALSE (project().changed);
    ASSERT_EQ (field().getText(), "/go 1");
    ASSERT_FALSE (field().hasKeyboardFocus (true));

    widgettest::click (button ("testButton"), { 10, 10 });
    marker.send ("/marker");
    ASSERT_TRUE (inbox.waitFor (2));
    EXPECT_EQ (osctest::describe (inbox.take()), juce::StringArray ({ "/go i1", "/marker" }));
    velmora::test::dispatchMessages();
    EXPECT_EQ (cue().getDefaultName(), "Go") << "renamed by a test";
    EXPECT_FALSE (project().changed) << "a test counted as an edit";
    EXPECT_EQ (field().getText(), "/go 1");

    // The focus moves to the button, whose click comes before the field's posted commit.
    field().grabKeyboardFocus();
    cueeditortest::retype (field(), "/t/y 1");
    button ("testButton").grabKeyboardFocus();
    ASSERT_FALSE (field().hasKeyboardFocus (true));
    page->buttonClicked (&button ("testButton"));
    marker.send ("/marker");
    ASSERT_TRUE (inbox.waitFor (2));
    EXPECT_EQ (osctest::describe (inbox.take()), juce::StringArray ({ "/t/y i1", "/marker" }));
    velmora::test::dispatchMessages();
    EXPECT_EQ (describeCueMessage (cue()), "/t/y i1");
    EXPECT_EQ (cue().getDefaultName(), "OSC: /t/y");
}

// The box's choice is written without the cue's change message, yet the project counts as changed,
// so that it is saved; the saved project names the destination.
TEST_F (OscSendCuePageTest, ChoosingADestinationMarksTheProjectChangedAndIsSaved)
{
    cues().addOscDestination ("127.0.0.1", 9000, 5, "Desk");
    cues().addOscDestination ("127.0.0.1", 9001, 6, "Lights");
    velmora::test::dispatchMessages();
    ASSERT_TRUE (saveProject());
    ASSERT_FALSE (project().changed);

    processortest::ChangeCounter changes;
    cue().addChangeListener (&changes);
    box().setSelectedId (6, juce::sendNotificationSync);
    velmora::test::dispatchMessages();
    cue().removeChangeListener (&changes);

    EXPECT_EQ (changes.changes, 0);
    EXPECT_TRUE (project().changed);
    EXPECT_EQ (box().getText(), "Lights");

    ASSERT_TRUE (saveProject());
    page = nullptr;
    ASSERT_TRUE (openProject (projectFile ("Osc"), false));
    list = cues().getCueList (0);
    EXPECT_EQ (cue().getDestination(), 6u);
}

//==============================================================================
TEST_F (OscDestinationEditorTest, AddAppendsTheFieldsAsANewSelectedDestinationThatFurtherTypingEdits)
{
    EXPECT_EQ (editor->getWidth(), 380);
    EXPECT_EQ (editor->getHeight(), 300);
    EXPECT_EQ (editor->createComponentSnapshot ({ 2, 2, 1, 1 }).getPixelAt (0, 0).getARGB(), OscDestinationEditor::backgroundColour);
    EXPECT_EQ (rows().getBounds(), juce::Rectangle<int> (8, 80, 365, 172));

    type ("nameEditor", "Desk");
    type ("ipEditor", "10.0.0.5");
    type ("portEditor", "9000");
    EXPECT_TRUE (destinations().isEmpty()) << "typing with no row chosen changes nothing";
    EXPECT_FALSE (project().changed);

    widgettest::click (editorButton ("btnAddNew"), { 10, 10 });
    ASSERT_EQ (destinations(), juce::StringArray ("Desk - 10.0.0.5:9000"));
    EXPECT_EQ (rows().getSelectedRow(), 0);
    EXPECT_TRUE (project().changed);
    EXPECT_EQ (boxItems(), juce::StringArray ("Desk=" + juce::String ((int) cues().getOscDestinations()[0]->uid)))
        << "the open page refilled its box";
    EXPECT_EQ (edit ("nameEditor").getText(), "Desk") << "the fields keep their text";

    ASSERT_TRUE (saveProject());
    type ("nameEditor", "Stage");
    EXPECT_EQ (destinations(), juce::StringArray ("Stage - 10.0.0.5:9000"));
    EXPECT_TRUE (project().changed) << "an edit of a destination is saved too";
    velmora::test::dispatchMessages();
    EXPECT_EQ (box().getItemText (0), "Desk") << "the page shows the new name only at its next refresh";

    widgettest::click (editorButton ("btnAddNew"), { 10, 10 });
    ASSERT_EQ (destinations(), juce::StringArray ({ "Stage - 10.0.0.5:9000", "Stage - 10.0.0.5:9000" }));
    EXPECT_EQ (rows().getSelectedRow(), 1);
    type ("portEditor", "9100");
    EXPECT_EQ (destinations(), juce::StringArray ({ "Stage - 10.0.0.5:9000", "Stage - 10.0.0.5:9100" }))
        << "only the destination just added is edited";
    EXPECT_NE (cues().getOscDestinations()[0]->uid, cues().getOscDestinations()[1]->uid);

    ASSERT_TRUE (saveProject());
    const auto saved = cueeditortest::findTree (readTree (projectFile ("Osc")), "OSCdestinations");
    ASSERT_EQ (saved.getNumChildren(), 2) << saved.toXmlString();
    EXPECT_EQ (saved.getChild (1)["name"].toString(), "Stage");
    EXPECT_EQ (saved.getChild (1)["ip"].toString(), "10.0.0.5");
    EXPECT_EQ ((int) saved.getChild (1)["port"], 9100);
    EXPECT_EQ ((juce::int64) saved.getChild (1)["uid"], (juce::int64) cues().getOscDestinations()[1]->uid);
}

TEST_F (OscDestinationEditorTest, PortsAreReadAsAtoiReadsThem)
{
    struct Case { const char* typed; int port; };

    for (auto c : { Case { "8000abc", 8000 }, Case { "abc", 0 }, Case { "-5", -5 }, Case { "  +12", 12 },
                    Case { "", 0 }, Case { "- 5", 0 } })
        EXPECT_EQ (OscDestinationEditor::readPort (c.typed), c.port) << c.typed;

    type ("portEditor", "8000abc");
    widgettest::click (editorButton ("btnAddNew"), { 10, 10 });
    ASSERT_EQ (destinations(), juce::StringArray (" - :8000")) << "empty fields are taken as they are";
}

TEST_F (OscDestinationEditorTest, RemoveTakesTheSelectedRowAwayAndASecondPressTheOneThatTookItsPlace)
{
    cues().addOscDestination ("10.0.0.1", 1, 11, "One");
    cues().addOscDestination ("10.0.0.2", 2, 12, "Two");
    cues().addOscDestination ("10.0.0.3", 3, 13, "Three");
    cue().setDestination (12);
    OSCsendCueEditor secondPage (&cue(), *dataModule);
    rows().updateContent();
    velmora::test::dispatchMessages();

    cueeditortest::clickRow (rows(), 1);
    EXPECT_EQ (edit ("nameEditor").getText(), "Two");
    EXPECT_EQ (edit ("ipEditor").getText(), "10.0.0.2");
    EXPECT_EQ (edit ("portEditor").getText(), "2");

    ASSERT_TRUE (saveProject());
    widgettest::click (editorButton ("btnRemove"), { 10, 10 });
    EXPECT_EQ (destinations(), juce::StringArray ({ "One - 10.0.0.1:1", "Three - 10.0.0.3:3" }));
    EXPECT_TRUE (project().changed);
    velmora::test::dispatchMessages();

    for (auto* shown : { page.get(), &secondPage })
    {
        auto& shownBox = *cueeditortest::find<juce::ComboBox> (*shown, "cmbDestination");
        EXPECT_EQ (shownBox.getNumItems(), 2);
        EXPECT_EQ (shownBox.getSelectedId(), 0) << "the cue's destination is gone";
    }

    EXPECT_EQ (cue().getDestination(), 12u);

    // The list keeps its selection: the row that took the removed one's place is highlighted.
    EXPECT_EQ (rows().getSelectedRow(), 1);
    EXPECT_TRUE (rows().isRowSelected (1));

    type ("nameEditor", "Typed");
    EXPECT_EQ (destinations(), juce::StringArray ({ "One - 10.0.0.1:1", "Three - 10.0.0.3:3" }))
        << "after a removal no destination is being edited";

    // A second press removes the highlighted row; past the end of the list nothing is selected, and a
    // third press removes nothing.
    widgettest::click (editorButton ("btnRemove"), { 10, 10 });
    EXPECT_EQ (destinations(), juce::StringArray ("One - 10.0.0.1:1"));
    EXPECT_EQ (rows().getNumSelectedRows(), 0);

    widgettest::click (editorButton ("btnRemove"), { 10, 10 });
    EXPECT_EQ (destinations(), juce::StringArray ("One - 10.0.0.1:1")) << "without a selected row nothing is removed";
}

TEST_F (OscDestinationEditorTest, OnceTheCueIsDeletedTheEditorShowsAndChangesNothing)
{
    cues().addOscDestination ("10.0.0.1", 1, 11, "One");
    page = nullptr;
    list->removeCue (&cue(), true);
    velmora::test::dispatchMessages();
    rows().updateContent();

    EXPECT_EQ (rows().getModel()->getNumRows(), 0);
    widgettest::click (editorButton ("btnAddNew"), { 10, 10 });
    EXPECT_EQ (destinations().size(), 1);
}

// Uid 0 names no destination and a uid in use would make two destinations one: both are drawn again.
TEST (OSCCueSender, ANewDestinationsUidIsNeverZeroNorOneInUse)
{
    OSCCueSender sender;
    sender.addDestination ("127.0.0.1", 1, 40, "a");

    std::vector<juce::uint32> draws { 0, 40, 0, 41 };
    size_t next = 0;
    EXPECT_EQ (sender.drawUnusedUid ([&] { return draws[next++]; }), 41u);
    EXPECT_EQ (next, draws.size());
}

// "Edit Destinations" opens the editor for the page's cue in a call-out box, without waiting for it;
// the box owns the editor and deletes it when dismissed.
TEST_F (OscSendCuePageTest, EditDestinationsOpensTheEditorInACallOutBox)
{
    auto findBox = []
    {
        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
            if (auto* box = dynamic_cast<juce::CallOutBox*> (juce::Desktop::getInstance().getComponent (i)))
                return box;

        return (juce::CallOutBox*) nullptr;
    };

    widgettest::click (button ("btnDestination"), { 10, 10 });
    ASSERT_TRUE (velmora::test::dispatchMessagesUntil ([&] { return findBox() != nullptr; }, 10000));

    juce::Component::SafePointer<OscDestinationEditor> editor (cueeditortest::find<OscDestinationEditor> (*findBox(), {}));
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getWidth(), 380);
    EXPECT_EQ (editor->getHeight(), 300);

    findBox()->dismiss();
    EXPECT_TRUE (velmora::test::dispatchMessagesUntil ([&] { return findBox() == nullptr; }, 10000));
    EXPECT_EQ (editor, nullptr);
}

// Every part of the destination editor by its name and text, laid out over its 380 x 300.
TEST_F (OscDestinationEditorTest, TheEditorNamesEachPart)
{
    using R = juce::Rectangle<int>;
    using T = juce::String;
    ASSERT_EQ (editor->getBounds().getWidth(), 380);
    ASSERT_EQ (editor->getBounds().getHeight(), 300);

    cueeditortest::expectParts (*editor, {
        { "listBox",    {},                         R (8, 80, 365, 172),  {} },
        { "ipEditor",   T (""),                     R (135, 40, 125, 24), {} },
        { "new label",  T ("IP-Address:"),          R (131, 16, 150, 24), {} },
        { "portEditor", T (""),                     R (276, 40, 95, 24),  {} },
        { "new label",  T ("Port (UDP):"),          R (272, 16, 125, 24), {} },
        { "btnAddNew",  T ("Add New Destination"),  R (8, 260, 175, 24),  {} },
        { "btnRemove",  T ("Remove Destination"),   R (198, 260, 175, 24), {} },
        { "nameEditor", T (""),                     R (8, 40, 114, 24),   {} },
        { "lblName",    T ("Name:"),                R (4, 16, 150, 24),   {} },
    });
}
