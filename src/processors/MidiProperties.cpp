/*
 * Runs a processor's incoming MIDI through a fixed chain and stores the settings of that chain.
 * For each message processMidi() first serves the learner, then asks passes() about channels,
 * mute, filter and key zone, then applies the modifiers, collecting the result in scratchBuffer.
 * The keyboard state is shown the finished block, so it tracks notes as they leave here, after
 * transposition. Note-offs queued by releaseHeldNotes() join the next block. Channel and filter
 * lists are replaced whole and read on the audio thread between the gate's enter() and exit(). The
 * two writers produce the same node layout, which readFromValueTree() reads back.
 */
#include "processors/MidiProperties.h"
#include "app/ProjectIDs.h"
#include "app/TreeBinaryWriter.h"

#include <algorithm>

namespace
{
    // Room for a busy block, so that rewriting it does not allocate on the audio thread.
    constexpr size_t scratchCapacityBytes = 4096;

    // Properties of the "midiChannels" child are this prefix followed by the position in the list.
    constexpr const char* channelIndexPrefixText = "index";
    const juce::String channelIndexPrefix (channelIndexPrefixText);

    constexpr int maxLearnableMessageBytes = 8;     // what a juce::MidiMessage holds without allocating
    constexpr int allChannelsMask = 0xffff;

    bool isNote (const juce::uint8* data) noexcept
    {
        const auto kind = data[0] & 0xf0;
        return kind == 0x80 || kind == 0x90;
    }

    // Picks out what a muted processor still lets through: messages that end a sound. Without
    // them, a note or pedal held when mute goes on would hang.
    bool isNoteOffOrPedalRelease (const juce::uint8* data, int numBytes) noexcept
    {
        const auto kind = data[0] & 0xf0;

        if (data[0] >= 0xf0 || numBytes < 3)
            return false;

        if (kind == 0x80 || (kind == 0x90 && data[2] == 0))
            return true;

        // Controllers 64 and 66 count as released at values 0 to 63, so 0xb0 64 0 passes mute and
        // 0xb0 64 127 does not.
        const auto isSustainOrSostenuto = data[1] == 64 || data[1] == 66;
        return kind == 0xb0 && isSustainOrSostenuto && data[2] <= 63;
    }

    // Timing and time-code messages never teach anything.
    bool isOfferedToLearner (const juce::uint8* data, int numBytes) noexcept
    {
        // These are time-code quarter frame, song position, clock, active sensing and system
        // reset.
        switch (data[0])
        {
            case 0xf1: case 0xf2: case 0xf8: case 0xfe: case 0xff:
                return false;
            default:
                // Longer messages (system exclusive, full-frame time code among them) could only be
                // copied by allocating; the key zone learns notes only.
                return numBytes <= maxLearnableMessageBytes;
        }
    }
}

// Other uses skip the reservation, so a first rewrite on such an object would have to allocate.
VmProcessorBase::MidiProperties::MidiProperties (Use use)
{
    if (use == Use::processing)
        scratchBuffer.ensureSize (scratchCapacityBytes);
}

VmProcessorBase::MidiProperties::~MidiProperties() = default;

//==============================================================================
// Audio thread: never locks (except the keyboard state's own lock, which only the audio thread takes),
// allocates, logs or waits.

void VmProcessorBase::MidiProperties::processMidi (juce::MidiBuffer& midi) noexcept
{
    // All reads of the published lists on this path, in rewritesMessages(), passes() and
    // filter.removes(), must stay between this call and exit(), which takes back the phase
    // returned here.
    const auto phase = readerGate.enter();

    if (rewritesMessages())
    {
        // Clearing keeps the allocated room for the new content.
        scratchBuffer.clear();

        // Every stage treats each message on its own, so one pass applies them all in their order.
        for (const auto event : midi)
        {
            // Learning comes before the tests, so a message that mute or the filter drops can
            // still be learned, and with its note untransposed.
            if (learnSender.isListening())
                offerToLearner (event.data, event.numBytes, event.samplePosition);

            if (! passes (event.data, event.numBytes))
                continue;

            // The event's bytes are read-only, so apply() works on a copy. Channel messages have
            // at most three bytes; longer ones go through unchanged.
            if (modifiers.enabled.load() && event.numBytes <= 3)
            {
                juce::uint8 bytes[3];
                std::copy (event.data, event.data + event.numBytes, bytes);
                modifiers.apply (bytes, event.numBytes);
                scratchBuffer.addEvent (bytes, event.numBytes, event.samplePosition);
            }
            else
            {
                scratchBuffer.addEvent (event.data, event.numBytes, event.samplePosition);
            }
        }

        // Exchanges the storage instead of copying it. The unprocessed block stays in
        // scratchBuffer until the next clear().
        midi.swapWith (scratchBuffer);
    }

    readerGate.exit (phase);

    updateHeldNotesAndInsertNoteOffs (midi);
}

// Names each condition under which processMidi() has per-message work; with none of them the block
// is left untouched. A new stage must be added here too, or it would be skipped whenever the
// others are off.
bool VmProcessorBase::MidiProperties::rewritesMessages() const noexcept
{
    return learnSender.isListening() || ! midiChannels.get().empty() || midiMute.load()
        || filter.enabled.load() || keyZone.enabled.load() || modifiers.enabled.load();
}

// The length test must come first, because building a longer juce::MidiMessage would allocate. The
// timestamp is the sample position within the block, not a time in seconds.
void VmProcessorBase::MidiProperties::offerToLearner (const juce::uint8* data, int numBytes, int samplePosition) noexcept
{
    if (isOfferedToLearner (data, numBytes))
        learnSender.offerMessage (juce::MidiMessage (data, numBytes, (double) samplePosition));
}

// Judges the bytes as they came in, before the modifiers, so channel list, filter and zone refer
// to the incoming channel and note. The first test that fails drops the message.
bool VmProcessorBase::MidiProperties::passes (const juce::uint8* data, int numBytes) const noexcept
{
    const auto status = data[0];
    const auto& channels = midiChannels.get();

    if (! channels.empty())
    {
        // An empty list lets all channels through. Once it has entries, system messages are
        // dropped as well, since they carry no channel. Status 0x92 is looked up as channel 3.
        if (status >= 0xf0 || std::find (channels.begin(), channels.end(), (status & 0x0f) + 1) == channels.end())
            return false;
    }

    if (midiMute.load() && ! isNoteOffOrPedalRelease (data, numBytes))
        return false;

    if (filter.enabled.load() && filter.removes (data, numBytes))
        return false;

    if (keyZone.enabled.load() && status < 0xf0 && isNote (data) && numBytes > 1)
    {
        const auto note = (int) data[1];

        if (note < keyZone.lowerNote.load() || note > keyZone.upperNote.load())
        {
            // A note that started before the zone changed still gets its note-off through.
            const auto heldNote = note + (modifiers.enabled.load() ? modifiers.transpose.load() : 0);

            // The keyboard state knows the note by its transposed number: with a transpose of 12,
            // incoming note 50 is looked up as 62. All 16 channels are searched because the
            // modifiers may have moved the note to another one.
            if (heldNote < 0 || heldNote > 127 || ! keyboardState.isNoteOnForChannels (allChannelsMask, heldNote))
                return false;
        }
    }

    return true;
}

// The block is shown to the keyboard state before the queued note-offs are added. Those need no
// showing, as releaseHeldNotes() has already switched their notes off there.
void VmProcessorBase::MidiProperties::updateHeldNotesAndInsertNoteOffs (juce::MidiBuffer& midi) noexcept
{
    showChannelMessagesToKeyboardState (midi);

    // Spares blocks with nothing queued the walk over 16 channels of 128 notes.
    if (! noteOffsQueued)
        return;

    // This is 0 for an empty block, so the note-offs go out even when no other MIDI arrives.
    const auto position = midi.getFirstEventTime();

    for (int channel = 1; channel <= 16; ++channel)
    {
        // Each note has one 16-bit mask with a bit per channel: channel 1 is bit 0, channel 10 is
        // bit 9, or 0x200.
        const auto channelBit = (juce::uint16) (1 << (channel - 1));

        for (int note = 0; note < 128; ++note)
        {
            if ((pendingNoteOffs[(size_t) note] & channelBit) == 0)
                continue;

            // For channel 10 the status byte is 0x89.
            const juce::uint8 noteOff[] = { (juce::uint8) (0x80 | (channel - 1)), (juce::uint8) note, 0 };
            midi.addEvent (noteOff, 3, position);
        }
    }

    // Both are reset together, so each queued note-off is sent once.
    pendingNoteOffs.fill (0);
    noteOffsQueued = false;
}

void VmProcessorBase::MidiProperties::showChannelMessagesToKeyboardState (juce::MidiBuffer& midi) noexcept
{
    // The keyboard state makes a juce::MidiMessage of every event it is shown, which allocates for a
    // message longer than its own few bytes (system exclusive, which a MIDI send cue may queue); it only
    // tracks notes, so a block that holds long messages shows it the channel messages alone.
    constexpr int longestChannelMessage = 3;
    auto holdsLongMessages = false;

    for (const auto event : midi)
        holdsLongMessages = holdsLongMessages || event.numBytes > longestChannelMessage;

    if (! holdsLongMessages)
    {
        // With the last argument false, the keyboard state follows the events but inserts none of
        // its own. The two zeros describe the span for such insertions and have no effect here.
        keyboardState.processNextMidiBuffer (midi, 0, 0, false);
        return;
    }

    // The scratch buffer is free here: the rewrite above has handed its content over.
    scratchBuffer.clear();

    for (const auto event : midi)
        if (event.numBytes <= longestChannelMessage)
            scratchBuffer.addEvent (event.data, event.numBytes, event.samplePosition);

    // The block itself is not changed, so its long messages still reach the processor.
    keyboardState.processNextMidiBuffer (scratchBuffer, 0, 0, false);
}

// Sends nothing itself: it marks the sounding notes and leaves the note-offs to the next
// processMidi(). A second call before then finds these notes already off and adds nothing.
void VmProcessorBase::MidiProperties::releaseHeldNotes() noexcept
{
    for (int channel = 1; channel <= 16; ++channel)
    {
        for (int note = 0; note < 128; ++note)
        {
            if (! keyboardState.isNoteOn (channel, note))
                continue;

            // Adding the bit with "or" keeps marks for the same note on other channels.
            pendingNoteOffs[(size_t) note] |= (juce::uint16) (1 << (channel - 1));
            keyboardState.processNextMidiEvent (juce::MidiMessage::noteOff (channel, note));
            noteOffsQueued = true;
        }
    }
}

//==============================================================================
void VmProcessorBase::MidiProperties::copyFrom (const MidiProperties& other, bool notify)
{
    jassert (&other != this);

    // Settings alone are copied; held notes, queued note-offs and learning stay with each object.
    // None of the steps below announces itself, so listeners hear of the copy once, when it is
    // complete.
    setMidiChannels (other.getMidiChannels());
    midiMute = other.midiMute.load();
    midiThru = other.midiThru.load();
    modifiers.copyFrom (other.modifiers);
    filter.copyFrom (other.filter);
    keyZone.copyFrom (other.keyZone);

    if (notify)
        sendChangeMessage();
}

// Adds a channel, or with exclusive makes it the only one. From channels 1 and 2, adding 3 gives
// 1, 2, 3, and exclusively 3 alone. The value allChannels empties the list, which passes() takes
// as no restriction.
void VmProcessorBase::MidiProperties::setMidiChannel (int channel, bool exclusive, bool notify)
{
    jassert (channel == allChannels || (channel >= 1 && channel <= 16));

    // Works on a copy because the audio thread may be reading the published list.
    auto channels = exclusive ? std::vector<int>() : midiChannels.get();

    if (channel == allChannels)
        channels.clear();
    else if (std::find (channels.begin(), channels.end(), channel) == channels.end())
        channels.push_back (channel);

    midiChannels.publish (std::move (channels));

    if (notify)
        sendChangeMessage();
}

// Takes the list as given, without checking range or duplicates, and sends no change message.
void VmProcessorBase::MidiProperties::setMidiChannels (const juce::Array<int>& channels)
{
    midiChannels.publish (std::vector<int> (channels.begin(), channels.end()));
}

juce::Array<int> VmProcessorBase::MidiProperties::getMidiChannels() const
{
    const auto& channels = midiChannels.get();
    return juce::Array<int> (channels.data(), (int) channels.size());
}

// Channels appear in list order, not sorted. Two to four are written out, each followed by a
// space, so 1, 2, 5 gives "1 2 5 " with a space at the end.
juce::String VmProcessorBase::MidiProperties::getMidiChannelsText() const
{
    const auto& channels = midiChannels.get();

    if (channels.empty())
        return "All";

    if (channels.size() == 1)
        return juce::String (channels.front());

    if (channels.size() > 4)
        return "Multiple";

    juce::String text;

    for (auto channel : channels)
        text << channel << ' ';

    return text;
}

void VmProcessorBase::MidiProperties::setMidiThru (bool shouldBeOn) noexcept
{
    // Marked before thru goes off, so the processing code never sees thru off without the mark.
    if (! shouldBeOn && midiThru.load())
        thruSwitchedOff = true;

    // Switching thru on leaves an earlier mark in place, and switching it off twice sets no second
    // one.
    midiThru = shouldBeOn;
}

//==============================================================================
void VmProcessorBase::MidiProperties::writeToValueTree (juce::ValueTree& tree) const
{
    // The null undo manager, here and below, keeps these writes out of any undo history.
    tree.setProperty (ProjectIDs::midiMute, midiMute.load(), nullptr);
    tree.setProperty (ProjectIDs::midiThru, midiThru.load(), nullptr);

    juce::ValueTree channelsTree (ProjectIDs::midiChannels);
    const auto& channels = midiChannels.get();

    // Names run index0, index1 and so on without gaps, as the reader rebuilds them from the
    // property count alone.
    for (size_t i = 0; i < channels.size(); ++i)
        channelsTree.setProperty (channelIndexPrefix + juce::String ((int) i), channels[i], nullptr);

    juce::ValueTree modifiersTree (ProjectIDs::modifiers);
    modifiersTree.setProperty (ProjectIDs::modifiersEnabled, modifiers.enabled.load(), nullptr);
    modifiersTree.setProperty (ProjectIDs::transpose, modifiers.transpose.load(), nullptr);
    modifiersTree.setProperty (ProjectIDs::channelChange, modifiers.channelChange.load(), nullptr);

    juce::ValueTree keyZoneTree (ProjectIDs::keyzone);
    keyZoneTree.setProperty (ProjectIDs::keyZoneEnabled, keyZone.enabled.load(), nullptr);
    keyZoneTree.setProperty (ProjectIDs::upperNote, keyZone.upperNote.load(), nullptr);
    keyZoneTree.setProperty (ProjectIDs::lowerNote, keyZone.lowerNote.load(), nullptr);

    juce::ValueTree filterTree (ProjectIDs::filter);
    filterTree.setProperty (ProjectIDs::filterEnabled, filter.enabled.load(), nullptr);

    for (const auto& entry : filter.getEntries())
    {
        juce::ValueTree entryTree (ProjectIDs::filterEntry);
        entryTree.setProperty (ProjectIDs::messageType, entry.messageType, nullptr);
        entryTree.setProperty (ProjectIDs::filterMode, entry.filterMode, nullptr);
        entryTree.setProperty (ProjectIDs::rangeStart, entry.rangeStart, nullptr);
        entryTree.setProperty (ProjectIDs::rangeEnd, entry.rangeEnd, nullptr);
        entryTree.setProperty (ProjectIDs::msgNumber, entry.msgNumber, nullptr);
        filterTree.appendChild (entryTree, nullptr);
    }

    // Children are appended, not replaced, so the tree should arrive without them: the reader
    // takes the first child of each name. The channel node is written even when empty, which lets
    // the reader tell "all channels" from "not stored".
    tree.appendChild (channelsTree, nullptr);
    tree.appendChild (modifiersTree, nullptr);
    tree.appendChild (keyZoneTree, nullptr);
    tree.appendChild (filterTree, nullptr);
}

void VmProcessorBase::MidiProperties::writeToStream (juce::OutputStream& out, const juce::Identifier& type) const
{
    // What writeToValueTree() writes into a node of the type given, node for node.
    const auto& channels = midiChannels.get();
    const auto& entries = filter.getEntries();

    // Counts precede the content, so each must equal the number of writes that follow, here two
    // properties and then four children. A new property needs a higher count and the same addition
    // in writeToValueTree().
    TreeBinaryWriter::startNode (out, type, 2);
    TreeBinaryWriter::writeProperty (out, ProjectIDs::midiMute, midiMute.load());
    TreeBinaryWriter::writeProperty (out, ProjectIDs::midiThru, midiThru.load());
    TreeBinaryWriter::writeNumChildren (out, 4);

    TreeBinaryWriter::startNode (out, ProjectIDs::midiChannels, (int) channels.size());

    for (size_t i = 0; i < channels.size(); ++i)
        TreeBinaryWriter::writeIndexedProperty (out, channelIndexPrefixText, (int) i, channels[i]);

    TreeBinaryWriter::writeNumChildren (out, 0);

    TreeBinaryWriter::startNode (out, ProjectIDs::modifiers, 3);
    TreeBinaryWriter::writeProperty (out, ProjectIDs::modifiersEnabled, modifiers.enabled.load());
    TreeBinaryWriter::writeProperty (out, ProjectIDs::transpose, modifiers.transpose.load());
    TreeBinaryWriter::writeProperty (out, ProjectIDs::channelChange, modifiers.channelChange.load());
    TreeBinaryWriter::writeNumChildren (out, 0);

    TreeBinaryWriter::startNode (out, ProjectIDs::keyzone, 3);
    TreeBinaryWriter::writeProperty (out, ProjectIDs::keyZoneEnabled, keyZone.enabled.load());
    TreeBinaryWriter::writeProperty (out, ProjectIDs::upperNote, keyZone.upperNote.load());
    TreeBinaryWriter::writeProperty (out, ProjectIDs::lowerNote, keyZone.lowerNote.load());
    TreeBinaryWriter::writeNumChildren (out, 0);

    TreeBinaryWriter::startNode (out, ProjectIDs::filter, 1);
    TreeBinaryWriter::writeProperty (out, ProjectIDs::filterEnabled, filter.enabled.load());
    // Each entry below becomes one child with five properties and no children of its own.
    TreeBinaryWriter::writeNumChildren (out, (int) entries.size());

    for (const auto& entry : entries)
    {
        TreeBinaryWriter::startNode (out, ProjectIDs::filterEntry, 5);
        TreeBinaryWriter::writeProperty (out, ProjectIDs::messageType, entry.messageType);
        TreeBinaryWriter::writeProperty (out, ProjectIDs::filterMode, entry.filterMode);
        TreeBinaryWriter::writeProperty (out, ProjectIDs::rangeStart, entry.rangeStart);
        TreeBinaryWriter::writeProperty (out, ProjectIDs::rangeEnd, entry.rangeEnd);
        TreeBinaryWriter::writeProperty (out, ProjectIDs::msgNumber, entry.msgNumber);
        TreeBinaryWriter::writeNumChildren (out, 0);
    }
}

// A missing child node leaves that group of settings as it is, while missing mute and thru
// properties become false. No change message is sent.
void VmProcessorBase::MidiProperties::readFromValueTree (const juce::ValueTree& tree)
{
    midiMute = (bool) tree.getProperty (ProjectIDs::midiMute, false);
    midiThru = (bool) tree.getProperty (ProjectIDs::midiThru, false);

    if (const auto channelsTree = tree.getChildWithName (ProjectIDs::midiChannels); channelsTree.isValid())
    {
        std::vector<int> channels;

        // Three properties are read as index0 to index2. Repeated channels are dropped and the
        // first occurrence keeps its place.
        for (int k = 0; k < channelsTree.getNumProperties(); ++k)
        {
            const auto channel = (int) channelsTree.getProperty (channelIndexPrefix + juce::String (k));

            if (std::find (channels.begin(), channels.end(), channel) == channels.end())
                channels.push_back (channel);
        }

        // A node without properties publishes an empty list, which restores all channels.
        midiChannels.publish (std::move (channels));
    }

    if (const auto modifiersTree = tree.getChildWithName (ProjectIDs::modifiers); modifiersTree.isValid())
    {
        // Missing values in this node fall back to off and 0, unlike the key zone's ends below,
        // which keep their current notes.
        modifiers.enabled = (bool) modifiersTree.getProperty (ProjectIDs::modifiersEnabled, false);
        modifiers.transpose = (int) modifiersTree.getProperty (ProjectIDs::transpose, 0);
        modifiers.channelChange = (int) modifiersTree.getProperty (ProjectIDs::channelChange, 0);
    }

    if (const auto keyZoneTree = tree.getChildWithName (ProjectIDs::keyzone); keyZoneTree.isValid())
    {
        keyZone.enabled = (bool) keyZoneTree.getProperty (ProjectIDs::keyZoneEnabled, false);
        // Going through the setters keeps the ends in order. With a current upper note of 50, a
        // stored 60 to 72 passes through 60 to 60 and ends as stored; a stored 80 to 60 ends as 60
        // to 60, because the upper end is set last.
        keyZone.setLowerNote ((int) keyZoneTree.getProperty (ProjectIDs::lowerNote, keyZone.lowerNote.load()));
        keyZone.setUpperNote ((int) keyZoneTree.getProperty (ProjectIDs::upperNote, keyZone.upperNote.load()));
    }

    if (const auto filterTree = tree.getChildWithName (ProjectIDs::filter); filterTree.isValid())
    {
        filter.enabled = (bool) filterTree.getProperty (ProjectIDs::filterEnabled, false);

        std::vector<MidiFilterEntry> entries;

        for (const auto& entryTree : filterTree)
        {
            if (! entryTree.hasType (ProjectIDs::filterEntry))
                continue;

            MidiFilterEntry entry;
            // A missing property converts to 0, which equals the entry's own defaults.
            entry.messageType = entryTree.getProperty (ProjectIDs::messageType);
            entry.filterMode = entryTree.getProperty (ProjectIDs::filterMode);
            entry.rangeStart = entryTree.getProperty (ProjectIDs::rangeStart);
            entry.rangeEnd = entryTree.getProperty (ProjectIDs::rangeEnd);
            entry.msgNumber = entryTree.getProperty (ProjectIDs::msgNumber);
            entries.push_back (entry);
        }

        // Replaces the old rules even when no entries were found, leaving the filter without
        // rules.
        filter.setEntries (std::move (entries));
    }
}
