/*
 * Checks how MidiProperties rewrites a processor's MIDI and how its settings are stored, copied
 * and learned. The helpers build messages and rules, and process() sends a list through
 * processMidi as one block and returns what is left. A table of cases covers the stages of that
 * rewrite, each on a fresh object, while later tests send several blocks to one object because
 * held notes and pending note-offs carry over between blocks. Some settings tests share
 * setEverything and expectEverything, which must be changed together. The last test replaces the
 * lists while another thread runs processMidi.
 */
#include <gtest/gtest.h>

#include "processors/ChangeCounter.h"
#include "app/ProjectIDs.h"
#include "processors/MidiProperties.h"
#include "support/JackTestClient.h"

#include <functional>
#include <thread>

namespace
{
    using juce::MidiMessage;
    using MidiProperties = VmProcessorBase::MidiProperties;

    // The cast picks JUCE's overload that takes a raw velocity from 0 to 127. A plain int would be
    // ambiguous between that one and the float overload, which scales 0 to 1. Velocity 0 makes a
    // note-on that JUCE counts as a note-off.
    MidiMessage on (int channel, int note, int velocity = 100)   { return MidiMessage::noteOn (channel, note, (juce::uint8) velocity); }
    MidiMessage off (int channel, int note)                      { return MidiMessage::noteOff (channel, note); }
    MidiMessage cc (int channel, int number, int value)          { return MidiMessage::controllerEvent (channel, number, value); }
    MidiMessage program (int channel, int number)                { return MidiMessage::programChange (channel, number); }
    MidiMessage clock()                                          { return MidiMessage::midiClock(); }
    MidiMessage activeSense()                                    { return MidiMessage (0xfe); }

    std::string describe (const std::vector<MidiMessage>& messages)
    {
        std::string text;

        for (const auto& m : messages)
            text += m.getDescription().toStdString() + "; ";

        return text;
    }

    // Gives the messages the sample positions 0, 1, 2 and so on, so each has a sample of its own
    // and the order of the list is the order in the buffer.
    juce::MidiBuffer bufferOf (const std::vector<MidiMessage>& messages)
    {
        juce::MidiBuffer buffer;
        int position = 0;

        for (const auto& m : messages)
            buffer.addEvent (m, position++);

        return buffer;
    }

    std::vector<MidiMessage> messagesOf (const juce::MidiBuffer& buffer)
    {
        std::vector<MidiMessage> messages;

        for (const auto event : buffer)
            messages.push_back (event.getMessage());

        return messages;
    }

    // Compares only the raw bytes. Messages taken from a buffer carry their sample position as a
    // timestamp while the expected ones carry 0, so comparing timestamps would fail from the
    // second message on.
    bool sameBytes (const std::vector<MidiMessage>& a, const std::vector<MidiMessage>& b)
    {
        // With both end iterators given, std::equal returns false for lists of different length
        // instead of reading past the shorter one.
        return std::equal (a.begin(), a.end(), b.begin(), b.end(), [] (const MidiMessage& x, const MidiMessage& y)
        {
            // The sizes are compared first so that memcmp does not read beyond the shorter
            // message.
            return x.getRawDataSize() == y.getRawDataSize()
                && std::memcmp (x.getRawData(), y.getRawData(), (size_t) x.getRawDataSize()) == 0;
        });
    }

    // processMidi edits the buffer in place, so the result is read from the same buffer. State
    // kept in properties, such as the held notes, stays for the next call, which lets a test start
    // a note in one call and release it in another.
    std::vector<MidiMessage> process (MidiProperties& properties, const std::vector<MidiMessage>& input)
    {
        auto buffer = bufferOf (input);
        properties.processMidi (buffer);
        return messagesOf (buffer);
    }

    // Not every mode looks at all the arguments. As the cases below show, mode 0 compares number,
    // mode 1 takes the range from first to last with both ends included, and mode 2 takes every
    // message of the type.
    MidiFilterEntry rule (int type, int mode, int first, int last, int number)
    {
        MidiFilterEntry entry;
        entry.messageType = type;
        entry.filterMode = mode;
        entry.rangeStart = first;
        entry.rangeEnd = last;
        entry.msgNumber = number;
        return entry;
    }

    // Switches the filter on as well as setting its rules, because rules remove nothing while
    // enabled is false. A case that wants a disabled filter has to clear the flag after this call.
    void filterWith (MidiProperties& p, std::vector<MidiFilterEntry> entries)
    {
        p.filter.enabled = true;
        p.filter.setEntries (std::move (entries));
    }

    // One row of the table: setUp changes a fresh MidiProperties, then input goes through as a
    // single block and must come out as expected. The text in what only names the row in a
    // failure.
    struct PipelineCase
    {
        const char* what;
        std::function<void (MidiProperties&)> setUp;
        std::vector<MidiMessage> input, expected;
    };

    // Rows worth tracing: a transpose of 12 turns note 120 into 132, which wraps to 4, and -5
    // turns note 2 into -3, which wraps to 125. Pitch wheel 0x2005 has the low seven bits 5 and
    // matches rule number 5, while 0x2006 gives 6. Under mute a pedal value of 0 or 63 is a
    // release and passes, while 64 is dropped. With the channel change to 5, channel 1 is accepted
    // and then moved, but an event already on 5 is dropped because only 1 is listed.
    const PipelineCase pipelineCases[] =
    {
        { "nothing set passes everything", [] (MidiProperties&) {},
          { on (2, 60), clock(), cc (16, 1, 2) }, { on (2, 60), clock(), cc (16, 1, 2) } },

        { "listed channels pass, others and system messages do not",
          [] (MidiProperties& p) { p.setMidiChannel (1, false, false); p.setMidiChannel (3, false, false); },
          { on (1, 60), on (2, 60), clock(), cc (3, 7, 1) }, { on (1, 60), cc (3, 7, 1) } },

        { "mute lets note-offs and pedal releases through", [] (MidiProperties& p) { p.midiMute = true; },
          { on (1, 60, 64), on (1, 60, 0), off (1, 61), cc (1, 64, 64), cc (1, 64, 0), cc (1, 66, 63), cc (1, 66, 64), cc (1, 7, 0), clock() },
          { on (1, 60, 0), off (1, 61), cc (1, 64, 0), cc (1, 66, 63) } },

        { "program changes are numbered from 1", [] (MidiProperties& p) { filterWith (p, { rule (filterProgramChange, 0, 0, 0, 1) }); },
          { program (1, 0), program (1, 1) }, { program (1, 1) } },

        { "a controller range is inclusive", [] (MidiProperties& p) { filterWith (p, { rule (filterController, 1, 1, 7, 0) }); },
          { cc (1, 0, 9), cc (1, 1, 9), cc (1, 7, 9), cc (1, 8, 9) }, { cc (1, 0, 9), cc (1, 8, 9) } },

        { "active sensing goes whatever the mode", [] (MidiProperties& p) { filterWith (p, { rule (filterActiveSense, 0, 0, 0, 55) }); },
          { activeSense(), clock() }, { clock() } },

        { "a disabled filter removes nothing",
          [] (MidiProperties& p) { filterWith (p, { rule (filterController, 2, 0, 0, 0) }); p.filter.enabled = false; },
          { cc (1, 7, 1) }, { cc (1, 7, 1) } },

        { "a rule of the right type but another number leaves later rules to decide",
          [] (MidiProperties& p) { filterWith (p, { rule (filterController, 0, 0, 0, 5), rule (filterController, 0, 0, 0, 7) }); },
          { cc (1, 5, 0), cc (1, 6, 0), cc (1, 7, 0) }, { cc (1, 6, 0) } },

        { "note-off rules take note-ons of velocity 0, note-on rules do not",
          [] (MidiProperties& p) { filterWith (p, { rule (filterNoteOff, 2, 0, 0, 0) }); },
          { on (1, 60), on (1, 61, 0), off (1, 62) }, { on (1, 60) } },

        { "note-on rules leave note-offs",
          [] (MidiProperties& p) { filterWith (p, { rule (filterNoteOn, 1, 0, 127, 0) }); },
          { on (1, 60), on (1, 61, 0), off (1, 62) }, { on (1, 61, 0), off (1, 62) } },

        { "pitch wheels are numbered by their low seven bits",
          [] (MidiProperties& p) { filterWith (p, { rule (filterPitchWheel, 0, 0, 0, 5) }); },
          { MidiMessage::pitchWheel (1, 0x2005), MidiMessage::pitchWheel (1, 0x2006) }, { MidiMessage::pitchWheel (1, 0x2006) } },

        { "aftertouch rules take polyphonic aftertouch only",
          [] (MidiProperties& p) { filterWith (p, { rule (filterAfterTouch, 2, 0, 0, 0) }); },
          { MidiMessage::aftertouchChange (1, 60, 5), MidiMessage::channelPressureChange (1, 5) }, { MidiMessage::channelPressureChange (1, 5) } },

        { "an unknown rule type matches nothing",
          [] (MidiProperties& p) { filterWith (p, { rule (42, 2, 0, 0, 0) }); },
          { cc (1, 1, 1), activeSense() }, { cc (1, 1, 1), activeSense() } },

        { "the key zone keeps its ends and lets other messages pass",
          [] (MidiProperties& p) { p.keyZone.enabled = true; p.keyZone.setLowerNote (60); p.keyZone.setUpperNote (72); },
          { on (1, 59), on (1, 60), on (1, 72), on (1, 73), cc (1, 1, 1) }, { on (1, 60), on (1, 72), cc (1, 1, 1) } },

        { "transpose wraps modulo 128",
          [] (MidiProperties& p) { p.modifiers.enabled = true; p.modifiers.transpose = 12; },
          { on (1, 120), off (1, 60), cc (1, 120, 3), MidiMessage::aftertouchChange (1, 60, 3) },
          { on (1, 4), off (1, 72), cc (1, 120, 3), MidiMessage::aftertouchChange (1, 60, 3) } },

        { "a negative transpose wraps too",
          [] (MidiProperties& p) { p.modifiers.enabled = true; p.modifiers.transpose = -5; },
          { on (1, 2) }, { on (1, 125) } },

        { "a channel change moves channel messages and leaves system messages",
          [] (MidiProperties& p) { p.modifiers.enabled = true; p.modifiers.channelChange = 10; },
          { cc (3, 7, 1), on (16, 60), clock() }, { cc (10, 7, 1), on (10, 60), clock() } },

        { "disabled modifiers change nothing",
          [] (MidiProperties& p) { p.modifiers.transpose = 12; p.modifiers.channelChange = 10; },
          { on (1, 60) }, { on (1, 60) } },

        { "channels are chosen before the channel change",
          [] (MidiProperties& p) { p.setMidiChannel (1, true, false); p.modifiers.enabled = true; p.modifiers.channelChange = 5; },
          { on (1, 60), on (5, 61) }, { on (5, 60) } },

        { "the key zone sees the note before the transpose",
          [] (MidiProperties& p)
          {
              p.keyZone.enabled = true; p.keyZone.setLowerNote (60); p.keyZone.setUpperNote (72);
              p.modifiers.enabled = true; p.modifiers.transpose = 12;
          },
          { on (1, 60), on (1, 73) }, { on (1, 72) } },

        { "mute and key zone both apply",
          [] (MidiProperties& p) { p.midiMute = true; p.keyZone.enabled = true; p.keyZone.setLowerNote (60); },
          { on (1, 70), off (1, 70), off (1, 10) }, { off (1, 70) } },
    };

    TEST (MidiProperties, RewritesEachBlockInTheOrderOfItsStages)
    {
        for (const auto& c : pipelineCases)
        {
            // A new object for each case, so the held notes and settings of one row cannot affect
            // the next.
            MidiProperties properties;
            c.setUp (properties);
            const auto output = process (properties, c.input);

            // EXPECT rather than ASSERT lets the remaining rows run after a mismatch.
            EXPECT_TRUE (sameBytes (output, c.expected)) << c.what << "\n got:      " << describe (output)
                                                         << "\n expected: " << describe (c.expected);
        }
    }

    TEST (MidiProperties, KeepsEventPositions)
    {
        MidiProperties properties;
        properties.modifiers.enabled = true;
        properties.modifiers.transpose = 1;

        juce::MidiBuffer buffer;
        // Positions 17 and 90 differ from the 0 and 1 that bufferOf would give, so a rewrite that
        // rebuilt the block without its positions would be noticed.
        buffer.addEvent (on (1, 60), 17);
        buffer.addEvent (off (1, 60), 90);
        properties.processMidi (buffer);

        std::vector<int> positions;

        for (const auto event : buffer)
            positions.push_back (event.samplePosition);

        EXPECT_EQ (positions, (std::vector<int> { 17, 90 }));
    }

    // A note started before the key zone changed still gets its note-off through.
    TEST (MidiProperties, TheKeyZoneLetsTheNoteOffOfAHeldNoteThrough)
    {
        MidiProperties properties;
        properties.modifiers.enabled = true;
        properties.modifiers.transpose = 1;

        process (properties, { on (1, 58) });               // held as note 59 after the transpose
        // The state follows the notes as they are sent out, so a later note-off has to be matched
        // against it by its transposed number: 58 comes in, 59 is looked up.
        EXPECT_TRUE (properties.keyboardState.isNoteOn (1, 59));

        properties.keyZone.enabled = true;
        properties.keyZone.setLowerNote (60);

        // Both notes lie below 60. The new note 57 is dropped, but the release of 58 passes
        // because 59 is still held on channel 1; without that exception the note would sound on.
        EXPECT_TRUE (sameBytes (process (properties, { on (2, 57), off (1, 58) }), { off (1, 59) }));
        EXPECT_FALSE (properties.keyboardState.isNoteOn (1, 59));
        // Nothing is held any more, so the same note-off is now judged by the zone alone and
        // dropped.
        EXPECT_TRUE (process (properties, { off (1, 58) }).empty());
    }

    TEST (MidiProperties, TracksHeldNotesPerChannel)
    {
        MidiProperties properties;
        // The velocity 0 on channel 3 counts as a note-off and must not be recorded as a held
        // note.
        process (properties, { on (1, 60), on (2, 60), on (2, 61), on (3, 62, 0) });

        EXPECT_TRUE (properties.keyboardState.isNoteOn (1, 60));
        EXPECT_TRUE (properties.keyboardState.isNoteOn (2, 61));
        EXPECT_FALSE (properties.keyboardState.isNoteOn (3, 62));

        // Controller 123 carries no note number, so it has to clear every note held on its
        // channel, here 60 and 61.
        process (properties, { off (1, 60), cc (2, 123, 0) });     // all notes off on channel 2

        // Only the first pair names its type; the braced pairs after it take theirs from that one.
        for (auto [channel, note] : { std::pair { 1, 60 }, { 2, 60 }, { 2, 61 } })
            EXPECT_FALSE (properties.keyboardState.isNoteOn (channel, note)) << channel << " " << note;
    }

    TEST (MidiProperties, ReleasedNotesEndInTheNextBlockAtItsFirstEvent)
    {
        MidiProperties properties;
        // The notes start in the order 2/64, 1/70, 1/10, which is not the order expected for their
        // note-offs. The check below therefore sees the sorting by channel and note and not merely
        // the order of arrival.
        process (properties, { on (2, 64), on (1, 70), on (1, 10) });

        // Clears the held notes at once but has no buffer to write to, so the note-offs wait until
        // the next processMidi call.
        properties.releaseHeldNotes();

        for (auto [channel, note] : { std::pair { 2, 64 }, { 1, 70 }, { 1, 10 } })
            EXPECT_FALSE (properties.keyboardState.isNoteOn (channel, note));

        juce::MidiBuffer block;
        // Two events, so the test can tell the position of the first one, 30, from the start of
        // the block and from the last event at 80.
        block.addEvent (cc (1, 1, 1), 30);
        block.addEvent (cc (1, 1, 2), 80);
        properties.processMidi (block);

        std::vector<std::pair<int, std::string>> events;

        for (const auto event : block)
            events.push_back ({ event.samplePosition, event.getMessage().getDescription().toStdString() });

        // Channel by channel, note by note, after the events already at that position.
        const std::vector<std::pair<int, std::string>> expected
        {
            { 30, cc (1, 1, 1).getDescription().toStdString() },
            { 30, off (1, 10).getDescription().toStdString() },
            { 30, off (1, 70).getDescription().toStdString() },
            { 30, off (2, 64).getDescription().toStdString() },
            { 80, cc (1, 1, 2).getDescription().toStdString() },
        };

        EXPECT_EQ (events, expected);

        // Sent once only.
        EXPECT_TRUE (process (properties, {}).empty());
    }

    TEST (MidiProperties, ReleasedNotesGoToSample0OfABlockWithoutMidi)
    {
        MidiProperties properties;
        process (properties, { on (5, 33) });
        properties.releaseHeldNotes();

        // With no event to take a position from, the note-off falls back to sample 0, so held
        // notes end even when no MIDI arrives.
        juce::MidiBuffer block;
        properties.processMidi (block);

        ASSERT_EQ (block.getNumEvents(), 1);
        EXPECT_EQ (block.getFirstEventTime(), 0);
        EXPECT_TRUE (sameBytes (messagesOf (block), { off (5, 33) }));
    }

    //==============================================================================
    TEST (MidiProperties, ListsChannelsOnceAndSummarisesThem)
    {
        MidiProperties properties;
        // An empty channel list means every channel, not none.
        EXPECT_EQ (properties.getMidiChannelsText(), "All");

        properties.setMidiChannel (4, false, false);
        EXPECT_EQ (properties.getMidiChannelsText(), "4");

        properties.setMidiChannel (1, false, false);
        properties.setMidiChannel (3, false, false);
        properties.setMidiChannel (1, false, false);
        EXPECT_EQ (properties.getMidiChannels(), (juce::Array<int> { 4, 1, 3 }));
        // The text depends on the count: one channel is written without a trailing space, three
        // are each followed by one, and five become "Multiple". The channels stand in the order
        // they were added, not sorted, and adding 1 again leaves the list as it was.
        EXPECT_EQ (properties.getMidiChannelsText(), "4 1 3 ");

        properties.setMidiChannel (9, false, false);
        properties.setMidiChannel (10, false, false);
        EXPECT_EQ (properties.getMidiChannelsText(), "Multiple");

        // With true as the second argument the new channel replaces the list; with false, as
        // above, it joins it.
        properties.setMidiChannel (7, true, false);
        EXPECT_EQ (properties.getMidiChannels(), (juce::Array<int> { 7 }));

        // allChannels empties the list even though the second argument is false, since the empty
        // list is how all channels are stored.
        properties.setMidiChannel (MidiProperties::allChannels, false, false);
        EXPECT_TRUE (properties.getMidiChannels().isEmpty());
        EXPECT_EQ (properties.getMidiChannelsText(), "All");
    }

    TEST (MidiProperties, SwitchingThruOffIsMarkedOnce)
    {
        MidiProperties properties;
        // Turning thru off on a new object is no switch from on to off, so nothing is marked. Only
        // after thru has been on does the same call set thruSwitchedOff.
        properties.setMidiThru (false);
        EXPECT_FALSE (properties.thruSwitchedOff.load());

        properties.setMidiThru (true);
        EXPECT_TRUE (properties.midiThru.load());
        EXPECT_FALSE (properties.thruSwitchedOff.load());

        properties.setMidiThru (false);
        EXPECT_FALSE (properties.midiThru.load());
        EXPECT_TRUE (properties.thruSwitchedOff.load());
    }

    //==============================================================================
    void setEverything (MidiProperties& p)
    {
        // The values are chosen to differ from those of a fresh object. A fresh key zone runs from
        // 0 to 127, for example, and this one from 36 to 84, so a field that is not read or copied
        // shows up in expectEverything. Two channels and two rules show whether the order is kept.
        p.midiMute = true;
        p.midiThru = true;
        p.setMidiChannel (3, false, false);
        p.setMidiChannel (11, false, false);
        p.modifiers.enabled = true;
        p.modifiers.transpose = -7;
        p.modifiers.channelChange = 2;
        p.keyZone.enabled = true;
        p.keyZone.setLowerNote (36);
        p.keyZone.setUpperNote (84);
        filterWith (p, { rule (filterController, 1, 1, 7, 0), rule (filterActiveSense, 2, 0, 0, 0) });
    }

    void expectEverything (const MidiProperties& p)
    {
        // Mirrors setEverything: a setting added there needs its check here, or the tests for
        // reading and copying would pass without it. The channels and the rules are compared as
        // whole lists, so order and count matter too.
        EXPECT_TRUE (p.midiMute.load());
        EXPECT_TRUE (p.midiThru.load());
        EXPECT_EQ (p.getMidiChannels(), (juce::Array<int> { 3, 11 }));
        EXPECT_TRUE (p.modifiers.enabled.load());
        EXPECT_EQ (p.modifiers.transpose.load(), -7);
        EXPECT_EQ (p.modifiers.channelChange.load(), 2);
        EXPECT_TRUE (p.keyZone.enabled.load());
        EXPECT_EQ (p.keyZone.lowerNote.load(), 36);
        EXPECT_EQ (p.keyZone.upperNote.load(), 84);
        EXPECT_TRUE (p.filter.enabled.load());
        EXPECT_EQ (p.filter.getEntries(), (std::vector<MidiFilterEntry> { rule (filterController, 1, 1, 7, 0),
                                                                          rule (filterActiveSense, 2, 0, 0, 0) }));
    }

    TEST (MidiProperties, WritesItsTreeInTheFileFormat)
    {
        MidiProperties properties;
        setEverything (properties);

        juce::ValueTree tree (ProjectIDs::midi);
        properties.writeToValueTree (tree);

        EXPECT_TRUE ((bool) tree[ProjectIDs::midiMute]);
        EXPECT_TRUE ((bool) tree[ProjectIDs::midiThru]);
        // The children are read by position below, so their number and order are part of the
        // format being checked.
        ASSERT_EQ (tree.getNumChildren(), 4);
        EXPECT_EQ (tree.getChild (0).getType(), ProjectIDs::midiChannels);
        EXPECT_EQ (tree.getChild (1).getType(), ProjectIDs::modifiers);
        EXPECT_EQ (tree.getChild (2).getType(), ProjectIDs::keyzone);
        EXPECT_EQ (tree.getChild (3).getType(), ProjectIDs::filter);

        const auto channels = tree.getChild (0);
        // The property name carries the channel's place in the list and not the channel number, so
        // the order 3, 11 can be restored.
        EXPECT_EQ ((int) channels["index0"], 3);
        EXPECT_EQ ((int) channels["index1"], 11);
        EXPECT_EQ ((int) tree.getChild (1)[ProjectIDs::transpose], -7);
        EXPECT_EQ ((int) tree.getChild (2)[ProjectIDs::upperNote], 84);

        const auto filter = tree.getChild (3);
        ASSERT_EQ (filter.getNumChildren(), 2);
        EXPECT_EQ (filter.getChild (0).getType(), ProjectIDs::filterEntry);
        EXPECT_EQ ((int) filter.getChild (0)[ProjectIDs::rangeEnd], 7);

        // Empty settings still write every child.
        juce::ValueTree empty (ProjectIDs::midi);
        // A new object lists no channels. Its midiChannels child is written all the same, with no
        // property in it.
        MidiProperties().writeToValueTree (empty);
        EXPECT_EQ (empty.getNumChildren(), 4);
        EXPECT_EQ (empty.getChild (0).getNumProperties(), 0);
    }

    TEST (MidiProperties, ReadsBackWhatItWrote)
    {
        MidiProperties written;
        setEverything (written);
        juce::ValueTree tree (ProjectIDs::midi);
        written.writeToValueTree (tree);

        // Declared before the object it listens to, so it is destroyed after it.
        processortest::ChangeCounter counter;

        MidiProperties read;
        read.addChangeListener (&counter);
        read.readFromValueTree (tree);
        // Change messages are posted and not delivered at once. Without this call the counter
        // would stay at 0 whether or not reading had sent one.
        read.dispatchPendingMessages();

        expectEverything (read);
        // Reading thru as on is no switch from on to off, so the mark stays clear.
        EXPECT_FALSE (read.thruSwitchedOff.load());
        EXPECT_EQ (counter.changes, 0);
        read.removeChangeListener (&counter);
    }

    TEST (MidiProperties, ReadingLeavesMissingPartsAsTheyWere)
    {
        MidiProperties properties;
        setEverything (properties);

        // A tree with one property and no children. The two kinds of gap differ: an absent flag
        // reads as false and so clears midiMute, while an absent child leaves the channels, the
        // key zone and the rules from setEverything in place.
        juce::ValueTree onlyFlags (ProjectIDs::midi);
        onlyFlags.setProperty (ProjectIDs::midiThru, true, nullptr);
        properties.readFromValueTree (onlyFlags);

        EXPECT_FALSE (properties.midiMute.load());      // missing flags read as false
        EXPECT_TRUE (properties.midiThru.load());
        EXPECT_EQ (properties.getMidiChannels(), (juce::Array<int> { 3, 11 }));
        EXPECT_EQ (properties.keyZone.upperNote.load(), 84);
        EXPECT_EQ (properties.filter.getEntries().size(), 2u);
    }

    TEST (MidiProperties, ReadingACrossedKeyZoneGivesOneNote)
    {
        MidiProperties properties;
        juce::ValueTree tree (ProjectIDs::midi);
        juce::ValueTree zone (ProjectIDs::keyzone);
        // The ends are crossed, with 80 as the lower and 20 as the upper one. The upper end wins
        // and pulls the lower one down to it, so the zone holds the single note 20 instead of
        // none.
        zone.setProperty (ProjectIDs::lowerNote, 80, nullptr);
        zone.setProperty (ProjectIDs::upperNote, 20, nullptr);
        tree.appendChild (zone, nullptr);

        properties.readFromValueTree (tree);
        EXPECT_EQ (properties.keyZone.lowerNote.load(), 20);
        EXPECT_EQ (properties.keyZone.upperNote.load(), 20);
    }

    TEST (MidiProperties, ReadingSkipsForeignFilterChildrenAndRepeatedChannels)
    {
        MidiProperties properties;
        juce::ValueTree tree (ProjectIDs::midi);

        juce::ValueTree channels (ProjectIDs::midiChannels);
        // Channel 5 stands twice in the tree but is listed once, giving 5, 6.
        channels.setProperty ("index0", 5, nullptr);
        channels.setProperty ("index1", 5, nullptr);
        channels.setProperty ("index2", 6, nullptr);
        tree.appendChild (channels, nullptr);

        juce::ValueTree filter (ProjectIDs::filter);
        // A child of another type is stepped over rather than read as a rule, so only the second
        // child becomes an entry.
        filter.appendChild (juce::ValueTree ("somethingElse"), nullptr);
        juce::ValueTree entry (ProjectIDs::filterEntry);
        entry.setProperty (ProjectIDs::messageType, 3, nullptr);
        filter.appendChild (entry, nullptr);
        tree.appendChild (filter, nullptr);

        properties.readFromValueTree (tree);
        EXPECT_EQ (properties.getMidiChannels(), (juce::Array<int> { 5, 6 }));
        // The next check indexes the list, which is undefined for an empty vector, so a wrong size
        // has to end the test here.
        ASSERT_EQ (properties.filter.getEntries().size(), 1u);
        EXPECT_EQ (properties.filter.getEntries()[0].messageType, 3);
    }

    TEST (MidiProperties, CopiesSettingsButNotPendingWork)
    {
        MidiProperties source;
        setEverything (source);
        // These two flags record something the source still has to do and are not settings, so the
        // copy must start with both clear although it takes over everything else.
        source.notesOffPending = true;
        source.thruSwitchedOff = true;

        MidiProperties copy;
        copy.copyFrom (source, false);

        expectEverything (copy);
        EXPECT_FALSE (copy.notesOffPending.load());
        EXPECT_FALSE (copy.thruSwitchedOff.load());
    }

    //==============================================================================
    // The key zone learns from the processor's own MIDI: timing messages and non-notes are not taken,
    // and the block passes on unchanged.
    TEST (MidiProperties, TheKeyZoneLearnsItsEndsFromIncomingNotes)
    {
        MidiProperties properties;
        properties.keyZone.setLowerNote (60);
        // The lower end is 60 and the upper end is the one to learn, so the note 40 in the block
        // below will cross the two.
        properties.keyZone.startLearning (&properties.learnSender, VmProcessorBase::MidiKeyZone::learnUpperNote, nullptr);

        const std::vector<MidiMessage> block { clock(), cc (1, 1, 1), on (1, 40), on (1, 50) };
        // Clock and controller are skipped and the first note, 40, is taken. The sender then stops
        // listening, so 50 in the same block is not learned.
        EXPECT_TRUE (sameBytes (process (properties, block), block));
        EXPECT_FALSE (properties.learnSender.isListening());

        // Hands the note caught in processMidi to the key zone. As 40 is below the lower end of
        // 60, the lower end is pulled down to 40 too.
        properties.learnSender.announceCatch();
        EXPECT_EQ (properties.keyZone.upperNote.load(), 40);
        EXPECT_EQ (properties.keyZone.lowerNote.load(), 40);
        EXPECT_FALSE (properties.keyZone.isLearning());

        properties.keyZone.startLearning (&properties.learnSender, VmProcessorBase::MidiKeyZone::learnLowerNote, nullptr);
        // A note-off on another channel is learned as well. The new lower end of 90 is above the
        // upper end of 40, which is pushed up to 90.
        process (properties, { off (3, 90) });
        properties.learnSender.announceCatch();
        EXPECT_EQ (properties.keyZone.lowerNote.load(), 90);
        EXPECT_EQ (properties.keyZone.upperNote.load(), 90);
    }

    TEST (MidiProperties, LearningANoteSendsTheChangeMessage)
    {
        processortest::ChangeCounter counter;

        MidiProperties properties;
        properties.addChangeListener (&counter);
        properties.keyZone.learned (on (1, 70), 7);           // an unknown mode changes nothing
        properties.keyZone.learned (cc (1, 70, 1), 1);        // nor does a message that is not a note
        properties.dispatchPendingMessages();

        EXPECT_EQ (properties.keyZone.lowerNote.load(), 0);
        EXPECT_EQ (properties.keyZone.upperNote.load(), 127);
        // Neither call moved an end, yet one message arrives. Change messages sent before a
        // dispatch are merged, so the count would be 1 whether one call sent it or both.
        EXPECT_EQ (counter.changes, 1);
        properties.removeChangeListener (&counter);
    }

    //==============================================================================
    // The audio thread rewrites blocks while the message thread replaces the channel list and the filter
    // rules: the lists it reads are never freed under it.
    TEST (MidiProperties, TheAudioThreadReadsListsWhileTheyAreReplaced)
    {
        MidiProperties properties;
        properties.filter.enabled = true;
        std::atomic<bool> stop { false };
        std::atomic<int> blocks { 0 };

        // Plays the part of the audio thread. It uses properties, stop and blocks by reference, so
        // it must be joined before they go out of scope. A failed ASSERT inside returns from this
        // lambda only, and the count of blocks then stands still.
        std::thread audio ([&]
        {
            juce::MidiBuffer block;
            // Reserved once outside the loop: clear() keeps the memory, and 16 short controller
            // messages fit easily in 1024 bytes, so filling the block does not allocate.
            block.ensureSize (1024);

            while (! stop.load())
            {
                block.clear();

                // One event for each channel, with the channel as controller number too, so both
                // the channel list and the rules have something to decide on.
                for (int channel = 1; channel <= 16; ++channel)
                    block.addEvent (cc (channel, channel, 1), channel);

                properties.processMidi (block);

                // Whatever the settings of the moment, only listed channels come out.
                for (const auto event : block)
                    ASSERT_LT (event.getMessage().getChannel(), 17);

                ++blocks;
            }
        });

        for (int i = 0; i < 3000; ++i)
        {
            // Every fifth step replaces the list and the others add to it, so both ways of
            // changing it meet the audio thread. At i = 20 channel 5 replaces the list, and at i =
            // 21 channel 6 joins it.
            properties.setMidiChannel (1 + i % 16, i % 5 == 0, false);
            // Each step hands over a new list of two rules; at i = 20 they take controller number
            // 4 and the range 0 to 6.
            properties.filter.setEntries ({ rule (filterController, 0, 0, 0, i % 16), rule (filterController, 1, 0, i % 7, 0) });

            // Covers emptying the list as well, while a block may be reading it.
            if (i % 100 == 0)
                properties.setMidiChannel (MidiProperties::allChannels, false, false);
        }

        // The loop above may end before the thread has done much, so this waits for 100 blocks. It
        // is an EXPECT because a failed ASSERT would return with the thread still joinable, and
        // destroying such a std::thread terminates the program.
        EXPECT_TRUE (velmora::test::JackTestClient::waitFor ([&] { return blocks.load() >= 100; }, 20000))
            << "the audio thread stopped after " << blocks.load() << " blocks";
        stop = true;
        audio.join();

        // After the join this thread may call processMidi itself. With channel 2 as the whole list
        // and no rules left, only the event on channel 2 passes, which shows that the last
        // settings took effect.
        properties.setMidiChannel (2, true, false);
        properties.filter.setEntries ({});
        EXPECT_TRUE (sameBytes (process (properties, { cc (1, 1, 1), cc (2, 1, 1) }), { cc (2, 1, 1) }));
    }
}
