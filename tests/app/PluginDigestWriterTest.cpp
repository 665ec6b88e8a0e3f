/*
 * Compares two routes to the same bytes: a plug-in container streamed directly, and the value tree
 * it writes, serialised afterwards. The first test puts a fresh container into one state after
 * another and requires both routes to agree byte for byte. The second goes one level up, to the
 * digests: it applies edits one after another to a single container and requires each digest to
 * differ from the last and to equal the digest of the written tree. The id and time of the present
 * state are removed from the tree first, because the streamed form leaves them out.
 */
#include <gtest/gtest.h>

#include "processors/DummyPlugin.h"
#include "processors/StatefulPlugin.h"
#include "processors/TestProcessor.h"
#include "app/PluginDigestWriter.h"
#include "app/PluginSnapshotIDs.h"
#include "app/ProjectFingerprint.h"
#include "app/ProjectIDs.h"
#include "processors/MidiProperties.h"
#include "processors/PluginContainer.h"
#include "processors/PluginSnapshot.h"

#include <functional>

using containertest::StatefulPlugin;

namespace
{
    /** A plug-in's section is hashed as it is written for a project's fingerprint, never built: what it
        hashes must be, byte for byte, the element that writeToValueTree() writes without the present
        state's id and time, in every state a user can give the plug-in. */
    class PluginDigestWriterTest  : public processortest::ProcessorFixture
    {
    protected:
        // The state is 300 bytes in a known pattern, so that later edits of single bytes are sure
        // to change something.
        static std::shared_ptr<PluginContainer> makeStateful()
        {
            auto plugin = std::make_unique<StatefulPlugin> (3, "Keys");
            // setSize() does not clear the new bytes, so the loop below has to set every one for
            // the content to be the same on each run.
            plugin->state.setSize (300);

            // The cast keeps the low eight bits, so values wrap and cover zero as well as bytes
            // above 127: index 19 gives 133, index 37 gives 259, stored as 3, and the last index,
            // 299, gives 2093, stored as 45.
            for (size_t i = 0; i < plugin->state.getSize(); ++i)
                plugin->state[i] = (char) (i * 7);

            return std::make_shared<PluginContainer> (getDataModule(), std::move (plugin));
        }

        // Hosts a DummyPlugin that carries only a description and three stored parameter values,
        // so the writing is also tested without a StatefulPlugin behind it.
        static std::shared_ptr<PluginContainer> makePlaceholder()
        {
            juce::PluginDescription missing;
            missing.name = missing.descriptiveName = "Reverb";
            missing.pluginFormatName = "VST3";
            missing.fileOrIdentifier = "/usr/lib/vst3/Reverb.vst3";
            missing.uniqueId = 1234;

            auto placeholder = std::make_unique<DummyPlugin> (missing);
            placeholder->setStoredParameterValues ({ 0.25f, 0.5f, 1.0f });
            return std::make_shared<PluginContainer> (getDataModule(), std::move (placeholder));
        }

        // Only for containers from makeStateful(): the result of the cast is dereferenced without
        // a check.
        static StatefulPlugin& pluginOf (PluginContainer& container)
        {
            return *dynamic_cast<StatefulPlugin*> (container.getHostedInstance());
        }

        /** The element as a save writes it, less what the fingerprint leaves out. */
        static juce::ValueTree writtenElement (PluginContainer& container)
        {
            juce::ValueTree element (ProjectIDs::plugin);
            container.writeToValueTree (element);

            // The written element has a child of the same type, ProjectIDs::plugin, and the
            // present state sits inside that child, hence the two steps down.
            auto present = element.getChildWithName (ProjectIDs::plugin).getChildWithName (PluginSnapshotIDs::pluginSnapshot);
            EXPECT_TRUE (present.isValid());
            // A ValueTree is a reference to shared data, so removing the properties here changes
            // the element returned below. Only the present state is stripped; stored snapshots
            // keep their ids and times, which are part of what is compared.
            present.removeProperty (PluginSnapshotIDs::uId, nullptr);
            present.removeProperty (PluginSnapshotIDs::updateTime, nullptr);
            return element;
        }

        static juce::MemoryBlock treeBytes (PluginContainer& container)
        {
            juce::MemoryOutputStream out;
            writtenElement (container).writeToStream (out);
            return out.getMemoryBlock();
        }

        // The caller owns the chunk buffer and passes it in again for the next container, so
        // whatever an earlier call left in it is still there when this one starts.
        static juce::MemoryBlock streamedBytes (PluginContainer& container, juce::MemoryBlock& chunk)
        {
            juce::MemoryOutputStream out;
            container.writeToStream (out, ProjectIDs::plugin, chunk);
            return out.getMemoryBlock();
        }

        // The sizes are compared on their own first, so that a failure shows at once whether bytes
        // are missing or merely different. The XML in the message is built only when the
        // comparison fails, and the tree is written anew for it.
        static void expectHashedAsWritten (PluginContainer& container, juce::MemoryBlock& chunk)
        {
            const auto written = treeBytes (container);
            const auto streamed = streamedBytes (container, chunk);
            EXPECT_EQ (streamed.getSize(), written.getSize());
            EXPECT_TRUE (streamed == written) << "where the stream parts: "
                                              << juce::ValueTree::readFromData (streamed.getData(), streamed.getSize()).toXmlString()
                                              << "\nfrom the tree: " << writtenElement (container).toXmlString();
        }
    };

    struct Case { const char* what; std::function<void (PluginContainer&)> change; };

    // Sets one entry with every field filled in and one left at its defaults, so both kinds pass
    // through the writer.
    void addFilterEntry (PluginContainer& container)
    {
        MidiFilterEntry entry;
        entry.messageType = 3;
        entry.filterMode = 1;
        entry.rangeStart = 10;
        entry.rangeEnd = 20;
        entry.msgNumber = 64;
        container.getMidiProperties().filter.setEntries ({ entry, MidiFilterEntry() });
        container.getMidiProperties().filter.enabled = true;
    }
}

TEST_F (PluginDigestWriterTest, WhatIsHashedIsTheWrittenElementInEveryStateOfThePlugIn)
{
    const Case states[] = {
        { "as made",                      [] (PluginContainer&) {} },
        { "renamed",                      [] (PluginContainer& c) { c.setName ("Lead \xc3\xa9", false); } },
        { "processing state",             [] (PluginContainer& c)
          {
              c.setBypassed (true, false);
              c.setAudioMuted (true, false);
              c.setProcessingEnabled (false, false);
              c.setInputGain (0.5f, false);
              c.setOutputGain (2.0f, false);
              c.getProcessingState().isolate = true;
          } },
        { "MIDI properties",              [] (PluginContainer& c)
          {
              auto& midi = c.getMidiProperties();
              midi.setMidiChannels ({ 3, 1, 16 });
              midi.midiMute = true;
              midi.midiThru = true;
              midi.modifiers.enabled = true;
              midi.modifiers.transpose = -12;
              midi.modifiers.channelChange = 4;
              midi.keyZone.enabled = true;
              midi.keyZone.lowerNote = 36;
              midi.keyZone.upperNote = 60;
              addFilterEntry (c);
          } },
        { "minimal view",                 [] (PluginContainer& c) { c.useMinimalView = true; } },
        { "parameters and chunk edited",  [] (PluginContainer& c)
          {
              // Index 299 is the last of the 300 bytes and goes from 45 to 1, so a chunk cut short
              // by one byte would show.
              c.getHostedInstance()->getParameters()[1]->setValue (0.75f);
              pluginOf (c).state[299] = 1;
          } },
        { "empty chunk",                  [] (PluginContainer& c) { pluginOf (c).state.reset(); } },
        { "stored snapshots",             [] (PluginContainer& c)
          {
              juce::String first ("Verse"), second ("Chorus");
              c.getSnapshotList().addNewSnapshot (first);
              // Changes the first byte from 0 to 99 between the two snapshots, so that they are
              // taken of different states.
              pluginOf (c).state[0] = 99;
              c.getSnapshotList().addNewSnapshot (second);
          } },
    };

    // One chunk buffer for all, as a project's writer keeps it: a longer chunk before never leaks
    // into a shorter one after.
    juce::MemoryBlock chunk;

    for (const auto& s : states)
    {
        SCOPED_TRACE (s.what);
        // A new container for each case keeps the changes from adding up, so a failure belongs to
        // the named state alone.
        auto container = makeStateful();
        s.change (*container);
        expectHashedAsWritten (*container, chunk);
    }

    SCOPED_TRACE ("a placeholder for a missing plug-in");
    auto placeholder = makePlaceholder();
    placeholder->setName ("Hall", false);
    // Uses the buffer that the plug-ins above have already filled, so leftovers from them would
    // show here too.
    expectHashedAsWritten (*placeholder, chunk);
}

// The node standing for a plug-in is the one the fingerprint makes of its written element, and each
// edit a save would write changes it, down to one byte of the state chunk or of a stored snapshot.
TEST_F (PluginDigestWriterTest, TheNodeIsTheWrittenElementsDigestAndEveryEditChangesIt)
{
    auto container = makeStateful();
    juce::String name ("Verse");
    container->getSnapshotList().addNewSnapshot (name);

    PluginDigestWriter writer;
    const auto before = writer.digestOf (*container, ProjectIDs::plugin);
    EXPECT_TRUE (before.isEquivalentTo (ProjectFingerprint::digestOf (writtenElement (*container))));
    EXPECT_TRUE (before.isEquivalentTo (writer.digestOf (*container, ProjectIDs::plugin))) << "a new capture alone is no edit";

    // The edits below capture this raw pointer. It stays valid because the container lives to the
    // end of the test and none of the edits removes the snapshot.
    auto* stored = dynamic_cast<PluginSnapshot*> (container->getSnapshotList().getSnapshots().getFirst());
    ASSERT_NE (stored, nullptr);

    // All of these act on the same container and add up. The byte edits add one to the present
    // value instead of setting a fixed one, so they change the byte whatever it holds: index 150
    // goes from 26 to 27.
    const Case edits[] = {
        { "one byte of the state chunk",        [] (PluginContainer& c) { pluginOf (c).state[150] = (char) (pluginOf (c).state[150] + 1); } },
        { "the chunk one byte longer",          [] (PluginContainer& c) { pluginOf (c).state.append ("", 1); } },
        { "one byte of a stored snapshot",      [stored] (PluginContainer&) { stored->chunkData[10] = (char) (stored->chunkData[10] + 1); } },
        { "a stored snapshot renamed",          [stored] (PluginContainer&) { stored->name = "Bridge"; } },
        { "a parameter",                        [] (PluginContainer& c) { c.getHostedInstance()->getParameters()[2]->setValue (0.125f); } },
        { "a MIDI filter entry",                [] (PluginContainer& c) { addFilterEntry (c); } },
        { "the MIDI channels",                  [] (PluginContainer& c) { c.getMidiProperties().setMidiChannels ({ 2 }); } },
    };

    // Moves on with each edit. Compared with the first digest instead, an edit that went unnoticed
    // would still pass because of the edits before it.
    auto previous = before;

    for (const auto& e : edits)
    {
        SCOPED_TRACE (e.what);
        e.change (*container);
        // The same writer serves every round, so anything it wrongly kept from an earlier digest
        // would make it differ from the tree's digest, which is worked out afresh each time.
        const auto after = writer.digestOf (*container, ProjectIDs::plugin);
        EXPECT_FALSE (after.isEquivalentTo (previous));
        EXPECT_TRUE (after.isEquivalentTo (ProjectFingerprint::digestOf (writtenElement (*container))));
        previous = after;
    }
}
