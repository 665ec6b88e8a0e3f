#pragma once

#include "processors/PublishedList.h"
#include "processors/VmProcessorBase.h"

//==============================================================================
/** The kinds of message a filter rule can remove; the texts are those the filter editor shows. */
enum MidiFilterMessageType
{
    filterNoteOn = 0,          // "Note On": note-on with velocity above 0
    filterNoteOff,             // "Note Off": 0x80 to 0x8F, or note-on with velocity 0
    filterNoteOnAndOff,        // "Note On & Off": 0x80 to 0x9F
    filterController,          // "Controller"
    filterProgramChange,       // "Program Change": compared with the program number plus 1
    filterPitchWheel,          // "Pitch Wheel": compared with the low seven bits
    filterAfterTouch,          // "After Touch": polyphonic aftertouch, 0xA0 to 0xAF
    filterActiveSense          // "Active Sense": removed whatever the mode
};

/** Which numbers of its message type a filter rule removes; the value is the item's index in the filter
    editor's mode chooser. */
enum MidiFilterMode
{
    filterOneNumber = 0,       // "Specific": the one number msgNumber
    filterNumberRange,         // "Range": rangeStart to rangeEnd
    filterEveryMessage         // "All": every message of the type
};

/** One filter rule. */
struct MidiFilterEntry
{
    int messageType = filterNoteOn;
    int filterMode = filterOneNumber;
    int rangeStart = 0;
    int rangeEnd = 0;
    int msgNumber = 0;

    /** Whether this rule removes the message (raw bytes of a complete message). */
    bool removes (const juce::uint8* data, int numBytes) const noexcept;

    bool operator== (const MidiFilterEntry& other) const noexcept;
};

//==============================================================================
/**
    The filter rules of a processor's incoming MIDI. The message thread replaces the rules; the audio
    thread reads them through its owner's reader gate.
*/
class MidiFilter
{
public:
    explicit MidiFilter (VmProcessorBase::MidiProperties& ownerProperties);

    VmProcessorBase::MidiProperties& owner;

    std::atomic<bool> enabled { false };

    /** Message thread. */
    const std::vector<MidiFilterEntry>& getEntries() const noexcept     { return entries.get(); }
    void setEntries (std::vector<MidiFilterEntry> newEntries)           { entries.publish (std::move (newEntries)); }

    void copyFrom (const MidiFilter& other);

    /** Audio thread, inside the owner's reader gate: whether any rule removes the message. */
    bool removes (const juce::uint8* data, int numBytes) const noexcept;

private:
    PublishedList<MidiFilterEntry> entries;

    JUCE_DECLARE_NON_COPYABLE (MidiFilter)
};
