/*
 * Drives two editor pages over one cue that stores the MIDI connections, MIDI properties and
 * recall flags of a chosen processor. The fixture sets up devices and a live connection, saves and
 * reopens the project so that its changed flag starts clear, then opens both pages on the loaded
 * cue. A test clicks a control or answers a menu, and dispatching messages carries the cue's
 * change to the pages. The checks then compare the cue, the pages and the flag, and that edits of
 * the cue leave the live router and processor alone.
 */
#include "ProcessorCuePageFixture.h"
#include "../shell/MenuAnswerer.h"

#include "cues/MidiRouteCue.h"
#include "engine/AudioCore.h"
#include "engine/MidiHandler.h"
#include "engine/Router.h"
#include "ui/cues/CueEditorBase.h"
#include "ui/cues/MidiRouteEditor.h"
#include "ui/cues/MidiRouteKeyFilter.h"

using velmora::test::dispatchMessages;

// Named: the test sources are compiled in batches, where unnamed namespaces meet.
namespace midiroutecuepagestest
{
    // The ids are given to the devices when SetUp adds them, so tests can name the ends of a
    // connection without looking a device up.
    constexpr int keysId = 20, padsId = 21, synthId = 70;

    /** A MIDI route cue of a saved project (so the project counts as unchanged), two MIDI inputs and
        an output, a plug-in "Sampler" that takes MIDI from "Keys", and both pages of the cue in a
        window. */
    struct MidiRouteCuePagesTest  : public cueeditortest::ProcessorCuePageFixture
    {
        // The order matters: the devices, the connection and the cue must exist before the save,
        // and the pages come last because they hold the address of the cue that the reopened
        // project loaded.
        void SetUp() override
        {
            cueeditortest::ProcessorCuePageFixture::SetUp();

            // A skip inside the base SetUp leaves that function alone, so this one has to stop by
            // itself. The same holds after addSampler, before the plug-in is used.
            if (IsSkipped())
                return;

            addSampler();

            if (IsSkipped())
                return;

            addCue<MidiRouteCue>();
            auto& midi = dataModule->getAudioCore().getMidiHandler();
            // Starts from empty lists, so that the first device entries of a menu are the ones
            // added below.
            midi.removeAllInputDevices();
            midi.removeAllOutputDevices();
            midi.addInputDevice (-1, keysId, "Keys", true);
            midi.addInputDevice (-1, padsId, "Pads", true);
            // The last argument leaves this device switched off, which lets a test check that the
            // input menu passes over it.
            midi.addInputDevice (-1, 22, "Unused", false);
            midi.addOutputDevice (-1, synthId, "Synth", true);
            // Sent synchronously, so that the handler's listeners have heard of the new devices
            // before the router is asked to connect one.
            midi.sendSynchronousChangeMessage();
            dispatchMessages();
            // This live connection is what a cue captures when the sampler is chosen on the page.
            ASSERT_TRUE (router().addConnection (keysId, samplerId, 4096, 4096, true));
            dispatchMessages();
            ASSERT_TRUE (openProject (save ("MidiRoute"), false));
            // Messages still waiting after the load are delivered first, or a late one could set
            // the changed flag in the middle of a test.
            ASSERT_TRUE (velmora::test::deliverPendingMessages());
            ASSERT_FALSE (project().changed);

            // Fetched after the reopening, so that cue() gives the loaded cue and not the one
            // added before the save.
            list = cues().getCueList (0);
            routePage = std::make_unique<MidiRouteEditor> (&cue(), *dataModule);
            filterPage = std::make_unique<MidiRouteKeyFilter> (&cue(), *dataModule);
            window = std::make_unique<widgettest::Window> (*routePage, juce::Rectangle<int> (0, 0, 600, 400));
            // The pages stand one below the other, from 0 to 400 and from 400 to 800, so neither
            // covers a control of the other when a test clicks it.
            window->place (*filterPage, { 0, 400, 600, 400 });
            window->setSize (620, 820);
            cue().addChangeListener (&changes);
        }

        // The counter dies with the fixture, so the cue must let go of it first. SetUp may have
        // stopped before there was a list, and one test removes the cue, hence the two conditions.
        void TearDown() override
        {
            if (list != nullptr && list->getNumChildren() > 0)
                cue().removeChangeListener (&changes);
        }

        // Looks the cue up at each call, so it still gives the right one after a test has reopened
        // the project and fetched list again. The cue must be the list's first child.
        MidiRouteCue& cue()   { return *dynamic_cast<MidiRouteCue*> (list->getChild (0)); }
        AudioEngine::Router& router() { return dataModule->getAudioCore().getRouter(); }

        // The box's handler runs at once. The dispatch then delivers the messages it caused, so
        // both pages are up to date on return.
        void chooseProcessor (int id)
        {
            routePage->processorBox.setSelectedId (id, juce::sendNotificationSync);
            dispatchMessages();
        }

        /** Clicks the label with the keys of the click held, picks the entry with the keys of the
            choice held, returns the menu's entries. */
        juce::String choose (juce::Label& label, const juce::String& entry, juce::ModifierKeys keysAtChoice = {},
                             juce::ModifierKeys keysAtClick = {})
        {
            // The answerer gets the keys held at the choice and the click gets its own, which lets
            // a test tell the two moments apart.
            widgettest::MenuAnswerer answerer (entry, keysAtChoice);
            widgettest::click (label, { 10, 10 }, juce::ModifierKeys::leftButtonModifier, keysAtClick);
            EXPECT_TRUE (answerer.waitForMenus());
            return answerer.menus.isEmpty() ? juce::String() : answerer.menus[0];
        }

        // Asks the patch stored in the cue and not the live router, for a connection from this
        // source to the sampler.
        bool storedInput (int source)   { return cue().getMidiPatch().containsConnection ((juce::uint32) source, 4096, (juce::uint32) samplerId, 4096); }

        // The pages are declared before the window that shows them, so the window is destroyed
        // first.
        std::unique_ptr<MidiRouteEditor> routePage;
        std::unique_ptr<MidiRouteKeyFilter> filterPage;
        std::unique_ptr<widgettest::Window> window;
        processortest::ChangeCounter changes;
    };
}

using MidiRouteCuePagesTest = midiroutecuepagestest::MidiRouteCuePagesTest;
using midiroutecuepagestest::keysId;
using midiroutecuepagestest::padsId;

TEST_F (MidiRouteCuePagesTest, ChoosingAProcessorCapturesItsMidiConnectionsAndProperties)
{
    // Set on the live processor before it is chosen, because the choice copies the properties as
    // they are at that moment.
    auto& live = processor (samplerId).getMidiProperties();
    live.setMidiChannel (3, true, false);
    live.midiThru = true;
    live.midiMute = true;

    chooseProcessor (samplerId);

    EXPECT_EQ (cue().getPluginId(), (juce::uint32) samplerId);
    EXPECT_TRUE (storedInput (keysId));
    EXPECT_EQ (cue().getMidiPatch().countConnectionsTo ((juce::uint32) samplerId, 4096), 1);
    EXPECT_EQ (cue().getMidiProps().getMidiChannels(), juce::Array<int> ({ 3 }));
    EXPECT_TRUE (cue().getMidiProps().midiThru.load());
    EXPECT_EQ (routePage->midiInputLabel.getText(), "Keys");
    EXPECT_EQ (routePage->channelLabel.getText(), "3");
    EXPECT_TRUE (routePage->midiThruCheck.getToggleState());
    EXPECT_TRUE (routePage->midiMuteButton.getToggleState());
    EXPECT_EQ (routePage->midiOutputLabel.getText(), "Not supported") << "the plug-in gives no MIDI";
    EXPECT_FALSE (routePage->midiOutputLabel.isEnabled());
    // Both tabs point at the cue's own copy of the properties, so what is edited there changes the
    // cue and not the live processor.
    EXPECT_EQ (routePage->modifiersTab.midiProperties, &cue().getMidiProps());
    EXPECT_EQ (filterPage->keyZoneTab.midiProperties, &cue().getMidiProps());
    EXPECT_TRUE (filterPage->keyZoneTab.cueMode);

    for (auto* toggle : { &routePage->recallPatchBtn, &routePage->recallModBtn, &routePage->recallFilterBtn,
                          &routePage->recallZonesBtn, &routePage->recallMuteBtn, &filterPage->recallFilterBtn,
                          &filterPage->recallZonesBtn })
        EXPECT_TRUE (toggle->getToggleState()) << toggle->getName();

    EXPECT_TRUE (project().changed);

    // Edited elsewhere later, the processor's setup comes in again on "Get Current Settings".
    router().removeConnection ({ keysId, 4096, samplerId, 4096 }, true);
    // The live input moves from Keys to Pads behind the cue's back. The cue keeps its captured
    // state until the button is clicked.
    ASSERT_TRUE (router().addConnection (padsId, samplerId, 4096, 4096, true));
    live.setMidiChannel (8, true, false);
    // These notes read as C2 and C4 in the zone label: 36 / 12 - 1 is 2 and 60 / 12 - 1 is 4.
    live.keyZone.setLowerNote (36);
    live.keyZone.setUpperNote (60);
    widgettest::click (routePage->btnGetSettings, { 10, 10 });
    dispatchMessages();
    EXPECT_FALSE (storedInput (keysId));
    EXPECT_TRUE (storedInput (padsId));
    EXPECT_EQ (routePage->channelLabel.getText(), "8");
    EXPECT_EQ (filterPage->keyZoneTab.labelActiveZone.getText(), "C2 - C4") << "the other page shows the new zone";
}

// What a plain choice does depends on how many inputs are stored. With one it replaces that input,
// and with two it adds or removes the chosen one. The steps run on from each other, starting with
// Keys as captured from the router.
TEST_F (MidiRouteCuePagesTest, PlainChoicesReplaceAnInputAndShiftOrCommandAddOrRemove)
{
    chooseProcessor (samplerId);

    const auto entries = choose (routePage->midiInputLabel, "Pads");
    EXPECT_TRUE (entries.startsWith ("Not Connected, Keys, Pads")) << entries;
    EXPECT_FALSE (entries.contains ("Unused")) << "a disabled input is not offered";
    EXPECT_FALSE (storedInput (keysId)) << "a plain click replaces the one input";
    EXPECT_TRUE (storedInput (padsId));
    EXPECT_EQ (routePage->midiInputLabel.getText(), "Pads");

    // Shift at the choice keeps Pads and adds Keys. With more than one input the label gives their
    // number instead of a name.
    choose (routePage->midiInputLabel, "Keys", juce::ModifierKeys::shiftModifier);
    EXPECT_TRUE (storedInput (keysId));
    EXPECT_TRUE (storedInput (padsId));
    EXPECT_EQ (routePage->midiInputLabel.getText(), "Summed from 2 sources");

    // With two inputs a plain click adds or removes, as Command does.
    choose (routePage->midiInputLabel, "Keys");
    EXPECT_FALSE (storedInput (keysId));
    EXPECT_TRUE (storedInput (padsId));
    // Pads is the single input again, so a plain choice would replace it. Command makes this one
    // an addition.
    choose (routePage->midiInputLabel, "Keys", juce::ModifierKeys::commandModifier);
    EXPECT_TRUE (storedInput (keysId));

    // Clears both stored inputs in one choice.
    choose (routePage->midiInputLabel, "Not Connected");
    EXPECT_EQ (cue().getMidiPatch().countConnectionsTo ((juce::uint32) samplerId, 4096), 0);
    EXPECT_EQ (routePage->midiInputLabel.getText(), "Not Connected");
    EXPECT_EQ (router().getConnections().size() > 0, true) << "the live router is left alone";
    EXPECT_TRUE (project().changed);
}

// Only the keys held when the choice is made count: Shift or Command held at the click on the label and
// let go before the choice leaves the choice exclusive.
TEST_F (MidiRouteCuePagesTest, KeysHeldOnlyAtTheClickOnTheLabelLeaveTheChoiceExclusive)
{
    chooseProcessor (samplerId);

    // The empty third argument is the keys at the choice, and the fourth holds Shift down for the
    // click on the label.
    choose (routePage->midiInputLabel, "Pads", {}, juce::ModifierKeys::shiftModifier);
    EXPECT_FALSE (storedInput (keysId)) << "the choice added an input";
    EXPECT_TRUE (storedInput (padsId));

    // Channel 5 is there first, so that an adding choice would show "5 7 " instead of "7".
    choose (routePage->channelLabel, "5");
    choose (routePage->channelLabel, "7", {}, juce::ModifierKeys::commandModifier);
    EXPECT_EQ (routePage->channelLabel.getText(), "7") << "the choice added a channel";
}

// Each step starts from the channels the one before it left. A plain choice replaces them and
// Shift adds to them. Two to four channels are listed with a space after each, while the fifth, 9
// on top of 1 to 4, turns the text into "Multiple".
TEST_F (MidiRouteCuePagesTest, TheChannelMenuShowsOneSeveralAllOrMultiple)
{
    chooseProcessor (samplerId);

    struct Step { const char* entry; juce::ModifierKeys keys; const char* shown; };
    const Step steps[] = {
        { "5", {}, "5" },
        { "7", juce::ModifierKeys::shiftModifier, "5 7 " },
        { "All", {}, "All" },
        { "1", {}, "1" },
        { "2", juce::ModifierKeys::shiftModifier, "1 2 " },
        { "3", juce::ModifierKeys::shiftModifier, "1 2 3 " },
        { "4", juce::ModifierKeys::shiftModifier, "1 2 3 4 " },
        { "9", juce::ModifierKeys::shiftModifier, "Multiple" },
        { "3", {}, "3" },
    };

    for (const auto& s : steps)
    {
        choose (routePage->channelLabel, s.entry, s.keys);
        EXPECT_EQ (routePage->channelLabel.getText(), s.shown) << s.entry;
    }

    EXPECT_EQ (processor (samplerId).getMidiProperties().getMidiChannels(), juce::Array<int>()) << "the live processor is left alone";
}

TEST_F (MidiRouteCuePagesTest, APluginWithoutMidiInputOffersNoMenu)
{
    chooseProcessor (soloId);

    EXPECT_EQ (routePage->midiInputLabel.getText(), "Not supported");
    EXPECT_FALSE (routePage->midiInputLabel.isEnabled());

    // The label is clicked although it is disabled. A JUCE menu is a modal component while it is
    // open, so a count of 0 shows that none came up.
    widgettest::click (routePage->midiInputLabel, { 10, 10 });
    dispatchMessages();
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0) << "no menu came up";
    EXPECT_EQ (cue().getMidiPatch().countConnectionsTo ((juce::uint32) soloId, 4096), 0);
}

// The first click is on the routing page and the second on the filter page, and each is read back
// from the other. That covers both directions of the path through the cue and its change message.
TEST_F (MidiRouteCuePagesTest, TheRecallTogglesOfBothPagesStayInStep)
{
    chooseProcessor (samplerId);

    widgettest::click (routePage->recallFilterBtn, { 5, 12 });
    dispatchMessages();
    EXPECT_FALSE (cue().getRecallFilters());
    EXPECT_FALSE (filterPage->recallFilterBtn.getToggleState());

    widgettest::click (filterPage->recallZonesBtn, { 5, 12 });
    dispatchMessages();
    EXPECT_FALSE (cue().getRecallZones());
    EXPECT_FALSE (routePage->recallZonesBtn.getToggleState());

    // Where the toggles overlap, the later one lies on top.
    widgettest::click (routePage->recallPatchBtn, { 5, 12 });
    widgettest::click (routePage->recallModBtn, { 30, 12 });
    widgettest::click (routePage->recallMuteBtn, { 5, 12 });

    dispatchMessages();
    EXPECT_FALSE (cue().getRecallPatch());
    EXPECT_FALSE (cue().getRecallModifiers());
    EXPECT_FALSE (cue().getRecallMute());
}

TEST_F (MidiRouteCuePagesTest, ThruAndMuteStoreAtOnceAndMarkTheProjectChanged)
{
    // Delivers what is still waiting from SetUp before the counter is zeroed, so that a later
    // count belongs to the click.
    dispatchMessages();
    changes.changes = 0;

    widgettest::click (routePage->midiThruCheck, { 5, 12 });
    EXPECT_TRUE (cue().getMidiProps().midiThru.load()) << "stored at once";
    dispatchMessages();
    EXPECT_EQ (changes.changes, 0) << "without a change message";
    EXPECT_TRUE (project().changed) << "yet a quit would not lose it";

    widgettest::click (routePage->midiMuteButton, { 5, 5 });
    dispatchMessages();
    EXPECT_TRUE (cue().getMidiProps().midiMute.load());
    EXPECT_TRUE (routePage->midiMuteButton.getToggleState());

    // Saved and read back, both are there.
    ASSERT_TRUE (saveProject());
    // Both pages refer to the cue of the open project, so they are closed before reopening
    // replaces it.
    routePage.reset();
    filterPage.reset();
    ASSERT_TRUE (openProject (project().file, false));
    list = cues().getCueList (0);
    EXPECT_TRUE (cue().getMidiProps().midiThru.load());
    EXPECT_TRUE (cue().getMidiProps().midiMute.load());
}

// The menu stays open while its cue goes away, so the choice comes back to a page without a cue.
TEST_F (MidiRouteCuePagesTest, AChoiceMadeAfterTheCueWasDeletedTouchesNothing)
{
    chooseProcessor (samplerId);

    widgettest::click (routePage->midiInputLabel, { 10, 10 });   // the menu is up
    // Closed first, so that the routing page is the one left to deal with the missing cue.
    filterPage.reset();
    list->removeCue (&cue(), true);
    routePage->refreshFromCue();
    EXPECT_EQ (routePage->midiInputLabel.getText(), "--");
    EXPECT_EQ (routePage->modifiersTab.midiProperties, nullptr);

    // Made after the click this time, because the menu has been up since before the cue was
    // removed.
    widgettest::MenuAnswerer answerer ("Pads");
    EXPECT_TRUE (answerer.waitForMenus());
    EXPECT_EQ (routePage->midiInputLabel.getText(), "--") << "the choice found no cue to write";
}

TEST_F (MidiRouteCuePagesTest, TheInspectorShowsBothPages)
{
    // The window goes before the pages it shows. The inspector then builds pages of its own for
    // the same cue, and joining the tab names checks their order too.
    window.reset();
    routePage.reset();
    filterPage.reset();
    CueEditorBase inspector (&cue(), *dataModule);
    EXPECT_EQ (inspector.getTabNames().joinIntoString ("|"), "Midi Routing|Key Zones & Filter|Cue");
}
