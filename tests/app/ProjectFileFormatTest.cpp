#include "ProjectFixture.h"
#include "support/TreeNames.h"

#include "app/ProjectIDs.h"
#include "controllers/ControllerManager.h"
#include "controllers/GlobalOscController.h"
#include "cues/AudioCue.h"
#include "cues/CueList.h"
#include "cues/CueListManager.h"
#include "engine/AudioCore.h"
#include "engine/AudioCueEngine.h"
#include "engine/TestAudioFiles.h"
#include "engine/Router.h"
#include "ui/views/GraphView.h"
#include "ui/views/NodeBase.h"
#include "ui/views/WireView.h"

using velmora::test::ProjectFixture;
using velmora::test::ProjectWithWindowsFixture;

namespace
{
    const juce::StringArray sectionOrder { "AudioMidiHardware", "projectSettings", "Plugins", "Chains", "WindowManager",
                                           "TempoAndSync", "GlobalSnapshots", "GlobalSnapshot", "CueLists",
                                           "GlobalOscController", "HardwareControllers", "Workspaces", "uiComp", "WireView" };

    using velmora::test::childTypes;
    using velmora::test::propertyNames;

    struct ProjectFileFormat  : public ProjectFixture {};
    struct ProjectViewSets  : public ProjectWithWindowsFixture {};
}

TEST_F (ProjectFileFormat, AnEmptyProjectIsTheBinaryTreeWithItsHeaderAndFourteenSectionsInOrder)
{
    const auto file = save ("Empty");

    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));

    // The framework's binary tree stream: the root's type ended by a zero byte, then five properties
    // (a compressed integer: one length byte, then the value), the first being "isTemplate".
    const juce::String expectedStart ("VelmoraProjectFile");
    ASSERT_GT (bytes.getSize(), 40u);
    EXPECT_EQ (juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()), expectedStart.length()), expectedStart);
    EXPECT_EQ (bytes[expectedStart.length()], 0);
    EXPECT_EQ (bytes[expectedStart.length() + 1], 1);
    EXPECT_EQ (bytes[expectedStart.length() + 2], 5);
    EXPECT_EQ (juce::String (static_cast<const char*> (bytes.getData()) + expectedStart.length() + 3), "isTemplate");

    const auto root = readTree (file);
    ASSERT_TRUE (root.hasType (ProjectIDs::velmoraProjectFile));
    EXPECT_EQ (propertyNames (root), juce::StringArray ({ "isTemplate", "ProjectFileVersion", "appVersion", "description", "fixGainBug" }));
    EXPECT_FALSE ((bool) root["isTemplate"]);
    EXPECT_TRUE (root["isTemplate"].isBool());
    EXPECT_EQ ((int) root["ProjectFileVersion"], 1);
    EXPECT_EQ (root["appVersion"].toString(), "2026.3.0");
    EXPECT_TRUE (root["fixGainBug"].isBool());
    EXPECT_EQ (childTypes (root), sectionOrder);
    EXPECT_FALSE (root.hasProperty (ProjectIDs::projectFilePath)) << "only the tree in memory carries the path";
}

TEST_F (ProjectFileFormat, AnEmptyProjectCarriesTheValuesOfAnEmptyProject)
{
    const auto root = readTree (save ("Empty"));

    const auto settings = root.getChildWithName ("projectSettings");
    EXPECT_EQ (propertyNames (settings), juce::StringArray ({ "BufferSize", "AutoSaveCounter", "useSIPmode" }));
    EXPECT_EQ ((int) settings["BufferSize"], 512) << "no device is open";
    EXPECT_EQ ((int) settings["AutoSaveCounter"], 1);

    const auto tempo = root.getChildWithName ("TempoAndSync");
    EXPECT_EQ (propertyNames (tempo), juce::StringArray ({ "Tempo", "Playing", "TimeSigNum", "TimeSigDenum", "MidiClockActive",
                                                           "MidiClockDevice", "MidiClockOffset", "MidiClockAverage",
                                                           "MidiClockIgnoreCommands" }));
    EXPECT_TRUE (tempo["Tempo"].isDouble());
    EXPECT_EQ ((double) tempo["Tempo"], 120.0);
    EXPECT_EQ ((int) tempo["TimeSigNum"], 4);
    EXPECT_EQ ((int) tempo["TimeSigDenum"], 4);
    EXPECT_FALSE ((bool) tempo["Playing"]);
    EXPECT_TRUE (tempo["MidiClockDevice"].isInt64());
    EXPECT_EQ ((juce::int64) tempo["MidiClockDevice"], 4294967295LL) << "no clock input";
    EXPECT_TRUE ((bool) tempo["MidiClockAverage"]) << "the reset switches averaging on";

    const auto osc = root.getChildWithName ("GlobalOscController");
    EXPECT_EQ (propertyNames (osc), juce::StringArray ({ "enabled", "hostIp", "inputPort", "outputPort" }));
    EXPECT_FALSE ((bool) osc["enabled"]);
    EXPECT_EQ ((int) osc["inputPort"], 50055);
    EXPECT_EQ ((int) osc["outputPort"], 50056);

    const auto cues = root.getChildWithName ("CueLists");
    EXPECT_EQ (propertyNames (cues), juce::StringArray ({ "MSCenabled", "MSCid", "TCenabled" }));
    EXPECT_EQ (childTypes (cues), juce::StringArray ({ "OSCdestinations" }));

    const auto controllers = root.getChildWithName ("HardwareControllers");
    EXPECT_EQ (childTypes (controllers), juce::StringArray ({ "HardwareControllers", "HardwareCtrlMaps" }));
    const auto maps = controllers.getChildWithName ("HardwareCtrlMaps");
    ASSERT_EQ (maps.getNumChildren(), 1);
    EXPECT_EQ (maps.getChild (0)["Name"].toString(), "Default Controller Map");
    EXPECT_TRUE (controllers["ActiveMap"].isInt64());
    EXPECT_EQ ((juce::int64) controllers["ActiveMap"], (juce::int64) maps.getChild (0)["mapId"]);

    EXPECT_EQ (childTypes (root.getChildWithName ("WireView")), juce::StringArray ({ "Nodes" }));

    const auto hardware = root.getChildWithName ("AudioMidiHardware");
    EXPECT_EQ (childTypes (hardware), juce::StringArray ({ "IOdeviceProperties", "AudioInputs", "AudioOutputs", "MidiDevices" }));
    EXPECT_EQ (childTypes (hardware.getChildWithName ("MidiDevices")), juce::StringArray ({ "MidiInputDevices", "MidiOutputDevices" }));

    for (auto empty : { "Plugins", "Chains", "Workspaces", "uiComp" })
        EXPECT_EQ (root.getChildWithName (empty).getNumChildren(), 0) << empty;

    // No snapshots, but the default filter and an empty trigger list.
    const auto snapshots = root.getChildWithName ("GlobalSnapshots");
    EXPECT_EQ (childTypes (snapshots), juce::StringArray ({ "GlobalSnapshotFilter", "GlobalSnapshotTriggers" }));
    EXPECT_EQ (snapshots.getChildWithName ("GlobalSnapshotTriggers").getNumChildren(), 0);
    EXPECT_FALSE (snapshots.hasProperty ("ActiveSnapshot"));
}

TEST_F (ProjectFileFormat, SaveReopenAndSaveAgainGivesTheSameSectionsAndValues)
{
    auto& transport = dataModule->getAudioCore().getGraphProcessor();
    transport.setTempo (133.0);
    transport.setTimeSignatureNumerator (7);
    transport.setTimeSignatureDenominator (8);
    transport.offsetSamples = 64;
    transport.setApplyAverage (false);

    auto& osc = dataModule->getGlobalOscController();
    osc.hostIp = "127.0.0.1";
    osc.inputPort = 9100;

    auto& cues = dataModule->getCueListManager();
    auto* list = cues.addCueList();
    list->setListNumber ("2");
    auto* group = new CueGroup();
    group->setCueName ("Intro");
    group->setCueNumber ("1");
    list->insertCue (group, 0, false);
    group->insertCue (new Cue (0), 0, false);
    cues.mscEnabled = true;
    cues.mscDeviceId = 5;
    cues.addOscDestination ("127.0.0.1", 8001, 77, "Lights");

    auto& controllers = dataModule->getControllerManager();
    auto* second = controllers.addMap();
    second->setName ("Songs");
    controllers.setActiveMap (second);

    juce::String name ("Verse");
    dataModule->getGlobalSnapshotList()->addNewSnapshot (name);

    project().description = "Tour rig";
    project().useSIPmode = true;

    const auto first = save ("Show");
    const auto written = readTree (first);
    // The file names the active global snapshot, but a reopened project has none, so the second file
    // names none.
    ASSERT_TRUE (written.getChildWithName ("GlobalSnapshots").hasProperty ("ActiveSnapshot"));

    ASSERT_TRUE (openProject (first, false));
    const auto second_ = save ("ShowAgain");
    auto rewritten = readTree (second_);
    EXPECT_FALSE (rewritten.getChildWithName ("GlobalSnapshots").hasProperty ("ActiveSnapshot"));
    written.getChildWithName ("GlobalSnapshots").removeProperty ("ActiveSnapshot", nullptr);

    EXPECT_EQ (childTypes (rewritten), sectionOrder);

    // A new list has no default name; a list read from a file takes the plain cue's.
    auto writtenList = written.getChildWithName ("CueLists").getChildWithName ("CueList");
    auto rewrittenList = rewritten.getChildWithName ("CueLists").getChildWithName ("CueList");
    EXPECT_EQ (writtenList.getProperty ("DefaultName").toString(), "");
    EXPECT_EQ (rewrittenList.getProperty ("DefaultName").toString(), "Generic Cue");
    rewrittenList.setProperty ("DefaultName", "", nullptr);

    // The last-state snapshot is captured anew at every save (id and time); everything else is equal.
    for (auto section : sectionOrder)
        if (section != "GlobalSnapshot")
            EXPECT_TRUE (written.getChildWithName (section).isEquivalentTo (rewritten.getChildWithName (section)))
                << section << "\n" << written.getChildWithName (section).toXmlString()
                << rewritten.getChildWithName (section).toXmlString();

    EXPECT_EQ (rewritten["description"].toString(), "Tour rig");
    EXPECT_EQ (transport.tempoBpm.load(), 133.0);
    EXPECT_EQ (transport.timeSigNumerator.load(), 7);
    EXPECT_EQ (dataModule->getControllerManager().getActiveMap()->getName(), "Songs");
    ASSERT_EQ (cues.getNumCueLists(), 1);
    EXPECT_EQ (cues.getCueList (0)->getListNumber(), "2");
    EXPECT_NE (cues.getCueList (0)->findCueByNumber ("1"), nullptr);
}

TEST_F (ProjectFileFormat, AnEmptyProjectsSectionsAreAllThere)
{
    // The reset brings back exactly what a fresh start has, whatever the project before held.
    dataModule->getAudioCore().getGraphProcessor().setTempo (90.0);
    dataModule->getCueListManager().addCueList();
    dataModule->getControllerManager().addMap();

    ASSERT_TRUE (closeProject (false));

    EXPECT_EQ (dataModule->getAudioCore().getGraphProcessor().tempoBpm.load(), 120.0);
    EXPECT_EQ (dataModule->getCueListManager().getNumCueLists(), 0);
    EXPECT_EQ (dataModule->getControllerManager().getMaps().size(), 1);
    EXPECT_EQ (project().file, juce::File());
    EXPECT_EQ (project().loadState, (int) Project::idle);
}

TEST_F (ProjectFileFormat, AFileWithoutALastStateRecallsAnEmptyOne)
{
    // Written by hand or by an old version: the tempo section, but no last-state record after it.
    const auto file = folder.getChildFile ("Clocked.rack2");
    juce::ValueTree root ("VelmoraProjectFile", { { "isTemplate", false } });
    root.appendChild (juce::ValueTree ("TempoAndSync", { { "Tempo", 133.0 }, { "Playing", true }, { "TimeSigNum", 7 },
                                                         { "TimeSigDenum", 8 }, { "MidiClockActive", true } }), nullptr);
    {
        juce::FileOutputStream out (file);
        root.writeToStream (out);
    }

    ASSERT_TRUE (openProject (file, false));

    // The empty last state stops the transport and clock following; its tempo and time signature of
    // 0 are no values a transport takes, so the section's stay.
    auto& transport = dataModule->getAudioCore().getGraphProcessor();
    EXPECT_EQ (transport.tempoBpm.load(), 133.0);
    EXPECT_EQ (transport.timeSigNumerator.load(), 7);
    EXPECT_EQ (transport.timeSigDenominator.load(), 8);
    EXPECT_FALSE (transport.active.load()) << "clock following stays on";
    EXPECT_FALSE (transport.playing.load()) << "the transport still plays";
}

//==============================================================================
TEST_F (ProjectViewSets, AnEmptyProjectHasExactlyOneViewSetWhateverThePreviousProjectHad)
{
    windows().addNewViewSet (true);
    windows().addNewViewSet (false);
    ASSERT_EQ (windows().getNumViewSets(), 3);

    ASSERT_TRUE (closeProject (false));
    EXPECT_EQ (windows().getNumViewSets(), 1);
    EXPECT_EQ (windows().getCurrentViewSetIndex(), 0);

    const auto section = readTree (save ("Empty")).getChildWithName ("WindowManager");
    EXPECT_EQ (childTypes (section), juce::StringArray ({ "ViewSet" }));
}

// The navigator's openness is stored as an XML document in the framework's default text form: its
// declaration, then the state, every line ended by CR LF; without a navigator there is no such property.
TEST_F (ProjectViewSets, TheNavigatorsOpennessIsAnXmlDocumentWithCrLfLinesAndAbsentWithoutANavigator)
{
    auto* navigator = windows().getNavigator();
    ASSERT_NE (navigator, nullptr);

    const auto openness = readTree (save ("Navigator")).getChildWithName ("WindowManager")["navigatorOpenness"].toString();
    const juce::String declaration ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n");
    EXPECT_TRUE (openness.startsWith (declaration + "<OPEN")) << openness;
    EXPECT_TRUE (openness.endsWith ("/>\r\n") || openness.endsWith ("</OPEN>\r\n")) << openness;
    EXPECT_FALSE (openness.replace ("\r\n", {}).containsAnyOf ("\r\n")) << "a line end other than CR LF: " << openness;

    const auto parsed = juce::parseXML (openness);
    ASSERT_NE (parsed, nullptr);
    EXPECT_TRUE (parsed->hasTagName ("OPEN"));

    windows().setNavigator (nullptr);
    const auto without = readTree (save ("NoNavigator")).getChildWithName ("WindowManager");
    windows().setNavigator (navigator);
    EXPECT_FALSE (without.hasProperty ("navigatorOpenness"));
}

// The stored sets go into the sets by position: an empty project's one set takes the first, a new set
// the second; names and ids come back.
TEST_F (ProjectViewSets, ViewSetsComeBackByPositionWithTheirNamesAndIds)
{
    windows().getViewSet (0)->setName ("Front");
    windows().addNewViewSet (false)->setName ("Back");
    const auto ids = std::make_pair (windows().getViewSet (0)->getId(), windows().getViewSet (1)->getId());

    const auto file = save ("Sets");
    EXPECT_EQ (childTypes (readTree (file).getChildWithName ("WindowManager")), juce::StringArray ({ "ViewSet", "ViewSet" }));

    ASSERT_TRUE (closeProject (false));
    ASSERT_EQ (windows().getNumViewSets(), 1);

    velmora::test::ChangeCounter changes (windows());
    ASSERT_TRUE (openProject (file, false));
    EXPECT_GE (changes.take(), 1);

    ASSERT_EQ (windows().getNumViewSets(), 2);
    EXPECT_EQ (windows().getViewSet (0)->getName(), "Front");
    EXPECT_EQ (windows().getViewSet (1)->getName(), "Back");
    EXPECT_EQ (std::make_pair (windows().getViewSet (0)->getId(), windows().getViewSet (1)->getId()), ids);
}

// The window's own sections (the view sets with the navigator's openness, the workspaces, the wire
// view's places) are written by the window, come back with the file, and are written again byte for byte.
TEST_F (ProjectViewSets, TheWindowsSectionsComeBackAndAreWrittenAgainUnchanged)
{
    const juce::StringArray windowSections { "WindowManager", "Workspaces", "WireView" };

    auto bytesOf = [windowSections] (const juce::ValueTree& root)
    {
        juce::MemoryOutputStream out;

        for (auto& name : windowSections)
            root.getChildWithName (name).writeToStream (out);

        return out.getMemoryBlock();
    };

    windows().getViewSet (0)->setName ("Front");
    windows().addNewViewSet (false)->setName ("Back");
    main->getWorkspaceManager().addNewWorkspace();
    main->getWorkspaceManager().renameWorkspace (0, "Stage");
    main->getWireView().getGraphView().findNode (AudioEngine::Router::hardwareOutputNodeId)->setTopLeftPosition (900, 40);

    const auto file = save ("Window");
    const auto written = readTree (file);
    EXPECT_EQ (childTypes (written.getChildWithName ("WindowManager")), juce::StringArray ({ "ViewSet", "ViewSet" }));
    EXPECT_TRUE (written.getChildWithName ("WindowManager").hasProperty ("navigatorOpenness"));
    EXPECT_EQ (childTypes (written.getChildWithName ("Workspaces")), juce::StringArray ({ "Workspace" }));
    EXPECT_GE (written.getChildWithName ("WireView").getChildWithName ("Nodes").getNumChildren(), 5);

    ASSERT_TRUE (closeProject (false));
    main->getWireView().getGraphView().findNode (AudioEngine::Router::hardwareOutputNodeId)->setTopLeftPosition (0, 0);
    ASSERT_TRUE (openProject (file, false));
    velmora::test::dispatchMessages();

    EXPECT_EQ (windows().getViewSet (1)->getName(), "Back");
    ASSERT_EQ (main->getWorkspaceManager().getNumWorkspaces(), 1);
    EXPECT_EQ (main->getWorkspaceManager().getWorkspace (0)->getName(), "Stage");
    EXPECT_EQ (main->getWireView().getGraphView().findNode (AudioEngine::Router::hardwareOutputNodeId)->getPosition(), juce::Point<int> (900, 40));

    EXPECT_EQ (bytesOf (readTree (save ("WindowAgain"))), bytesOf (written));
}

// A wire view box's "NodeId" is a 64-bit integer holding the router's unsigned node id; a file that
// holds it as a 32-bit integer (as older versions wrote it) places the box all the same.
TEST_F (ProjectViewSets, WireViewNodeIdsAreWrittenAs64BitAndReadInEitherWidth)
{
    auto& graph = main->getWireView().getGraphView();
    const auto outputId = AudioEngine::Router::hardwareOutputNodeId;

    const auto root = readTree (save ("Ids"));
    const auto nodes = root.getChildWithName ("WireView").getChildWithName ("Nodes");
    ASSERT_GE (nodes.getNumChildren(), 1);

    for (const auto& node : nodes)
        EXPECT_TRUE (node["NodeId"].isInt64()) << node.toXmlString();

    EXPECT_TRUE (nodes.getChildWithProperty ("NodeId", (juce::int64) outputId).isValid());

    for (const auto& id : { juce::var ((int) outputId), juce::var ((juce::int64) outputId) })
    {
        SCOPED_TRACE (id.isInt64() ? "64-bit" : "32-bit");
        auto edited = root.createCopy();
        auto places = edited.getChildWithName ("WireView").getChildWithName ("Nodes");
        places.removeAllChildren (nullptr);
        places.appendChild (juce::ValueTree ("WireViewNode", { { "NodeId", id }, { "XPos", 123 }, { "YPos", 45 } }), nullptr);

        const auto file = folder.getChildFile ("Placed.rack2");
        file.deleteFile();
        {
            juce::FileOutputStream out (file);
            edited.writeToStream (out);
        }

        graph.findNode (outputId)->setTopLeftPosition (0, 0);
        ASSERT_TRUE (openProject (file, false));
        velmora::test::dispatchMessages();
        EXPECT_EQ (graph.findNode (outputId)->getPosition(), juce::Point<int> (123, 45));
    }
}

// The workspaces go only when the opened file has a "Workspaces" section of its own: a file without one
// (written by hand or by an older version) leaves those there are, and the reset of a close keeps them.
TEST_F (ProjectViewSets, WorkspacesAreReplacedOnlyByAFileWithTheirSection)
{
    auto& workspaces = main->getWorkspaceManager();
    workspaces.addNewWorkspace();
    const auto count = workspaces.getNumWorkspaces();
    workspaces.renameWorkspace (count - 1, "Stage");

    ASSERT_TRUE (closeProject (false));
    ASSERT_EQ (workspaces.getNumWorkspaces(), count) << "the close removed the workspaces";

    const auto saved = readTree (save ("Staged"));
    const auto writeVariant = [this] (const juce::String& name, const juce::ValueTree& tree)
    {
        const auto file = folder.getChildFile (name + ".rack2");
        file.deleteFile();
        juce::FileOutputStream out (file);
        tree.writeToStream (out);
        return file;
    };

    auto without = saved.createCopy();
    without.removeChild (without.getChildWithName ("Workspaces"), nullptr);
    ASSERT_TRUE (openProject (writeVariant ("WithoutWorkspaces", without), false));
    ASSERT_EQ (workspaces.getNumWorkspaces(), count) << "a file without the section removed them";
    EXPECT_EQ (workspaces.getWorkspace (count - 1)->getName(), "Stage");

    auto emptied = saved.createCopy();
    emptied.getChildWithName ("Workspaces").removeAllChildren (nullptr);
    ASSERT_TRUE (openProject (writeVariant ("NoWorkspaces", emptied), false));
    EXPECT_EQ (workspaces.getNumWorkspaces(), 0) << "the file's empty section keeps them";
}

TEST (ProjectFixGainBug, TheDefaultFollowsTheFirstVersionTextFound)
{
    const std::pair<const char*, bool> cases[] = {
        { "2019.4", true }, { "2020.1.3", true }, { "2020.2", true }, { "2020.3.1", false }, { "2020.9", true },
        { "2019 / 2020.3", true }, { "2026.3.0", false }, { "", false }
    };

    for (auto& [version, expected] : cases)
        EXPECT_EQ (Project::fixGainBugDefaultFor (version), expected) << version;
}

// An audio cue's section is saved as the user left it, out of order too, once the project is reopened
// and the cue has a player that knows the file's length; only the file's length holds the points.
TEST_F (ProjectFileFormat, AnAudioCuesSectionIsSavedAsStoredAndHeldOnlyToItsFilesLength)
{
    velmora::test::TestAudioFiles audio (48000.0);
    const auto tenSeconds = audio.write ("ten.wav", 1, 480000, [] (int, int) { return 0.25f; });

    const struct { double in, out, savedIn, savedOut; } cases[] =
    {
        { 5.0,  2.0,  5.0,  2.0 },     // ends before it begins: nothing plays, and it stays so
        { 12.0, 30.0, 12.0, 10.0 },    // beyond the file: only the out point is held to its length
        { 1.0,  4.0,  1.0,  4.0 },
    };

    auto& list = *dataModule->getCueListManager().addCueList();

    for (const auto& c : cases)
    {
        auto* cue = new AudioCue();
        cue->setAudioFileName (tenSeconds.getFullPathName());
        cue->setInPoint (c.in);
        cue->setOutPoint (c.out);
        list.insertCue (cue, list.getNumChildren(), true);
    }

    ASSERT_TRUE (openProject (save ("Sections"), false));
    auto& reopened = *dataModule->getCueListManager().getCueList (0);
    ASSERT_EQ (reopened.getNumChildren(), (int) std::size (cases));

    // Each bound to a player, as a GO or the source page binds one, and asked its duration and end as
    // its row and the page ask them.
    for (int i = 0; i < reopened.getNumChildren(); ++i)
    {
        auto* cue = dynamic_cast<AudioCue*> (reopened.getChild (i));
        ASSERT_NE (cue, nullptr);
        cue->setPlayer (dataModule->getAudioCore().getAudioCueEngine().getFreePlayer());
        ASSERT_NE (cue->getPlayer(), nullptr);
        cue->getDuration();
        cue->getEffectiveOutPoint();
    }

    const auto saved = readTree (save ("Sections again")).getChildWithName ("CueLists").getChild (0).getChildWithName ("CueGroupSubItems");
    ASSERT_EQ (saved.getNumChildren(), (int) std::size (cases));

    for (int i = 0; i < saved.getNumChildren(); ++i)
    {
        SCOPED_TRACE (juce::String (cases[i].in) + " to " + juce::String (cases[i].out));
        EXPECT_EQ ((double) saved.getChild (i)["AudioInPoint"], cases[i].savedIn);
        EXPECT_EQ ((double) saved.getChild (i)["AudioOutPoint"], cases[i].savedOut);
    }
}
