/*
 * Decides by a list of rules whether a MIDI message is dropped. MidiFilter::removes() asks the
 * rules in turn and stops at the first match, so their order does not affect the result. Each rule
 * compares the message type first, then the second byte as a number. The enabled flag is not
 * tested here; the caller has to do that.
 */
#include "processors/MidiFilter.h"
#include "processors/MidiProperties.h"

namespace
{
    // Reads the status byte unchecked, so removes() rejects empty messages first. The channel is
    // masked off: 0x93 with velocity 0 has kind 0x90 and matches as a note-off on any channel.
    bool typeMatches (int messageType, const juce::uint8* data, int numBytes) noexcept
    {
        const auto status = data[0];
        const auto kind = status & 0xf0;
        const auto isChannelMessage = status < 0xf0;
        const auto velocityZero = numBytes > 2 && data[2] == 0;

        switch (messageType)
        {
            case filterNoteOn:          return isChannelMessage && kind == 0x90 && ! velocityZero;
            case filterNoteOff:         return isChannelMessage && (kind == 0x80 || (kind == 0x90 && velocityZero));
            case filterNoteOnAndOff:    return isChannelMessage && (kind == 0x80 || kind == 0x90);
            case filterController:      return isChannelMessage && kind == 0xb0;
            case filterProgramChange:   return isChannelMessage && kind == 0xc0;
            case filterPitchWheel:      return isChannelMessage && kind == 0xe0;
            case filterAfterTouch:      return isChannelMessage && kind == 0xa0;
            case filterActiveSense:     return status == 0xfe;
            default:                    return false;
        }
    }
}

bool MidiFilterEntry::removes (const juce::uint8* data, int numBytes) const noexcept
{
    if (numBytes < 1 || ! typeMatches (messageType, data, numBytes))
        return false;

    // Active sensing has no number: its rule removes it whatever the mode.
    if (messageType == filterActiveSense)
        return true;

    if (numBytes < 2)
        return false;

    // Programs count from 1 for the user.
    const auto number = data[1] + (messageType == filterProgramChange ? 1 : 0);

    // Program byte 0 is compared as 1, so programs run from 1 to 128 and other numbers from 0 to
    // 127. A range whose start lies above its end removes nothing.
    switch (filterMode)
    {
        case filterOneNumber:     return number == msgNumber;
        case filterNumberRange:   return rangeStart <= number && number <= rangeEnd;
        case filterEveryMessage:  return true;
        default:            return false;
    }
}

// Compares fields the current mode ignores too, so two rules with the same effect can be unequal.
bool MidiFilterEntry::operator== (const MidiFilterEntry& other) const noexcept
{
    return messageType == other.messageType && filterMode == other.filterMode
        && rangeStart == other.rangeStart && rangeEnd == other.rangeEnd && msgNumber == other.msgNumber;
}

//==============================================================================
MidiFilter::MidiFilter (VmProcessorBase::MidiProperties& ownerProperties)
    : owner (ownerProperties), entries (ownerProperties.getReaderGate())
{
}

// The list is passed by value, so the two filters end up with separate rules.
void MidiFilter::copyFrom (const MidiFilter& other)
{
    enabled = other.enabled.load();
    setEntries (other.getEntries());
}

// Audio thread: never locks, allocates, logs or waits.
bool MidiFilter::removes (const juce::uint8* data, int numBytes) const noexcept
{
    for (const auto& entry : entries.get())
        if (entry.removes (data, numBytes))
            return true;

    return false;
}
