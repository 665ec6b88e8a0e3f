/*
 * Tests the panel that shows and edits the MIDI routing and MIDI settings of the selected
 * processor. The fixture owns one editor, tied to the window manager and the audio router; a test
 * moves the selection, and the editor follows when messages are dispatched. Choices are made by
 * calling the editor's handlers, by answering its menus or by clicking through the X server. The
 * router's connections and the processor's MIDI properties are then read as the result, and the
 * labels as its display. Routing changes take effect at once, but their label texts come with
 * later messages and have to be waited for.
 */
#include "PluginWindowFixture.h"
#include "MidiEditorTestKit.h"
#include "../controllers/SettingsDialogKit.h"
#include "../shell/MenuAnswerer.h"
#include "../shell/WidgetWindow.h"
#include "../shell/XUserKeys.h"

#include "engine/AudioCore.h"
#include "engine/Router.h"
#include "processors/MidiProperties.h"
#include "ui/plugins/MidiFilterEditor.h"
#include "ui/plugins/PluginMidiRoutingEditor.h"
#include "ui/shell/NamedParts.h"

using namespace viewsettest;
using velmora::test::dispatchMessages;
using velmora::test::dispatchMessagesUntil;

namespace
{
    using Router = AudioEngine::Router;
    constexpr int midi = Router::midiChannelIndex;
    // The longest time, in milliseconds, that a single wait may take before its check fails: 20
    // seconds.
    constexpr int pluginMidiRoutingEditorWaitMs = 20000;

    struct PluginMidiRoutingEditorTest  : public PluginWindowFixture
    {
        PluginMidiRoutingEditorTest()
        {
            // Made before anything is selected, so each test starts with an editor that shows no
            // processor.
            editor = std::make_unique<PluginMidiRoutingEditor> (windows(), *dataModule, router());
        }

        // The body runs before the base fixture is torn down, so dialogs and editor go while the
        // windows, the data module and the router they use still exist. A filter dialog is closed
        // before the editor that opened it.
        ~PluginMidiRoutingEditorTest() override
        {
            controllertest::closeDialogs<MidiFilterEditor>();
            editor.reset();
        }

        Router& router()    { return dataModule->getAudioCore().getRouter(); }

        void select (const std::shared_ptr<PluginContainer>& p)
        {
            // A null pointer selects uid 0, which means no processor. The dispatch lets the editor
            // take up the new selection before the test reads it.
            windows().selectProcessor (p != nullptr ? p->getUid() : 0);
            dispatchMessages();
        }

        /** The MIDI sources or destinations of the node, in connection order. */
        std::vector<int> peersOf (const VmProcessorBase& p, bool sources)
        {
            // For sources the node must be the destination and the other end is collected; for
            // targets it is the reverse. With Arp connected to Synth, the sources of Synth are {
            // Arp } and the targets of Arp are { Synth }. Audio connections are passed over, and
            // the router's order is kept because tests compare it.
            std::vector<int> ids;

            for (const auto& c : router().getConnections())
                if (c.isMidi() && (sources ? c.destNodeId : c.sourceNodeId) == (int) p.getUid())
                    ids.push_back (sources ? c.sourceNodeId : c.destNodeId);

            return ids;
        }

        std::vector<int> sourcesOf (const VmProcessorBase& p)   { return peersOf (p, true); }
        std::vector<int> targetsOf (const VmProcessorBase& p)   { return peersOf (p, false); }

        static int id (const std::shared_ptr<PluginContainer>& p)     { return (int) p->getUid(); }

        /** The chooser clicked and the entry chosen through the X server, as a user does, with Shift
            held at the click or at the choice (or both); the menu's answer has come when done holds. */
        void chooseWithShift (widgettest::XUserKeys& user, juce::Label& chooser, const juce::String& entry,
                              bool atClick, bool atChoice, const std::function<bool()>& done)
        {
            const auto menuShows = [] { return widgettest::XUserKeys::isMenuOnDesktop(); };
            // A menu still closing from an earlier call would be taken for the new one, so it has
            // to be gone before the click.
            ASSERT_TRUE (dispatchMessagesUntil ([&] { return ! menuShows(); }, pluginMidiRoutingEditorWaitMs)) << "an earlier menu went";

            if (atClick)
                ASSERT_TRUE (user.setKeys (juce::ModifierKeys::shiftModifier, true, chooser));

            ASSERT_TRUE (user.click (chooser));
            ASSERT_TRUE (dispatchMessagesUntil (menuShows, pluginMidiRoutingEditorWaitMs)) << "the menu came up";

            // The key changes only if the two moments differ: held at the click alone, it is
            // released while the menu is open; held at the choice alone, it is pressed then. If
            // both are the same, it stays as it is.
            if (atClick != atChoice)
                ASSERT_TRUE (user.setKeys (juce::ModifierKeys::shiftModifier, atChoice, chooser));

            ASSERT_TRUE (widgettest::XUserKeys::choose (entry));
            // Not fatal, unlike the other checks: after a choice without effect the helper still
            // has to release Shift below.
            EXPECT_TRUE (dispatchMessagesUntil (done, pluginMidiRoutingEditorWaitMs)) << entry;

            // Leaves Shift up for the next call, which presses it again if needed.
            if (atChoice)
                ASSERT_TRUE (user.setKeys (juce::ModifierKeys::shiftModifier, false, chooser));

            ASSERT_TRUE (dispatchMessagesUntil ([&] { return ! menuShows(); }, pluginMidiRoutingEditorWaitMs));
        }

        std::unique_ptr<PluginMidiRoutingEditor> editor;
    };
}

TEST_F (PluginMidiRoutingEditorTest, KeepsItsLayoutThroughEveryRefresh)
{
    // Run after each kind of refresh, so a part that is moved or resized by one of them is
    // reported with the step that did it.
    auto check = [this] (const char* when)
    {
        EXPECT_EQ (editor->getWidth(), 233) << when;
        EXPECT_EQ (editor->getHeight(), 362) << when;
        EXPECT_EQ (editor->filterTab.getBounds(), juce::Rectangle<int> (2, 286, 229, 66)) << when;
        EXPECT_EQ (editor->modifiersTab.getBounds(), juce::Rectangle<int> (2, 126, 229, 80)) << when;
        EXPECT_EQ (editor->midiMuteButton.getBounds(), juce::Rectangle<int> (5, 47, 64, 24)) << when;
    };

    check ("new");
    // Without a processor the editor is disabled and its texts are empty, which differs from "Not
    // Connected" for a processor without connections.
    EXPECT_FALSE (editor->isEnabled());
    EXPECT_EQ (editor->midiInputLabel.getText(), "");
    EXPECT_EQ (editor->chLabel.getText(), "");
    EXPECT_EQ (editor->midiInputLabel.getWidth(), 140);

    auto plugin = addPlugin ("Keys");
    select (plugin);
    check ("shown");
    EXPECT_TRUE (editor->isEnabled());
    EXPECT_EQ (editor->midiInputLabel.getText(), "Not Connected");
    EXPECT_EQ (editor->midiOutputLabel.getText(), "Not Connected");
    EXPECT_EQ (editor->chLabel.getText(), "All");

    // A section switched on: the properties' change message refreshes everything.
    editor->modifiersTab.buttonClicked (&editor->modifiersTab.powerButton);
    // The button shows its new state only once the properties' change message has arrived, so the
    // test waits for it.
    ASSERT_TRUE (dispatchMessagesUntil ([&] { return editor->modifiersTab.powerButton.getToggleState(); }, pluginMidiRoutingEditorWaitMs));
    check ("section on");

    select (nullptr);
    check ("none");
    EXPECT_FALSE (editor->isEnabled());
    // The tab must hold no pointer to the settings of a processor that is no longer shown.
    EXPECT_EQ (editor->modifiersTab.midiProperties, nullptr);
}

// Every part by its name, with its text, place and tooltip, for a free plug-in at the standard width.
TEST_F (PluginMidiRoutingEditorTest, NamesEachPart)
{
    select (addPlugin ("Keys"));

    using R = juce::Rectangle<int>;
    using T = juce::String;

    // Two parts share the name "labelTitle" and are told apart by their text. They can also share
    // one place, since a component's bounds count from its own parent.
    widgettest::expectNamedParts (*editor, {
        { "labelTitle",      T ("Inputs"),        R (6, 0, 150, 16) },
        { "labelTitle",      T ("Outputs"),       R (6, 0, 150, 16) },
        { "midiInputLabel",  T ("Not Connected"), R (0, 24, 140, 24) },
        { "ChLabelLabel",    T ("Ch:"),           R (137, 24, 33, 24) },
        { "ChLabel",         T ("All"),           R (161, 24, 48, 24), T ("Click to select incoming midi channel") },
        { "midiIndicator",   {},                  R (204, 25, 20, 20) },
        { "midiMuteButton",  T ("Mute"),          R (5, 47, 64, 24),   T ("Mute MIDI input (See manual for details)") },
        { "midiOutputLabel", T ("Not Connected"), R (0, 97, 140, 24) },
        { "midiThruCheck",   T ("Midi thru"),     R (149, 96, 81, 24) },
    });

    EXPECT_EQ (editor->chLabelLabel.findColour (juce::Label::textColourId), juce::Colour (0xffa9a9a9));
    EXPECT_EQ (editor->midiMuteButton.findColour (juce::TextButton::buttonOnColourId), juce::Colour (0xffff097a));
}

TEST_F (PluginMidiRoutingEditorTest, PlugInsInAChainAreRoutedThroughTheChain)
{
    auto chain = addChain();
    // A plug-in inside a chain has no MIDI routing of its own: both labels say so and are
    // disabled. The chain as a whole is what can be connected, so selecting it enables them.
    auto inside = addPluginTo (*chain, "Inside");

    windows().selectProcessor (inside->getUid());
    dispatchMessages();
    EXPECT_EQ (editor->midiInputLabel.getText(), "Not supported");
    EXPECT_EQ (editor->midiOutputLabel.getText(), "Not supported");
    EXPECT_FALSE (editor->midiInputLabel.isEnabled());
    EXPECT_FALSE (editor->midiOutputLabel.isEnabled());
    EXPECT_EQ (editor->modifiersTab.midiProperties, &inside->getMidiProperties()) << "its own MIDI settings still apply";

    windows().selectProcessor (chain->getUid());
    dispatchMessages();
    EXPECT_EQ (editor->getShownProcessor(), chain.get());
    EXPECT_EQ (editor->midiInputLabel.getText(), "Not Connected");
    EXPECT_TRUE (editor->midiInputLabel.isEnabled());
    EXPECT_TRUE (editor->midiOutputLabel.isEnabled());

    // The editor still shows the chain at this point, so the removal also makes it let go of the
    // processor it shows.
    processors().getChainManager().removeChain (chain);
}

TEST_F (PluginMidiRoutingEditorTest, InputChoicesReplaceAddAndToggle)
{
    auto a = addPlugin ("Arp"), b = addPlugin ("Bass"), target = addPlugin ("Synth");
    select (target);
    // Puts the editor on the desktop, which clicks sent through the X server need.
    widgettest::Window window (*editor, editor->getBounds());
    // One input from the start, so that replacing and adding lead to different results.
    router().addConnection (id (a), id (target), midi, midi, true);

    // The menu offers the other processors, not itself; dismissed, it changes nothing.
    {
        // Given no entry to choose, the answerer dismisses the menu. Its block ends before the X
        // server part, where the test chooses the entries itself.
        widgettest::MenuAnswerer dismisser ({});
        editor->mouseDown (miditest::pressOn (editor->midiInputLabel));
        ASSERT_TRUE (dismisser.waitForMenus());
        EXPECT_TRUE (dismisser.menus[0].startsWith ("Not Connected")) << dismisser.menus[0];
        EXPECT_TRUE (dismisser.menus[0].contains ("Bass MIDI Output ")) << dismisser.menus[0];
        EXPECT_FALSE (dismisser.menus[0].contains ("Synth MIDI Output ")) << "not itself";
    }
    // Still only the connection made above.
    EXPECT_EQ (sourcesOf (*target), (std::vector<int> { id (a) }));

    // Shift counts when held as the entry is chosen, not at the click: held only at the click, the
    // choice replaces the input; pressed while the menu is open, the choice adds one.
    widgettest::XUserKeys user;

    // The skip leaves the test here, so the direct inputChosen calls further down need the
    // extension as well; only the menu checks above run without it.
    if (! user.isOpen())
        GTEST_SKIP() << "the X server has no XTEST extension";

    // Starting from { Arp }, this choice replaces the input and gives { Bass }; the next one adds
    // and gives { Bass, Arp }, in the order of connection.
    chooseWithShift (user, editor->midiInputLabel, "Bass MIDI Output ", true, false,
                     [&] { return sourcesOf (*target) == std::vector<int> { id (b) }; });
    chooseWithShift (user, editor->midiInputLabel, "Arp MIDI Output ", false, true,
                     [&] { return sourcesOf (*target).size() == 2; });
    // A fatal failure inside chooseWithShift ends only that helper, so the test has to stop itself
    // here.
    ASSERT_FALSE (HasFatalFailure());
    EXPECT_EQ (sourcesOf (*target), (std::vector<int> { id (b), id (a) }));
    ASSERT_TRUE (dispatchMessagesUntil ([&] { return editor->midiInputLabel.getText() == "Summed from 2 sources"; }, pluginMidiRoutingEditorWaitMs));

    // With two inputs every choice toggles one.
    editor->inputChosen (id (a), false);
    // Arp was one of two inputs, so choosing it removed it even without Shift.
    EXPECT_EQ (sourcesOf (*target), (std::vector<int> { id (b) }));

    // With one, a plain choice replaces it and a Shift choice of a connected source removes it.
    editor->inputChosen (id (a), false);
    // Bass was the only input, so the plain choice put Arp in its place; the Shift choice that
    // follows names the connected Arp and takes it away.
    EXPECT_EQ (sourcesOf (*target), (std::vector<int> { id (a) }));
    editor->inputChosen (id (a), true);
    EXPECT_TRUE (sourcesOf (*target).empty());

    // A dismissed menu changes nothing; "Not Connected" removes every input and releases held notes.
    editor->inputChosen (id (a), false);
    editor->inputChosen (id (b), true);
    // 0 is what a JUCE menu returns when it is dismissed. Both inputs made just before must
    // survive it.
    editor->inputChosen (0, false);
    EXPECT_EQ (sourcesOf (*target).size(), 2u);

    // Cleared first, as the earlier choices may have raised it; only then does the check below
    // belong to "Not Connected".
    target->getMidiProperties().notesOffPending = false;
    editor->inputChosen (PluginMidiRoutingEditor::notConnectedItem, false);
    EXPECT_TRUE (sourcesOf (*target).empty());
    EXPECT_TRUE (target->getMidiProperties().notesOffPending.load());
    ASSERT_TRUE (dispatchMessagesUntil ([&] { return editor->midiInputLabel.getText() == "Not Connected"; }, pluginMidiRoutingEditorWaitMs));
}

TEST_F (PluginMidiRoutingEditorTest, OutputChoicesReplaceUnderTwoTargetsOtherwiseToggle)
{
    auto a = addPlugin ("Arp"), b = addPlugin ("Bass"), source = addPlugin ("Seq");
    select (source);

    // The first choice connects Arp. The second finds one target and replaces it, so only Bass is
    // left.
    editor->outputChosen (id (a), false);
    editor->outputChosen (id (b), false);
    EXPECT_EQ (targetsOf (*source), (std::vector<int> { id (b) }));
    ASSERT_TRUE (dispatchMessagesUntil ([&] { return editor->midiOutputLabel.getText() == "Bass MIDI In"; }, pluginMidiRoutingEditorWaitMs));

    // Shift adds Arp next to Bass. With two targets a plain choice then toggles, and choosing the
    // connected Bass removes it instead of making it the only one.
    editor->outputChosen (id (a), true);
    EXPECT_EQ (targetsOf (*source), (std::vector<int> { id (b), id (a) }));

    editor->outputChosen (id (b), false);
    EXPECT_EQ (targetsOf (*source), (std::vector<int> { id (a) }));

    editor->outputChosen (PluginMidiRoutingEditor::notConnectedItem, false);
    EXPECT_TRUE (targetsOf (*source).empty());
}

TEST_F (PluginMidiRoutingEditorTest, ChannelChoicesReplaceOrAddAndReleaseNotes)
{
    auto plugin = addPlugin ("Keys");
    select (plugin);
    auto& props = plugin->getMidiProperties();

    struct Case { int result; bool multi; juce::Array<int> channels; const char* text; };
    // Each row builds on the one before: from an empty list to 5, then 5 and 7, the same again, 3
    // alone, and empty. The result 99 stands for "All", which is stored as an empty list. A list
    // of several channels is shown with a space after each number, a single channel without.
    const Case cases[] =
    {
        { 5,  true,  { 5 },     "5" },     // Ctrl on an empty list: not "all plus 5"
        { 7,  true,  { 5, 7 },  "5 7 " },
        { 7,  true,  { 5, 7 },  "5 7 " },  // a listed channel stays
        { 3,  false, { 3 },     "3" },
        { 99, false, {},        "All" }
    };

    for (const auto& c : cases)
    {
        // Cleared for each row, so the check at the end shows that this choice raised it, even in
        // the third row where the list does not change.
        props.notesOffPending = false;
        editor->channelChosen (c.result, c.multi);
        EXPECT_EQ (props.getMidiChannels(), c.channels) << c.result;
        EXPECT_EQ (editor->chLabel.getText(), c.text) << "at once, through processorChanged";
        EXPECT_TRUE (props.notesOffPending.load());
    }

    // Through the real menu, whose entries tick the listed channels.
    {
        // The list is empty here, so choosing 12 leaves 12 alone. The block ends the answerer
        // before the X server part begins, where the entries are chosen by the test itself.
        widgettest::MenuAnswerer answerer ("12");
        editor->mouseDown (miditest::pressOn (editor->chLabel));
        ASSERT_TRUE (dispatchMessagesUntil ([&] { return props.getMidiChannels() == juce::Array<int> { 12 }; }, pluginMidiRoutingEditorWaitMs));
        EXPECT_TRUE (answerer.menus[0].startsWith ("All, 1, 2")) << answerer.menus[0];
    }

    // Clicked and chosen through the X server: Shift held only at the click replaces the channels,
    // Shift held as the entry is chosen adds one.
    widgettest::XUserKeys user;

    if (! user.isOpen())
        GTEST_SKIP() << "the X server has no XTEST extension";

    widgettest::Window window (*editor, editor->getBounds());
    // Starts from { 12 }: the first choice replaces it with 3, the second adds 5 to that.
    chooseWithShift (user, editor->chLabel, "3", true, false, [&] { return props.getMidiChannels() == juce::Array<int> { 3 }; });
    chooseWithShift (user, editor->chLabel, "5", false, true, [&] { return props.getMidiChannels() == juce::Array<int> { 3, 5 }; });
}

TEST_F (PluginMidiRoutingEditorTest, MuteThruAndEachProcessorsOwnSettings)
{
    auto a = addPlugin ("Arp"), b = addPlugin ("Bass");
    // The settings are made before either processor is selected, so the editor has to read them
    // from the processor when it is shown.
    a->setMidiMuted (true, false, false);
    b->getMidiProperties().midiThru = true;
    b->getMidiProperties().setMidiChannel (9, true, false);

    select (a);
    EXPECT_TRUE (editor->midiMuteButton.getToggleState());
    EXPECT_FALSE (editor->midiThruCheck.getToggleState());
    EXPECT_EQ (editor->chLabel.getText(), "All");

    select (b);
    EXPECT_FALSE (editor->midiMuteButton.getToggleState());
    EXPECT_TRUE (editor->midiThruCheck.getToggleState());
    EXPECT_EQ (editor->chLabel.getText(), "9");
    // Compares addresses: the tab must edit the settings of the processor now shown, not a copy or
    // those of the one before.
    EXPECT_EQ (editor->keyZoneTab.midiProperties, &b->getMidiProperties());

    // A right click or a command-click mutes exclusively: the others are unmuted.
    widgettest::Window window (*editor, editor->getLocalBounds());

    for (const auto& c : widgettest::exclusiveClickCases)
    {
        // Bass is the one shown and starts unmuted, Arp starts muted. Each click mutes Bass, and
        // an exclusive one also unmutes Arp, so Arp's state must be the opposite of c.exclusive.
        a->setMidiMuted (true, false, false);
        b->setMidiMuted (false, false, false);

        widgettest::x11Click (editor->midiMuteButton, { 10, 10 }, c.button, c.keys);
        EXPECT_TRUE (b->isMidiMuted()) << c.what;
        EXPECT_EQ (a->isMidiMuted(), ! c.exclusive) << c.what;
        EXPECT_TRUE (editor->midiMuteButton.getToggleState()) << c.what;
    }

    // The loop leaves Bass muted, so this plain click switches the mute off again.
    widgettest::x11Click (editor->midiMuteButton, { 10, 10 }, juce::ModifierKeys::leftButtonModifier);
    EXPECT_FALSE (b->isMidiMuted());
    EXPECT_FALSE (editor->midiMuteButton.getToggleState());

    // Thru off releases held notes at the next block; thru on raises nothing.
    auto& props = b->getMidiProperties();
    editor->midiThruCheck.setToggleState (false, juce::sendNotificationSync);
    EXPECT_FALSE (props.midiThru.load());
    // The exchange reads the flag and clears it in one step, so the last check shows that
    // switching thru on does not raise it again.
    EXPECT_TRUE (props.thruSwitchedOff.exchange (false));
    editor->midiThruCheck.setToggleState (true, juce::sendNotificationSync);
    EXPECT_TRUE (props.midiThru.load());
    EXPECT_FALSE (props.thruSwitchedOff.load());
}

TEST_F (PluginMidiRoutingEditorTest, TheActivityLightShowsTheProcessorsMidi)
{
    auto plugin = addPlugin ("Keys");
    select (plugin);

    // Paints the light into an image and reads its middle pixel, away from the edge where the
    // shape may be blended with the background.
    auto colourAtCentre = [this]
    {
        auto image = editor->midiIndicator.createComponentSnapshot (editor->midiIndicator.getLocalBounds());
        return image.getPixelAt (image.getWidth() / 2, image.getHeight() / 2);
    };

    // update is called by hand, so the test does not depend on when the light would refresh
    // itself.
    editor->midiIndicator.update();
    EXPECT_FALSE (editor->midiIndicator.isActive());
    EXPECT_EQ (colourAtCentre().getARGB(), juce::Colour (0xff1a1a1a).getARGB());

    juce::MidiBuffer block;
    // One note-on at the first sample is enough to count as activity; the block goes to the
    // processor, and the light learns of it only at its next update.
    block.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    plugin->updateMidiActivity (block);
    editor->midiIndicator.update();
    EXPECT_TRUE (editor->midiIndicator.isActive());
    EXPECT_EQ (colourAtCentre().getARGB(), juce::Colour (0xff41aaf7).getARGB());
}

TEST_F (PluginMidiRoutingEditorTest, EditorsOfTheOldProcessorStopWhenTheSelectionMoves)
{
    auto a = addPlugin ("Arp"), b = addPlugin ("Bass");
    select (a);

    // A learn on the old processor's zone ends with the selection.
    editor->keyZoneTab.buttonClicked (&editor->keyZoneTab.keyZoneStartButton);
    // Fatal, because the check after the selection has moved would prove nothing if the learn had
    // never begun.
    ASSERT_TRUE (a->getMidiProperties().keyZone.isLearning());
    select (b);
    EXPECT_FALSE (a->getMidiProperties().keyZone.isLearning());
    // The button carries its normal text again, though the learn was ended by the selection and
    // not by a click.
    EXPECT_EQ (editor->keyZoneTab.keyZoneStartButton.getButtonText(), "Set Lower");

    // The filter dialog of a processor that goes is closed.
    auto* dialogEditor = controllertest::openDialog<MidiFilterEditor> ([&] { editor->filterTab.editFilterButton.triggerClick(); });
    ASSERT_NE (dialogEditor, nullptr);
    // The dialog works on the very filter of the processor, not on a copy, so it must not outlive
    // that processor.
    EXPECT_EQ (dialogEditor->getFilter(), &b->getMidiProperties().filter);

    // Removing it from the processors is not enough: the test holds a shared pointer of its own
    // and has to give it up as well. Neither dialogEditor nor anything of b may be used after
    // this.
    processors().removeProcessor (b);
    b.reset();
    // The dialog goes while messages are handled, so the test waits until no such panel can be
    // found. The editor is then left with no processor.
    EXPECT_TRUE (dispatchMessagesUntil ([] { return controllertest::findDialogPanel<MidiFilterEditor>() == nullptr; }, pluginMidiRoutingEditorWaitMs));
    EXPECT_EQ (editor->getShownProcessor(), nullptr);
}
