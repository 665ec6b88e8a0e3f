#pragma once

#include "engine/MidiLearnerSender.h"
#include "processors/MidiFilter.h"
#include "processors/MidiKeyZone.h"
#include "processors/MidiModifiers.h"
#include "processors/PublishedList.h"
#include "processors/VmProcessorBase.h"

#include <array>

//==============================================================================
/**
    The settings that shape the MIDI a processor receives before its plug-in (or chain) sees it: input
    channels, MIDI mute, MIDI thru, modifiers, key zone and filter rules. On the audio thread
    processMidi rewrites each block through them and keeps track of held notes, so that notes are never
    left hanging.

    Setters run on the message thread; the change message tells editors that the settings changed. The
    channel list and filter rules are replaced whole (see PublishedList) so the audio thread can read
    them without a lock.
*/
class VmProcessorBase::MidiProperties  : public juce::ChangeBroadcaster
{
    // First, so that it outlives the lists it guards.
    graph::ReaderGate readerGate;

public:
    /** A processor's own settings process its MIDI; a copy (a stored snapshot's, a project write's)
        only holds the values, and skips the room that processing reserves: copies are made by the
        hundred for every project write. */
    enum class Use { processing, copyOnly };

    explicit MidiProperties (Use use = Use::processing);
    ~MidiProperties() override;

    /** Passed to setMidiChannel for "all channels". */
    static constexpr int allChannels = 99;

    //==============================================================================
    // Audio thread: these never lock (except the keyboard state's own lock, taken only on the audio
    // thread), allocate, log or wait.

    /** Rewrites one block's incoming MIDI in place: learning, channels, mute, filter, key zone,
        modifiers, then held notes and the note-offs queued by releaseHeldNotes. Only for a processor's
        own settings (Use::processing).
    */
    void processMidi (juce::MidiBuffer& midi) noexcept;

    /** Queues a note-off for every held note and marks the notes released. */
    void releaseHeldNotes() noexcept;

    //==============================================================================
    // Message thread.

    /** Copies every setting except the pending note-offs and the thru switch-off mark. */
    void copyFrom (const MidiProperties& other, bool notify);

    /** Channel 99 empties the list (all channels); exclusive empties it before adding. A listed channel
        is not added again.
    */
    void setMidiChannel (int channel, bool exclusive, bool notify);

    /** Replaces the channel list (1 to 16; empty means all channels). */
    void setMidiChannels (const juce::Array<int>& channels);
    juce::Array<int> getMidiChannels() const;

    /** "All", one channel's number, the listed numbers each followed by a blank, or "Multiple". */
    juce::String getMidiChannelsText() const;

    /** Marks thruSwitchedOff when thru goes from on to off, then stores it. */
    void setMidiThru (bool shouldBeOn) noexcept;

    void writeToValueTree (juce::ValueTree& tree) const;

    /** Writes what writeToValueTree() writes into a node of the type given, in juce::ValueTree's
        binary form without building it (for a project's fingerprint). */
    void writeToStream (juce::OutputStream& out, const juce::Identifier& type) const;

    void readFromValueTree (const juce::ValueTree& tree);

    //==============================================================================
    juce::MidiKeyboardState keyboardState;

    /** Only note-offs and pedal releases pass. */
    std::atomic<bool> midiMute { false };

    /** Note-offs for every held note are to be sent at the start of the next block. */
    std::atomic<bool> notesOffPending { false };

    /** Thru went from on to off; the processing code clears its thru buffer and sends note-offs once. */
    std::atomic<bool> thruSwitchedOff { false };

    MidiModifiers modifiers { *this };
    MidiKeyZone keyZone { *this };
    MidiFilter filter { *this };

    /** Collects the processor's incoming MIDI while the key zone learns. */
    MidiLearnerSender learnSender;

    /** The processor's incoming MIDI (after these settings) replaces its MIDI output. */
    std::atomic<bool> midiThru { false };

    /** Guards the channel list and filter rules against being freed while the audio thread reads them. */
    graph::ReaderGate& getReaderGate() noexcept         { return readerGate; }

private:
    bool rewritesMessages() const noexcept;
    void offerToLearner (const juce::uint8* data, int numBytes, int samplePosition) noexcept;
    bool passes (const juce::uint8* data, int numBytes) const noexcept;
    void updateHeldNotesAndInsertNoteOffs (juce::MidiBuffer& midi) noexcept;
    void showChannelMessagesToKeyboardState (juce::MidiBuffer& midi) noexcept;

    PublishedList<int> midiChannels { readerGate };
    juce::MidiBuffer scratchBuffer;

    /** Per note, the channels (bit 0 for channel 1) whose note-off releaseHeldNotes queued; audio
        thread only.
    */
    std::array<juce::uint16, 128> pendingNoteOffs {};
    bool noteOffsQueued = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (MidiProperties)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiProperties)
};
