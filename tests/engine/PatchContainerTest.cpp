/*
 * Exercises the connection list of a patch, in which points are grouped under the output they
 * start from and outputs keep the order in which they were first added. Tests build a patch with
 * addConnection(), change it, then compare the result as text or query it. A ChangeCounter
 * attached to the patch tells how many change messages went out since the last take(), so edits
 * that signal and edits that stay quiet can be told apart. The last two tests send the patch
 * through its ValueTree form and read it back into an empty and into a filled container.
 */
#include <gtest/gtest.h>

#include "app/DispatchMessages.h"
#include "app/ProjectIDs.h"
#include "engine/PatchContainer.h"

using velmora::test::ChangeCounter;

namespace
{
    // Shows up as 4096 in the texts of describe(), as in "10:4096", and marks a whole MIDI stream
    // rather than one audio channel.
    constexpr int midi = PatchContainer::midiChannel;

    /** The connections as "src:ch>dst:ch" texts, output by output, for compact comparisons. */
    juce::StringArray describe (const PatchContainer& patch)
    {
        // One entry per output, in container order, so comparing two results also compares the
        // order of outputs and points. An output without points gives "100001:1 [ ]" and is not
        // dropped.
        juce::StringArray result;

        for (auto* output : patch.getOutputs())
        {
            auto end = [] (juce::uint32 node, int channel) { return juce::String (node) + ":" + juce::String (channel); };
            auto text = end (output->nodeId, output->channelId) + " [";

            // The source is taken from the point itself and not from its output, so a point filed
            // under the wrong output would be visible in the text.
            for (auto* p : output->points)
                text += " " + end (p->outputNodeId, p->outputChannelId) + ">" + end (p->inputNodeId, p->inputChannelId);

            result.add (text + " ]");
        }

        return result;
    }
}

TEST (PatchContainer, AddConnectionGroupsBySourceAndSkipsDuplicatesButAlwaysSignals)
{
    PatchContainer patch;
    ChangeCounter changes (patch);

    patch.addConnection (100001, 0, 2, 0);
    EXPECT_EQ (changes.take(), 1);

    patch.addConnection (100001, 0, 2, 0);
    EXPECT_EQ (changes.take(), 1) << "a duplicate still sends a change message";

    patch.addConnection (100001, 0, 2, 1);
    // Node 1 is added last and stays last in the expected text, because outputs are kept in order
    // of arrival and not sorted by id.
    patch.addConnection (1, 1, 100001, 0);

    EXPECT_EQ (describe (patch), juce::StringArray ({ "100001:0 [ 100001:0>2:0 100001:0>2:1 ]", "1:1 [ 1:1>100001:0 ]" }));
    EXPECT_TRUE (patch.containsConnection (100001, 0, 2, 1));
    EXPECT_FALSE (patch.containsConnection (100001, 1, 2, 1));
}

TEST (PatchContainer, NewPointsAreMidiExactlyWhenBothEndsAreTheMidiStream)
{
    PatchContainer patch;
    patch.addConnection (10, midi, 100001, midi);
    // Contrast case with audio channels at both ends, stored under a second output, which is why
    // the checks below read outputs 0 and 1.
    patch.addConnection (100001, 0, 2, 0);

    EXPECT_TRUE (patch.getOutputs()[0]->points[0]->isMidi);
    EXPECT_FALSE (patch.getOutputs()[1]->points[0]->isMidi);
}

TEST (PatchContainer, RemoveConnectionToTakesOnlyTheFirstFeedInOutputOrder)
{
    PatchContainer patch;
    // Three sources feed the same input 2:3. A removal by destination has to choose one of them,
    // and the choice is the output that was added first, 100001.
    patch.addConnection (100001, 0, 2, 3);
    patch.addConnection (100002, 1, 2, 3);
    patch.addConnection (100003, 0, 2, 3);
    EXPECT_EQ (patch.countConnectionsTo (2, 3), 3);

    ChangeCounter changes (patch);
    patch.removeConnectionTo (2, 3, true);

    EXPECT_EQ (changes.take(), 1);
    EXPECT_EQ (patch.countConnectionsTo (2, 3), 2);
    EXPECT_FALSE (patch.containsConnection (100001, 0, 2, 3));
    EXPECT_EQ (patch.getOutputs().size(), 3) << "the emptied output stays";

    patch.removeConnectionTo (2, 5, true);
    EXPECT_EQ (changes.take(), 0) << "nothing removed, no change message";

    // The flag controls only the message: with false a feed is still removed, here 100002, which
    // brings the count from 2 to 1.
    patch.removeConnectionTo (2, 3, false);
    EXPECT_EQ (changes.take(), 0);
    EXPECT_EQ (patch.countConnectionsTo (2, 3), 1);
}

TEST (PatchContainer, RemoveOutputSignalsWhenAskedEvenForAnUnknownSource)
{
    PatchContainer patch;
    patch.addConnection (100001, 0, 2, 0);
    patch.addConnection (100001, 1, 2, 1);

    ChangeCounter changes (patch);
    // Differs from removeConnectionTo(), which sends nothing when it finds nothing to remove: here
    // the flag alone decides.
    patch.removeOutput (555, 0, true);
    EXPECT_EQ (changes.take(), 1);

    patch.removeOutput (100001, 0, false);
    EXPECT_EQ (changes.take(), 0);
    EXPECT_EQ (describe (patch), juce::StringArray ({ "100001:1 [ 100001:1>2:1 ]" }));

    // Indexes past the end or below zero are ignored, so the one output left is still there for
    // the valid index 0.
    patch.removeOutputAt (5);
    patch.removeOutputAt (-1);
    EXPECT_EQ (patch.getOutputs().size(), 1);
    patch.removeOutputAt (0);
    EXPECT_TRUE (patch.getOutputs().isEmpty());
}

TEST (PatchContainer, ExclusiveMidiConnections)
{
    PatchContainer patch;
    patch.addConnection (10, midi, 100001, midi);
    patch.addConnection (10, midi, 100002, midi);
    patch.addConnection (11, midi, 100003, midi);
    patch.addConnection (12, midi, 100003, midi);

    // Source 10 starts as output 0 with two destinations. Its old output is removed and a new one
    // appended, so the outputs then run 11, 12, 10 and the check reads index 2.
    patch.connectMidiExclusiveOutput (10, 100004, true);
    EXPECT_EQ (describe (patch)[2], "10:4096 [ 10:4096>100004:4096 ]") << "the source ends with one destination";
    EXPECT_FALSE (patch.containsConnection (10, midi, 100001, midi));

    patch.connectMidiExclusiveInput (13, 100003, true);
    EXPECT_FALSE (patch.containsConnection (11, midi, 100003, midi)) << "the first feed is replaced";
    EXPECT_TRUE (patch.containsConnection (12, midi, 100003, midi)) << "later feeds stay";
    EXPECT_TRUE (patch.containsConnection (13, midi, 100003, midi));

    // With false no feed is replaced: 14 joins 12 and 13, which makes three.
    patch.connectMidiExclusiveInput (14, 100003, false);
    EXPECT_EQ (patch.countConnectionsTo (100003, midi), 3);

    patch.removeMidiConnection (12, 100003);
    // Repeating the removal finds no such connection and changes nothing, so the count falls from
    // 3 to 2 and not to 1.
    patch.removeMidiConnection (12, 100003);
    EXPECT_FALSE (patch.containsConnection (12, midi, 100003, midi));
    EXPECT_EQ (patch.countConnectionsTo (100003, midi), 2);
}

TEST (PatchContainer, TreeFormRoundTripsIncludingEmptyOutputsAndLargeIds)
{
    PatchContainer patch;
    // This id is above 2147483647, the largest signed 32-bit value, and would turn negative if it
    // were stored as an int. That is why node ids are expected as int64 in the tree while channels
    // stay int.
    patch.addConnection (3000000000u, 0, 2, 7);
    patch.addConnection (10, midi, 3000000000u, midi);
    patch.addConnection (100001, 1, 2, 0);
    // Empties the third output without removing it, so the round trip also covers an output that
    // has no points.
    patch.removeConnectionTo (2, 0, false);

    juce::ValueTree tree ("AudioPatch");
    patch.writeToValueTree (tree);

    ASSERT_EQ (tree.getNumChildren(), 3);
    EXPECT_TRUE (tree.getChild (0).hasType (ProjectIDs::outputs));
    EXPECT_TRUE (tree.getChild (0).getChild (0).hasType (ProjectIDs::point));
    EXPECT_EQ (tree.getChild (2).getNumChildren(), 0) << "an emptied output is still written";
    EXPECT_TRUE (tree.getChild (0).getProperty (ProjectIDs::nodeId).isInt64());
    EXPECT_TRUE (tree.getChild (0).getProperty (ProjectIDs::channelId).isInt());
    EXPECT_TRUE (tree.getChild (1).getChild (0).getProperty (ProjectIDs::isMidi).isBool());

    // Through the binary stream, where the value types matter, and through XML, where they do not.
    juce::MemoryOutputStream stream;
    tree.writeToStream (stream);
    auto fromStream = juce::ValueTree::readFromData (stream.getData(), stream.getDataSize());
    auto fromXml = juce::ValueTree::fromXml (tree.toXmlString());

    // XML turns property values into text, so this copy passes only if the reader converts them
    // back to numbers and flags.
    for (auto& copy : { fromStream, fromXml })
    {
        PatchContainer readBack;
        readBack.readFromValueTree (copy);
        EXPECT_EQ (describe (readBack), describe (patch));
        EXPECT_EQ (readBack.getOutputs()[0]->nodeId, 3000000000u);
        EXPECT_TRUE (readBack.getOutputs()[1]->points[0]->isMidi);
    }
}

TEST (PatchContainer, ReadingMergesIgnoresTagsAndDefaultsMissingValues)
{
    PatchContainer patch;
    patch.addConnection (100001, 0, 2, 0);

    juce::ValueTree tree ("Anything");
    // Neither this type name nor those of the tree and the points match what writeToValueTree()
    // produces, so reading must go by position and properties alone.
    juce::ValueTree output ("notOutputs");
    output.setProperty (ProjectIDs::nodeId, 100001, nullptr);
    output.setProperty (ProjectIDs::channelId, 0, nullptr);

    juce::ValueTree duplicate ("x");
    duplicate.setProperty (ProjectIDs::outputNodeId, 100001, nullptr);
    duplicate.setProperty (ProjectIDs::outputChannelId, 0, nullptr);
    duplicate.setProperty (ProjectIDs::inputNodeId, 2, nullptr);
    duplicate.setProperty (ProjectIDs::inputChannelId, 0, nullptr);
    duplicate.setProperty (ProjectIDs::isMidi, false, nullptr);
    output.appendChild (duplicate, nullptr);

    // A ValueTree is a shared reference. Without createCopy() the new flag would also change the
    // point already appended, and that point could not be added a second time.
    auto sameButMidiFlag = duplicate.createCopy();
    sameButMidiFlag.setProperty (ProjectIDs::isMidi, true, nullptr);
    output.appendChild (sameButMidiFlag, nullptr);

    tree.appendChild (output, nullptr);
    // A child without properties still becomes an output, with node 0 and channel 0.
    tree.appendChild (juce::ValueTree ("bare"), nullptr);

    patch.readFromValueTree (tree);

    // Stops the test here on a wrong size, since the lines below index both outputs.
    ASSERT_EQ (patch.getOutputs().size(), 2) << "the first child merged into the existing output";
    EXPECT_EQ (patch.getOutputs()[0]->points.size(), 2) << "equal in all five values is skipped, a different flag is not";
    EXPECT_EQ (patch.getOutputs()[1]->nodeId, 0u);
    EXPECT_EQ (patch.getOutputs()[1]->channelId, 0);

    patch.clear();
    EXPECT_TRUE (patch.getOutputs().isEmpty());
}
