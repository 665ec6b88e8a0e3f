// The stored form of the cue types that control lists, windows, maps, OSC, snapshots, tempo and MIDI:
// what a cue writes, a new cue of its type reads back unchanged, also through the project's binary
// form, and its clone is the same cue under a new id.

#include <gtest/gtest.h>

#include "app/CueIDs.h"
#include "cues/AudioCueLevelMatrix.h"
#include "cues/AudioFadeCue.h"
#include "cues/CommentCue.h"
#include "cues/ControllerMapCue.h"
#include "cues/CreateCueOfType.h"
#include "cues/CueControlCue.h"
#include "cues/GlobalSnapshotCue.h"
#include "cues/MidiMuteCue.h"
#include "cues/MidiRouteCue.h"
#include "cues/OSCsendCue.h"
#include "cues/PluginSnapshotCue.h"
#include "cues/TempoChangeCue.h"
#include "cues/ViewSetCue.h"
#include "cues/WorkspaceCue.h"
#include "engine/Router.h"

#include <functional>

namespace
{
    juce::ValueTree written (const Cue& cue)
    {
        juce::ValueTree tree (CueIDs::vmCue);
        cue.writeToValueTree (tree);
        return tree;
    }

    /** Through the binary form the project file uses. */
    juce::ValueTree throughStream (const juce::ValueTree& tree)
    {
        juce::MemoryOutputStream out;
        tree.writeToStream (out);
        return juce::ValueTree::readFromData (out.getData(), out.getDataSize());
    }

    /** Without the cue's id, which its triggers repeat. */
    juce::ValueTree withoutUid (juce::ValueTree tree)
    {
        tree = tree.createCopy();
        tree.removeProperty (CueIDs::cueUid, nullptr);

        for (auto child : tree)
            child.removeProperty ("cueId", nullptr);

        return tree;
    }

    struct Case
    {
        int type;
        std::function<void (Cue&)> configure;
    };

    template <typename CueType>
    Case make (std::function<void (CueType&)> configure)
    {
        return { CueType().getTypeId(), [configure] (Cue& cue) { configure (dynamic_cast<CueType&> (cue)); } };
    }

    std::vector<Case> configuredCases()
    {
        constexpr int midi = AudioEngine::Router::midiChannelIndex;

        return {
            make<CueControlCue> ([] (auto& c) { c.setControlAction (2); c.setTargetCueId (4000000001u); c.externalListId = 17; }),
            make<CommentCue> ([] (auto& c) { c.setComment ("Break: 15 min"); }),
            make<WorkspaceCue> ([] (auto& c) { c.setWorkspace (3000000000u, "Stage"); }),
            make<ViewSetCue> ([] (auto& c) { c.setViewSet (12, "Keys"); }),
            make<ControllerMapCue> ([] (auto& c) { c.setTargetId (99); }),
            make<OSCsendCue> ([] (auto& c) { c.setMessageFromText ("/a/b 1 2.5 word"); c.setDestination (8); }),
            make<PluginSnapshotCue> ([] (auto& c) { c.setPluginId (100001); c.loadChunks = false;
                                                    c.excludedParameters = { { 3, true }, { 4, false } }; c.setFadeTime (40); }),
            make<GlobalSnapshotCue> ([] (auto& c) { c.setFadeTime (100); c.setDefaultName ("Act 2"); }),
            make<TempoChangeCue> ([] (auto& c) { c.setTempoAndTimeSignature (97.5f, 6, 8); c.setFadeTime (500); }),
            make<MidiMuteCue> ([] (auto& c) { c.setMuteStates ({ { 100001u, true }, { 4000000000u, false } }); }),
            make<MidiRouteCue> ([] (auto& c) { c.setPluginId (100002); c.setRecallZones (false); c.setRecallMute (false);
                                               c.getMidiProps().setMidiChannels ({ 3 });
                                               c.getMidiProps().modifiers.transpose = -12;
                                               c.getMidiPatch().addConnection (100002, midi, 100003, midi); }),
        };
    }
}

//==============================================================================
// Every setting survives writing, the binary form and reading into a new cue of the factory; the
// clone holds the same settings under a new id.
TEST (CueStoredForm, SettingsSurviveStoringAndCloning)
{
    for (const auto& c : configuredCases())
    {
        std::unique_ptr<Cue> original (createCueOfType (c.type));
        ASSERT_NE (original, nullptr) << c.type;
        c.configure (*original);
        original->setCueNumber ("7");

        const auto tree = written (*original);

        std::unique_ptr<Cue> read (createCueOfType (c.type));
        read->readFromValueTree (throughStream (tree));
        EXPECT_TRUE (written (*read).isEquivalentTo (tree)) << c.type << "\n" << written (*read).toXmlString() << tree.toXmlString();
        EXPECT_EQ (read->getUid(), original->getUid()) << c.type;

        std::unique_ptr<Cue> clone (original->clone());
        EXPECT_EQ (clone->getTypeId(), c.type);
        EXPECT_NE (clone->getUid(), original->getUid()) << c.type;
        EXPECT_TRUE (withoutUid (written (*clone)).isEquivalentTo (withoutUid (tree))) << c.type;
    }
}

// Reading keeps the stored default name of the control, comment and id cues instead of working it
// out again.
TEST (CueStoredForm, ReadingKeepsTheStoredDefaultName)
{
    for (int type : { CueControlCue::cueControlCueTypeId, CommentCue::commentCueTypeId, WorkspaceCue::workspaceCueTypeId,
                      ViewSetCue::viewSetCueTypeId, ControllerMapCue::controllerMapCueTypeId })
    {
        std::unique_ptr<Cue> cue (createCueOfType (type));
        auto tree = written (*cue);
        tree.setProperty (CueIDs::defaultName, "Named by hand", nullptr);

        std::unique_ptr<Cue> read (createCueOfType (type));
        read->readFromValueTree (tree);
        EXPECT_EQ (read->getDefaultName(), "Named by hand") << type;
    }
}

// An audio fade's levels read from a project: those that are no number, or lie beyond a float, leave
// the level as it was; the others, beyond the faders' 0 to 2 too, are read as stored.
TEST (CueStoredForm, AudioLevelsThatAreNoNumberLeaveTheLevel)
{
    struct Case { double stored; double level; };
    const Case cases[] = { { std::numeric_limits<double>::quiet_NaN(), 1.0 }, { std::numeric_limits<double>::infinity(), 1.0 },
                           { -std::numeric_limits<double>::infinity(), 1.0 }, { 1.0e300, 1.0 }, { 3.0, 3.0 },
                           { 0.5, 0.5 } };

    for (const auto& c : cases)
    {
        auto tree = written (AudioFadeCue());
        tree.setProperty (CueIDs::masterLevel, c.stored, nullptr).setProperty ("ChMaster3", c.stored, nullptr);

        AudioFadeCue read;
        read.readFromValueTree (throughStream (tree));
        const auto& levels = *read.getLevels();
        EXPECT_EQ (levels.getMasterLevel(), c.level) << c.stored;
        EXPECT_EQ (levels.getChannelLevel (3), (float) c.level) << c.stored;
        EXPECT_EQ (levels.getChannelLevel (2), 1.0f) << c.stored;
        EXPECT_EQ (levels.getGain (3), (float) (c.level * c.level)) << c.stored;
    }
}

// Mute states are stored under the processors' uids in decimal, as older files have them: uids above
// the int range included. Reading takes names of digits only and replaces the whole map.
TEST (CueStoredForm, MuteStatesAreNamedByUid)
{
    MidiMuteCue cue;
    cue.setMuteStates ({ { 7u, true }, { 4000000000u, true }, { 100001u, false } });

    const auto tree = written (cue);
    const auto states = tree.getChildWithName (CueIDs::muteStates);
    EXPECT_EQ (states.getNumProperties(), 3);
    EXPECT_TRUE ((bool) states["4000000000"]);
    EXPECT_FALSE ((bool) states["100001"]);

    auto edited = throughStream (tree);
    auto editedStates = edited.getChildWithName (CueIDs::muteStates);
    editedStates.setProperty ("note", true, nullptr);
    editedStates.setProperty ("12a", true, nullptr);
    editedStates.removeProperty ("7", nullptr);

    MidiMuteCue read;
    read.setMuteStates ({ { 5u, true } });
    read.readFromValueTree (edited);
    EXPECT_EQ (read.getMuteStates(), (MidiMuteCue::MuteStates { { 4000000000u, true }, { 100001u, false } }));

    edited.removeChild (editedStates, nullptr);
    read.readFromValueTree (edited);
    EXPECT_TRUE (read.getMuteStates().empty());

    // Written again, the cue holds one "MuteStates" child, not the read one and its own.
    read.setMuteStates ({ { 1u, true } });
    EXPECT_EQ (written (read).getNumChildren(), tree.getNumChildren());
}

// A plug-in snapshot cue of the first version with an excluded parameter loads the chunk whatever
// "LoadChunks" says; from version 2.0 on, the stored flag counts. A missing filter keeps the map.
TEST (CueStoredForm, FirstVersionSnapshotCueWithExclusionsLoadsChunks)
{
    PluginSnapshotCue cue;
    cue.loadChunks = false;
    cue.excludedParameters = { { 2, true } };
    auto tree = written (cue);
    EXPECT_EQ (tree[CueIDs::cueVersion].toString(), "2.0");

    PluginSnapshotCue current;
    current.readFromValueTree (tree);
    EXPECT_FALSE (current.loadChunks);

    tree.removeProperty (CueIDs::cueVersion, nullptr);
    PluginSnapshotCue first;
    first.readFromValueTree (tree);
    EXPECT_TRUE (first.loadChunks);

    tree.removeChild (tree.getChildWithName (CueIDs::snapshotFilter), nullptr);
    tree.setProperty (CueIDs::cueVersion, "1.0", nullptr);
    PluginSnapshotCue withoutFilter;
    withoutFilter.excludedParameters = { { 9, false } };
    withoutFilter.readFromValueTree (tree);
    EXPECT_FALSE (withoutFilter.loadChunks);
    EXPECT_EQ (withoutFilter.excludedParameters, (SnapshotBase::ExcludedParameters { { 9, false } }));
}
