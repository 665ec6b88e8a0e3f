/*
 * Compares MIDI messages in two ways: by kind and number, or byte for byte together with the time
 * stamp. isMatchingMidiMessage checks the channel first, then the rules of the chosen mode, and
 * falls back on the first two raw bytes when none of them decides.
 */
#include "engine/IsMatchingMidiMessage.h"

#include <cstring>

namespace
{
    bool haveSameFirstTwoBytes (const juce::MidiMessage& a, const juce::MidiMessage& b)
    {
        const auto sizeA = a.getRawDataSize();
        const auto sizeB = b.getRawDataSize();

        if (sizeA < 2 || sizeA > 3 || sizeB < 2 || sizeB > 3)
            return false;

        return a.getRawData()[0] == b.getRawData()[0]
            && a.getRawData()[1] == b.getRawData()[1];
    }
}

bool isMatchingMidiMessage (const juce::MidiMessage& first, const juce::MidiMessage& second,
                            bool anyValue, bool matchControllerValue)
{
    // getChannel is 0 for system messages, so they only ever meet other system messages.
    if (first.getChannel() != second.getChannel())
        return false;

    if (anyValue)
    {
        if (first.isProgramChange() && second.isProgramChange())
            return true;

        if (first.isNoteOnOrOff() && second.isNoteOnOrOff()
             && first.getNoteNumber() == second.getNoteNumber())
            return true;

        if (first.isPitchWheel() && second.isPitchWheel())
            return true;
    }
    else
    {
        // Returns either way, since the fallback below would ignore a differing controller value.
        if (matchControllerValue && first.isController() && second.isController())
            return first.getControllerNumber() == second.getControllerNumber()
                && first.getControllerValue() == second.getControllerValue();

        // Also final: 90 3C 64 and 90 3C 00 share two bytes, yet the second counts as a note-off.
        if (first.isNoteOn())
            return second.isNoteOn() && first.getNoteNumber() == second.getNoteNumber();

        if (first.isNoteOff())
            return second.isNoteOff() && first.getNoteNumber() == second.getNoteNumber();
    }

    // The third byte plays no part: B0 07 10 matches B0 07 7F here.
    return haveSameFirstTwoBytes (first, second);
}

bool isMessageLearnedFrom (const juce::MidiMessage& learned, const juce::MidiMessage& incoming)
{
    // Requiring a stamp above 0 keeps two unstamped messages with equal bytes from counting as
    // one; the sizes are compared before memcmp so that it stays within both.
    return learned.getTimeStamp() > 0.0 && incoming.getTimeStamp() == learned.getTimeStamp()
        && learned.getRawDataSize() == incoming.getRawDataSize()
        && std::memcmp (learned.getRawData(), incoming.getRawData(), (size_t) learned.getRawDataSize()) == 0;
}
