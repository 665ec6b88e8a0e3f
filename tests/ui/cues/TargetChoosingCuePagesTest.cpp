/*
 * Checks three cue pages on which the user picks a target: a cue or group to stop, a processor
 * whose routing is stored, and a controller map. A pick is written to the cue, and the cue's
 * change message then refreshes the page, so messages are dispatched between an action and its
 * check. The routing tests also keep the cue's stored patch apart from the live router, and take
 * an edit through saving, closing and opening the project. Each page is a local made after its
 * cue, so it is gone before the fixture is torn down.
 */
#include "ProcessorCuePageFixture.h"
#include "app/ScriptedDialogs.h"

#include "controllers/ControllerManager.h"
#include "controllers/ControllerMap.h"
#include "cues/AudioCue.h"
#include "cues/AudioRouteCue.h"
#include "cues/AudioStopCue.h"
#include "cues/ControllerMapCue.h"
#include "engine/AudioCore.h"
#include "engine/Router.h"
#include "engine/RoutingMenus.h"
#include "ui/cues/AudioRouteEditor.h"
#include "ui/cues/ControllerMapCueEditor.h"
#include "ui/cues/StopAudioCueEditor.h"
#include "ui/plugins/AudioPatchComponent.h"


namespace
{
    using TargetChoosingCuePagesTest = cueeditortest::ProcessorCuePageFixture;

    // Returns the pointer it was given with its type kept, so a cue can be named inside the
    // insertCue call and a group can still take children.
    template <typename CueType>
    CueType* namedCue (CueType* cue, const char* name)
    {
        cue->setCueName (name);
        return cue;
    }
}

//==============================================================================
TEST_F (TargetChoosingCuePagesTest, TheStopPageOffersGroupsBeforeTheirAudioCuesAndStoresTheChoice)
{
    auto& stop = addCue<AudioStopCue>();
    // Built while the list holds nothing to stop, and kept alive so that the end of the test can
    // see it fill up.
    StopAudioCueEditor emptyPage (&stop, *dataModule);
    auto& emptyBox = *cueeditortest::find<juce::ComboBox> (emptyPage, "targetCombo");
    EXPECT_EQ (emptyBox.getNumItems(), 0);
    EXPECT_EQ (emptyBox.getTextWhenNoChoicesAvailable(), "(no choices)");

    auto* group = namedCue (new CueGroup(), "A");
    list->insertCue (group, 0, false);
    group->insertCue (namedCue (new AudioCue(), "a1"), 0, false);
    group->insertCue (namedCue (new AudioCue(), "a2"), 1, false);
    list->insertCue (namedCue (new AudioCue(), "b"), 1, false);
    // Neither a group nor an audio cue, so it must be missing from the items below.
    list->insertCue (namedCue (new Cue (0), "plain"), 2, false);

    StopAudioCueEditor page (&stop, *dataModule);
    auto& box = *cueeditortest::find<juce::ComboBox> (page, "targetCombo");
    EXPECT_EQ (cueeditortest::find<juce::Label> (page, "new label")->getText(), "Cue Or Group To Stop:");

    juce::StringArray items;

    // Text and id are joined, so that one comparison covers names, order and ids.
    for (int i = 0; i < box.getNumItems(); ++i)
        items.add (box.getItemText (i) + "=" + juce::String (box.getItemId (i)));

    // Ids are the position plus one, because a ComboBox uses 0 for no selection. The group's
    // children follow it directly, which puts "b" at 4 although it is the second child of the
    // list.
    EXPECT_EQ (items, juce::StringArray ({ "A=1", "a1=2", "a2=3", "b=4" }));
    EXPECT_EQ (box.getSelectedId(), 0);

    box.setSelectedId (1, juce::sendNotificationSync);
    velmora::test::dispatchMessages();
    EXPECT_EQ (stop.getTargetCue(), group->getUid());
    EXPECT_EQ (stop.getDefaultName(), "Stop A");
    EXPECT_EQ (box.getSelectedId(), 1) << "the refresh keeps the choice";
    EXPECT_EQ (emptyBox.getNumItems(), 4) << "every page follows the cue's change message";

    list->removeCue (group, true);
    velmora::test::dispatchMessages();
    // Makes the stop cue announce a change, so that the page refreshes after the group has gone.
    stop.announceSettingsEdit();
    velmora::test::dispatchMessages();
    EXPECT_EQ (box.getSelectedId(), 0) << "a deleted target leaves no selection";
}

TEST_F (TargetChoosingCuePagesTest, TheRoutingPageCapturesThePresentConnectionsAndEditsOnlyTheCuesPatch)
{
    auto& router = dataModule->getAudioCore().getRouter();
    router.setHardwareChannelCounts (2, 2);
    // Nodes come first here and channels after: hardware input 0 to channel 0 of the processor.
    // The patch's containsConnection takes each node with its channel instead.
    ASSERT_TRUE (router.addConnection (AudioEngine::Router::hardwareInputNodeId, soloId, 0, 0, false));
    // Goes to output 1, while the patch prepared below uses output 0, so the captured connection
    // cannot be mistaken for the old one.
    ASSERT_TRUE (router.addConnection (soloId, AudioEngine::Router::hardwareOutputNodeId, 0, 1, false));

    auto& route = addCue<AudioRouteCue>();
    route.setPluginId ((juce::uint32) chainId);
    // A stored patch that matches nothing in the router: it has to disappear when another
    // processor is chosen.
    route.getAudioPatch().appendOutput ((juce::uint32) chainId, 0).appendPoint (AudioEngine::Router::hardwareOutputNodeId, 0);

    AudioRouteEditor page (&route, *dataModule);
    widgettest::Window window { page, { 0, 0, 600, 400 } };
    auto& box = *cueeditortest::find<juce::ComboBox> (page, "comboPlugin");

    juce::StringArray expected;
    expected.add ("Solo=" + juce::String (soloId));
    expected.add ("Vocals=" + juce::String (chainId) + " []");
    EXPECT_EQ (describeItems (box), expected) << "chains without their plug-ins, which are no nodes of the router";
    EXPECT_EQ (box.getTooltip(), "Plugin to change MIDI routing on");

    box.setSelectedId (soloId, juce::sendNotificationSync);
    velmora::test::dispatchMessages();

    auto& patch = route.getAudioPatch();
    EXPECT_EQ (route.getPluginId(), (juce::uint32) soloId);
    EXPECT_TRUE (patch.containsConnection (AudioEngine::Router::hardwareInputNodeId, 0, (juce::uint32) soloId, 0))
        << router.getConnections().size() << " live connections";
    EXPECT_TRUE (patch.containsConnection ((juce::uint32) soloId, 0, AudioEngine::Router::hardwareOutputNodeId, 1));
    EXPECT_FALSE (patch.containsConnection ((juce::uint32) chainId, 0, AudioEngine::Router::hardwareOutputNodeId, 0))
        << "the patch of the processor chosen before is gone";

    auto& editor = *cueeditortest::find<AudioPatchComponent> (page, {});
    ASSERT_GT (editor.getInputsPatch().getNumRows(), 0);
    // Row 0 holds the captured connection from hardware input 0, which this choice takes out of
    // the stored patch.
    editor.getInputsPatch().chooseConnection (0, -1, false);
    velmora::test::dispatchMessages();
    EXPECT_FALSE (patch.containsConnection (AudioEngine::Router::hardwareInputNodeId, 0, (juce::uint32) soloId, 0))
        << "the edit goes to the cue";

    int liveInputs = 0;

    // Counts by the two end nodes. The one connection made at the start must still be there; 0
    // would mean that the page had edited the router.
    for (auto& c : router.getConnections())
        liveInputs += c.destNodeId == soloId && c.sourceNodeId == AudioEngine::Router::hardwareInputNodeId ? 1 : 0;

    EXPECT_EQ (liveInputs, 1) << "and not to the live router";

    processors().removeProcessor (processors().getProcessorById ((juce::uint32) soloId));
    velmora::test::dispatchMessages();
    route.announceSettingsEdit();
    velmora::test::dispatchMessages();
    EXPECT_EQ (box.getSelectedId(), 0) << "a deleted processor leaves no selection";
    EXPECT_EQ (editor.getInputsPatch().getNumRows() + editor.getOutputsPatch().getNumRows(), 0) << "and no channels";
}

// An edit of the stored patch on the page is an edit of the cue: the project counts as changed, closing
// asks, and the file that "Yes" writes holds the edited patch when it is opened again.
TEST_F (TargetChoosingCuePagesTest, ThePatchEditedOnTheRoutingPageIsAskedAboutAndSaved)
{
    const auto out = AudioEngine::Router::hardwareOutputNodeId;
    auto& route = addCue<AudioRouteCue>();
    route.setPluginId ((juce::uint32) soloId);
    // The file has to hold a connection first, or its absence after reopening would prove nothing.
    route.getAudioPatch().appendOutput ((juce::uint32) soloId, 0).appendPoint (out, 0);

    const auto file = save ("Routing");
    ASSERT_TRUE (saveProject());
    // The starting point for the rest: from here on, only the edit on the page can mark the
    // project as changed.
    ASSERT_FALSE (projects().hasUnsavedChanges());

    {
        // The page goes before its cue does, as the inspector's page goes with its list's window.
        AudioRouteEditor page (&route, *dataModule);
        widgettest::Window window { page, { 0, 0, 600, 400 } };
        auto& outputs = cueeditortest::find<AudioPatchComponent> (page, {})->getOutputsPatch();
        ASSERT_GT (outputs.getNumRows(), 0);

        outputs.chooseConnection (0, AudioEngine::RoutingMenus::notConnectedItemId, false);
        velmora::test::dispatchMessages();
        ASSERT_FALSE (route.getAudioPatch().containsConnection ((juce::uint32) soloId, 0, out, 0));
        EXPECT_TRUE (project().changed) << "the edit is announced";
    }

    {
        // The answer has to be in place before closeProject asks. The list of titles then shows
        // that exactly one question came up.
        velmora::test::ScriptedDialogs answers ({ "yes" });
        ASSERT_TRUE (closeProject (true));
        EXPECT_EQ (answers.titles, juce::StringArray ({ "Save Project?" }));
    }

    ASSERT_TRUE (openProject (file, false));
    // Looked up anew in the project just read from the file. The cast gives null if the first
    // child is of another type, which the assertion catches.
    auto* reopened = dynamic_cast<AudioRouteCue*> (cues().getCueList (0)->getChild (0));
    ASSERT_NE (reopened, nullptr);
    EXPECT_FALSE (reopened->getAudioPatch().containsConnection ((juce::uint32) soloId, 0, out, 0));
}

TEST_F (TargetChoosingCuePagesTest, TheControllerMapPageShowsTheActiveMapForANewCueAndStoresAClickedMap)
{
    auto& manager = dataModule->getControllerManager();
    // Starts from no maps, so that "Verse" is row 0 and "Chorus" row 1.
    manager.removeAllMapsAndControllers();
    auto* first = manager.addMap();
    first->setName ("Verse");
    auto* second = manager.addMap();
    second->setName ("Chorus");
    // The second map is made active because row 0 could also be selected by mere default.
    manager.setActiveMap (second);
    velmora::test::dispatchMessages();

    auto& mapCue = addCue<ControllerMapCue>();
    ControllerMapCueEditor page (&mapCue, *dataModule);
    widgettest::Window window { page, { 0, 0, 600, 400 } };
    auto& maps = *cueeditortest::find<juce::ListBox> (page, "mapList");

    EXPECT_EQ (maps.getBounds(), juce::Rectangle<int> (2, 28, 300, 370));
    EXPECT_EQ (maps.getModel()->getNumRows(), 2);
    EXPECT_EQ (maps.getSelectedRow(), 1) << "a new cue shows the active map";
    EXPECT_EQ (mapCue.getTargetId(), 0u) << "without changing the cue";

    // Kept from before the click, to show that this cue's default name does not follow its target,
    // as the stop cue's does.
    const auto defaultName = mapCue.getDefaultName();
    // Half a row's height down is the middle of row 0, the map that is not selected yet.
    widgettest::click (maps, { 20, maps.getRowHeight() / 2 });
    velmora::test::dispatchMessages();
    EXPECT_EQ (mapCue.getTargetId(), first->getMapId());
    EXPECT_EQ (maps.getSelectedRow(), 0);
    EXPECT_EQ (mapCue.getDefaultName(), defaultName);
    EXPECT_EQ (defaultName, "Change Controller Map");
}
