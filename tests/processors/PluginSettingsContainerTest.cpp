/*
 * Checks how a processor's settings pass from a live processor through a container and a ValueTree
 * to another processor, and how plug-in snapshots are stored, matched and recalled. A test usually
 * gives a source processor unusual settings, captures them, and restores or applies the container
 * to a second processor, whose values then show what came through. Restoring takes a flag for the
 * identity (uid, name and isolate), while applying takes a SnapshotFilter that holds back groups
 * of settings. The snapshot tests go the same way on a smaller scale: fill a snapshot, write it to
 * a tree, read it into a fresh object and compare.
 */
#include <gtest/gtest.h>

#include "processors/ChainManager.h"
#include "processors/ChainSettingsContainer.h"
#include "processors/ContainerTestKit.h"
#include "processors/FakePlugin.h"
#include "processors/PluginSnapshotList.h"
#include "processors/ProcessorManager.h"
#include "processors/SnapshotFilter.h"
#include "processors/TestProcessor.h"
#include "app/AppGlobals.h"
#include "app/SnapshotFilterIDs.h"

using namespace containertest;
using processortest::TestProcessor;

namespace
{
    class SettingsContainerTest  : public processortest::ProcessorFixture {};

    /** A processor whose every setting differs from the defaults. */
    void giveOddSettings (VmProcessorBase& processor)
    {
        // Larger than 2147483647, the greatest signed 32-bit value, so the round trips below also
        // cover ids in the upper half of the unsigned range.
        processor.setUid (4000000001u);
        processor.setName ("Odd", false);
        processor.setBypassed (true, false);
        processor.setProcessingEnabled (false, false);
        processor.setAudioMuted (true, false);
        processor.setIsolated (true, false);
        // Both gains are exact in binary, which lets settings() further down compare them with ==
        // after a capture and an apply.
        processor.setInputGain (0.5f, false);
        processor.setOutputGain (2.5f, false);

        auto& midi = processor.getMidiProperties();
        midi.midiMute = true;
        midi.setMidiThru (true);
        midi.setMidiChannels ({ 3, 7 });
        midi.modifiers.transpose = 5;
        midi.keyZone.enabled = true;
        midi.keyZone.setLowerNote (20);
    }

    // The restore passes true, so uid, name and isolate are expected to come across too; the test
    // that passes false expects those three to stay.
    TEST_F (SettingsContainerTest, WritingAndReadingKeepsEverySetting)
    {
        TestProcessor source (getDataModule());
        giveOddSettings (source);

        processorSettingsContainer captured;
        captured.captureFromProcessor (source);
        juce::ValueTree parent ("Parent");
        captured.writeToValueTree (parent);

        // Through the XML text of a project file.
        processorSettingsContainer read;
        // A fresh container is read, so nothing can be left over from the capture. XML holds each
        // plain property as text, so numbers and flags must survive the conversion back from
        // strings.
        read.readFromValueTree (juce::ValueTree::fromXml (parent.toXmlString()));

        TestProcessor target (getDataModule());
        read.restoreToProcessor (target, true);

        EXPECT_EQ (target.getUid(), 4000000001u);
        EXPECT_EQ (target.getName(), "Odd");
        EXPECT_TRUE (target.isBypassed());
        EXPECT_FALSE (target.isProcessingEnabled());
        EXPECT_TRUE (target.isAudioMuted());
        EXPECT_TRUE (target.isIsolated());
        EXPECT_FLOAT_EQ (target.getInputGain(), 0.5f);
        EXPECT_FLOAT_EQ (target.getOutputGain(), 2.5f);
        EXPECT_TRUE (target.isMidiMuted());
        EXPECT_TRUE (target.getMidiProperties().midiThru.load());
        EXPECT_EQ (target.getMidiProperties().getMidiChannels(), juce::Array<int> ({ 3, 7 }));
        EXPECT_EQ (target.getMidiProperties().modifiers.transpose.load(), 5);
        EXPECT_EQ (target.getMidiProperties().keyZone.lowerNote.load(), 20);
    }

    // A plug-in element of a project file without its settings child keeps the id it was given.
    TEST_F (SettingsContainerTest, ReadingAnElementWithoutSettingsLeavesTheIdentity)
    {
        processorSettingsContainer read;
        // The element has no children and no properties, so the container finds no settings to
        // take over.
        read.readFromValueTree (juce::ValueTree ("Plugin"));

        TestProcessor target (getDataModule(), 77);
        target.setName ("Mine", false);
        // Even with the identity asked for, a container that read nothing must not write its own
        // default uid and name over 77 and "Mine".
        read.restoreToProcessor (target, true);

        EXPECT_EQ (target.getUid(), 77u);
        EXPECT_EQ (target.getName(), "Mine");
    }

    TEST_F (SettingsContainerTest, RestoringWithoutIdentityKeepsUidNameAndIsolate)
    {
        TestProcessor source (getDataModule());
        giveOddSettings (source);
        processorSettingsContainer captured;
        captured.captureFromProcessor (source);

        TestProcessor target (getDataModule(), 77);
        target.setName ("Mine", false);
        // With false, uid, name and isolate belong to the target and stay; the source is isolated,
        // so a leak would show as true below.
        captured.restoreToProcessor (target, false);

        EXPECT_EQ (target.getUid(), 77u);
        EXPECT_EQ (target.getName(), "Mine");
        EXPECT_FALSE (target.isIsolated());
        // The gain proves that the restore did run; without this line the test would also pass if
        // nothing had been applied.
        EXPECT_FLOAT_EQ (target.getOutputGain(), 2.5f);
    }

    // One row of properties to put into a processor state, with the isolate value that reading
    // them must give.
    struct IsolateKeyCase
    {
        const char* name;
        // Set on the state in this order; an empty list leaves the state without an isolate
        // property under either spelling.
        std::vector<std::pair<const char*, bool>> keys;
        bool expected;
    };

    // GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
    // IsolateKeyCase. A failing row is then reported by its name instead of its raw bytes.
    void PrintTo (const IsolateKeyCase& c, std::ostream* os)    { *os << c.name; }

    // The fixture already derives from testing::Test, so the parameter comes in through
    // WithParamInterface; TestWithParam would bring a second Test base.
    class IsolateKeys  : public SettingsContainerTest, public ::testing::WithParamInterface<IsolateKeyCase> {};

    // Both spellings are read, and "isolate" decides when both are there: false under "isolate"
    // with true under "isloate" gives false. With neither key the state reads as not isolated.
    INSTANTIATE_TEST_SUITE_P (Versions, IsolateKeys, ::testing::Values (
        IsolateKeyCase { "CurrentKey", { { "isolate", true } }, true },
        IsolateKeyCase { "OlderMisspelledKey", { { "isloate", true } }, true },
        IsolateKeyCase { "CurrentKeyWins", { { "isolate", false }, { "isloate", true } }, false },
        IsolateKeyCase { "NoKey", {}, false }));

    TEST_P (IsolateKeys, DecideTheIsolateStateRead)
    {
        juce::ValueTree state ("processorState");
        for (const auto& [key, value] : GetParam().keys)
            state.setProperty (key, value, nullptr);

        // The reader is given the outer tree and descends two levels, Parent to
        // ProcessorSettingsContainer to processorState. The node names are literals here, so
        // renaming an identifier in the program makes this test fail.
        juce::ValueTree node ("ProcessorSettingsContainer");
        node.appendChild (state, nullptr);
        juce::ValueTree parent ("Parent");
        parent.appendChild (node, nullptr);

        processorSettingsContainer read;
        read.readFromValueTree (parent);
        EXPECT_EQ (read.processingState.isolate, GetParam().expected);
    }

    // The one bypass flag covers two settings, bypass and processing enable. The source is
    // bypassed and disabled, so a target that stays unbypassed and enabled shows that both were
    // held back, while mute, gain and MIDI mute arrive.
    TEST_F (SettingsContainerTest, AFilteredOutBypassLeavesBypassAndEnableWhileTheRestApplies)
    {
        TestProcessor source (getDataModule());
        giveOddSettings (source);
        processorSettingsContainer captured;
        captured.captureFromProcessor (source);

        SnapshotFilter filter;
        // A ValueTree is a handle to shared data, so setting the property through this local
        // changes the filter itself. No write-back is needed.
        auto globalFilter = filter.getFilterTree().getChildWithName (SnapshotFilterIDs::globalFilter);
        globalFilter.setProperty (SnapshotFilterIDs::bypassProcessing, true, nullptr);

        TestProcessor target (getDataModule());
        captured.applyToProcessor (target, filter, false);

        EXPECT_FALSE (target.isBypassed());
        EXPECT_TRUE (target.isProcessingEnabled());
        EXPECT_TRUE (target.isAudioMuted());
        EXPECT_FLOAT_EQ (target.getInputGain(), 0.5f);
        EXPECT_TRUE (target.isMidiMuted());
        EXPECT_FALSE (target.isIsolated()) << "isolate only with applyIsolate";
    }

    // Thru is off in the source by default and on in the target. A note passed on while thru was
    // on would miss its note-off once thru is off, so the switch must also raise the two flags
    // checked at the end.
    TEST_F (SettingsContainerTest, ApplyingThruOffToAProcessorWithThruOnReleasesItsNotes)
    {
        TestProcessor source (getDataModule());
        processorSettingsContainer captured;
        captured.captureFromProcessor (source);

        TestProcessor target (getDataModule());
        target.getMidiProperties().setMidiThru (true);
        // A default SnapshotFilter has no flag set and holds nothing back, so the thru setting
        // gets through.
        captured.applyToProcessor (target, SnapshotFilter(), false);

        EXPECT_FALSE (target.getMidiProperties().midiThru.load());
        EXPECT_TRUE (target.getMidiProperties().thruSwitchedOff.load());
        EXPECT_TRUE (target.getMidiProperties().notesOffPending.load());
    }

    // Restores of plug-ins and chains are the program's own changes: they leave the undo history as it
    // was, while the user's edit of a filter can be undone.
    TEST_F (SettingsContainerTest, RestoresLeaveTheUndoHistoryAloneAndFilterEditsCanBeUndone)
    {
        juce::UndoManager history;
        // Puts the local history in the program's global undoManager until the scope ends. It is
        // declared after history and so is destroyed first, which keeps the global from pointing
        // to a dead object.
        const juce::ScopedValueSetter<juce::UndoManager*> installed (undoManager, &history);

        auto plugin = std::make_shared<PluginContainer> (getDataModule(), std::make_unique<FakePlugin> (2));
        PluginSettingsContainer pluginSettings;
        pluginSettings.captureFromProcessor (*plugin);
        pluginSettings.restoreToProcessor (*plugin, true);

        auto& chains = getDataModule().getProcessorManager().getChainManager();
        auto chain = chains.addChain ("Undo", false, {}, false, nullptr);
        ChainSettingsContainer chainSettings;
        chainSettings.captureFromProcessor (*chain);
        chainSettings.restoreToProcessor (*chain, true);
        // The chain was added to the data module's own chain manager, so it is taken out again
        // once the restore is done.
        chains.removeChain (chain);

        // Building a filter sets up its tree; that must not record an undoable action either, so
        // it happens before the history is checked.
        const SnapshotFilter filter;
        EXPECT_FALSE (history.canUndo());
        EXPECT_EQ (history.getNumActionsInCurrentTransaction(), 0);

        // A new processor's state set by the program, then the user's edit in the filter editor.
        SnapshotFilter edited;
        // Without an undo manager argument the change is made but not recorded, although a global
        // history is installed.
        edited.setProcessorFilterState (41, 1);
        edited.setGlobalFilterFlag (SnapshotFilterIDs::audioPatch, 1);
        EXPECT_FALSE (history.canUndo());

        // Passing the global history makes this the one recorded edit. State 42 goes from 0 to 1,
        // and the undo brings back 0.
        edited.setProcessorFilterState (42, 1, undoManager);
        EXPECT_EQ (SnapshotFilter::getProcessorFilterState (edited.getFilterTree(), 42), 1);
        ASSERT_TRUE (history.canUndo());
        history.undo();
        EXPECT_EQ (SnapshotFilter::getProcessorFilterState (edited.getFilterTree(), 42), 0);
    }

    // The settings were given no snapshot list tree, so the node must have exactly one child, the
    // snapshot, with the view mode as a property on the node itself.
    TEST_F (SettingsContainerTest, WithoutAListTreeThePluginNodeHoldsOnlyTheStateAndTheViewMode)
    {
        PluginSettingsContainer settings;
        settings.pluginSnapshot.chunkData = juce::MemoryBlock ("abc", 3);
        settings.useMinimalView = true;

        juce::ValueTree parent ("Plugin");
        settings.writeToValueTree (parent);

        const auto pluginNode = parent.getChildWithName (ProjectIDs::plugin);
        ASSERT_EQ (pluginNode.getNumChildren(), 1);
        EXPECT_EQ (pluginNode.getChild (0).getType().toString(), "PluginSnapshot");
        EXPECT_TRUE ((bool) pluginNode[ProjectIDs::useMinimalView]);

        PluginSettingsContainer read;
        // Gives the reader a valid list tree beforehand: reading a node without a list must leave
        // it in place rather than clear it.
        read.snapshotListTree = juce::ValueTree ("PluginSnapshotList");
        read.readPluginFromValueTree (parent);

        EXPECT_TRUE (read.snapshotListTree.isValid()) << "the previous list tree stays";
        EXPECT_TRUE (read.useMinimalView);
        EXPECT_EQ (read.pluginSnapshot.chunkData, juce::MemoryBlock ("abc", 3));
    }

    //==============================================================================
    struct TypeIdCase
    {
        const char* a;
        const char* b;
        bool match;
    };

    class TypeIds  : public ::testing::TestWithParam<TypeIdCase> {};

    // Ids are split at the dashes, and the first two parts are compared ignoring case; what
    // follows them does not count. So "VST3-Synth" matches "VST3-Synth-1-2", and a different first
    // part fails even when the rest is equal. An id with fewer than two parts matches nothing, not
    // even itself, as the last two rows show.
    INSTANTIATE_TEST_SUITE_P (Cases, TypeIds, ::testing::Values (
        TypeIdCase { "VST3-Synth-1a2b-3c", "vst3-SYNTH-ffff-0", true },
        TypeIdCase { "VST3-Synth-1a2b-3c", "AudioUnit-Synth-1a2b-3c", false },
        TypeIdCase { "VST3-Synth", "VST3-Synth-1-2", true },
        TypeIdCase { "VST3Synth", "VST3Synth", false },
        TypeIdCase { "", "", false }));

    TEST_P (TypeIds, MatchOnTheirFirstTwoParts)
    {
        EXPECT_EQ (PluginSnapshot::pluginTypeIdsMatch (GetParam().a, GetParam().b), GetParam().match);
    }

    TEST_F (SettingsContainerTest, ASnapshotTreeKeepsEveryFieldThroughXml)
    {
        PluginSnapshot snapshot;
        snapshot.name = "Verse";
        // Needs more than 32 bits, so a reader that goes through a plain int would lose the upper
        // part.
        snapshot.updateTime = 1700000000123;
        snapshot.pluginTypeId = "VST3-Fake-1-2";
        snapshot.loadedPreset = 3;
        snapshot.snapshotIdTag = 4000000002u;
        // The length is given because the data starts with a zero byte, where a length taken from
        // the text would be 0.
        snapshot.chunkData = juce::MemoryBlock ("\0\1\2", 3);
        snapshot.parameterValues = { 0.25f, 1.0f };

        const auto xml = snapshot.writeToValueTree().toXmlString();
        // XML attributes cannot hold raw bytes. JUCE writes a binary property as base64 under this
        // prefix, so finding it shows that the chunk is stored as binary data and not as text.
        EXPECT_TRUE (xml.contains ("base64:chunkData")) << xml;

        PluginSnapshot read;
        // With true the reader takes over the stored id, which the uId check below relies on; the
        // next test covers false.
        read.readFromValueTree (juce::ValueTree::fromXml (xml), true);

        EXPECT_EQ (read.name, "Verse");
        EXPECT_EQ (read.updateTime, 1700000000123);
        EXPECT_EQ (read.pluginTypeId, "VST3-Fake-1-2");
        EXPECT_EQ (read.loadedPreset, 3);
        EXPECT_EQ (read.snapshotIdTag, 4000000002u);
        EXPECT_EQ (read.uId, snapshot.uId);
        EXPECT_EQ (read.chunkData, snapshot.chunkData);
        EXPECT_EQ (read.parameterValues, snapshot.parameterValues);
        EXPECT_TRUE (read.hasParameterValues);
    }

    TEST_F (SettingsContainerTest, ASnapshotOfAPluginWithoutParametersRecallsOnlyTheChunk)
    {
        auto container = std::make_shared<PluginContainer> (getDataModule(), std::make_unique<FakePlugin>());

        PluginSnapshot snapshot;
        snapshot.update (*container, false, false);
        EXPECT_EQ (snapshot.getNumParameterValues(), 0);

        PluginSnapshot read;
        // The tree holds no values, so hasParameterValues must end up false. A plug-in without
        // parameters can then be told apart from one whose values are stored.
        read.readFromValueTree (snapshot.writeToValueTree(), false);
        EXPECT_FALSE (read.hasParameterValues);
        EXPECT_NE (read.uId, snapshot.uId) << "the stored id is taken only when asked";
    }

    TEST_F (SettingsContainerTest, RecallSetsTheStoredValuesExceptExcludedOnesAndZeroesNewParameters)
    {
        auto container = std::make_shared<PluginContainer> (getDataModule(), std::make_unique<FakePlugin> (3));
        auto& parameters = container->getHostedInstance()->getParameters();

        PluginSnapshot snapshot;
        snapshot.update (*container, false, false);
        // Leaves two values for three parameters, so the recall meets an index with nothing
        // stored.
        snapshot.parameterValues = { 0.1f, 0.2f };   // taken before the plug-in had its third parameter

        // 0.9 is neither a stored value nor 0, so each outcome below can be told apart from a
        // parameter that was not touched.
        for (auto* p : parameters)
            p->setValue (0.9f);

        // Maps a parameter index to whether it is excluded. Parameter 0 therefore goes to 0.1,
        // parameter 1 stays at 0.9, and parameter 2, with no stored value, goes to 0.
        const SnapshotBase::ExcludedParameters excluded { { 1, true } };
        snapshot.recall (*container, false, &excluded);

        EXPECT_FLOAT_EQ (parameters[0]->getValue(), 0.1f);
        EXPECT_FLOAT_EQ (parameters[1]->getValue(), 0.9f);
        EXPECT_FLOAT_EQ (parameters[2]->getValue(), 0.0f);

        container->setIsolated (true, false);
        parameters[0]->setValue (0.9f);
        // No exclusions are passed here, so parameter 0 would go back to 0.1 if the isolate state
        // were ignored.
        snapshot.recall (*container, true);
        EXPECT_FLOAT_EQ (parameters[0]->getValue(), 0.9f) << "an isolated plug-in is left alone";
    }

    TEST_F (SettingsContainerTest, AListReadWithRepeatedIdsGivesEverySnapshotItsOwn)
    {
        PluginSnapshot snapshot;
        snapshot.name = "A";
        juce::ValueTree listTree ("PluginSnapshotList");
        listTree.appendChild (snapshot.writeToValueTree(), nullptr);
        listTree.appendChild (juce::ValueTree ("SomethingElse"), nullptr);
        // The same snapshot again, so two children carry one id. With the foreign child between
        // them the tree has three children, of which two become snapshots.
        listTree.appendChild (snapshot.writeToValueTree(), nullptr);

        auto container = std::make_shared<PluginContainer> (getDataModule(), std::make_unique<FakePlugin>());
        auto& list = container->getSnapshotList();
        // Stored ids are asked for, yet an id already in the list is not used twice: the first
        // snapshot keeps it and the second gets a new one.
        list.readFromValueTree (listTree, true);

        ASSERT_EQ (list.getSnapshots().size(), 2);
        EXPECT_EQ (list.getSnapshots()[0]->uId, snapshot.uId);
        EXPECT_NE (list.getSnapshots()[1]->uId, snapshot.uId);
        EXPECT_EQ (list.getActiveSnapshot(), nullptr);
    }

    /** One setting group of a processor as a snapshot stores it: whether the processor has the stored
        (non-default) values of that group. */
    struct Setting
    {
        const char* name;
        // Also the key that links a row to a group: the row's flag is compared with this one to
        // tell which group must be missing.
        juce::Identifier flag;
        std::function<bool (VmProcessorBase&)> hasStoredValue;
    };

    // The expected values repeat those of giveOddSettings and have to change together with it. A
    // new flag in the global filter needs a row here, or no test will cover it.
    std::vector<Setting> settings()
    {
        return {
            { "gains",     SnapshotFilterIDs::pluginGain,       [] (VmProcessorBase& p) { return p.getInputGain() == 0.5f && p.getOutputGain() == 2.5f; } },
            { "bypass",    SnapshotFilterIDs::bypassProcessing, [] (VmProcessorBase& p) { return p.isBypassed() && ! p.isProcessingEnabled(); } },
            { "audio mute", SnapshotFilterIDs::audioMute,       [] (VmProcessorBase& p) { return p.isAudioMuted(); } },
            { "MIDI mute", SnapshotFilterIDs::midiMute,         [] (VmProcessorBase& p) { return p.isMidiMuted(); } },
            { "modifiers", SnapshotFilterIDs::midiModifers,     [] (VmProcessorBase& p) { return p.getMidiProperties().modifiers.transpose.load() == 5; } },
            { "filter",    SnapshotFilterIDs::midiFilter,       [] (VmProcessorBase& p) { return p.getMidiProperties().filter.enabled.load(); } },
            { "key zone",  SnapshotFilterIDs::midiKeyZone,      [] (VmProcessorBase& p) { return p.getMidiProperties().keyZone.enabled.load()
                                                                                                  && p.getMidiProperties().keyZone.lowerNote.load() == 20; } },
            { "MIDI patch", SnapshotFilterIDs::midiPatch,       [] (VmProcessorBase& p) { return p.getMidiProperties().midiThru.load()
                                                                                                  && p.getMidiProperties().getMidiChannels() == juce::Array<int> ({ 3, 7 }); } },
        };
    }

    // One row per flag of the global filter, and one without: a set flag keeps its setting group out of
    // the apply and lets every other group through.
    TEST_F (SettingsContainerTest, EachFlagKeepsItsOwnSettingsOutAndOnlyThose)
    {
        TestProcessor source (getDataModule());
        giveOddSettings (source);
        // giveOddSettings leaves the MIDI filter as it is, so it is enabled here; otherwise the
        // "filter" group would have no stored value to find.
        source.getMidiProperties().filter.enabled = true;

        processorSettingsContainer captured;
        captured.captureFromProcessor (source);

        auto rows = settings();
        // Its empty Identifier is invalid and differs from the flag of every group, so all groups
        // are expected to arrive. The empty function is not called, because the checks use a new
        // list from settings().
        rows.insert (rows.begin(), { "no flag", {}, {} });

        for (const auto& row : rows)
        {
            SCOPED_TRACE (row.name);
            SnapshotFilter filter;

            // A new filter per row keeps flags from adding up over the rows.
            if (row.flag.isValid())
                filter.getFilterTree().getChildWithName (SnapshotFilterIDs::globalFilter).setProperty (row.flag, true, nullptr);

            TestProcessor target (getDataModule());
            captured.applyToProcessor (target, filter, false);

            // Nine rows against eight groups make 72 checks. In the "audio mute" row, for example,
            // the target must not be muted while the other seven groups hold their stored values.
            for (const auto& setting : settings())
                EXPECT_EQ (setting.hasStoredValue (target), setting.flag != row.flag) << setting.name;
        }
    }
}
