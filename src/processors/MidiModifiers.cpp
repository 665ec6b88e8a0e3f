/*
 * Changes one channel message in place, leaving system messages alone and the test of enabled to
 * the caller.
 */
#include "processors/MidiModifiers.h"

void MidiModifiers::copyFrom (const MidiModifiers& other) noexcept
{
    enabled = other.enabled.load();
    transpose = other.transpose.load();
    channelChange = other.channelChange.load();
}

// Audio thread: never locks, allocates, logs or waits.
void MidiModifiers::apply (juce::uint8* data, int numBytes) const noexcept
{
    const auto status = data[0];

    if (status >= 0xf0)
        return;

    const auto semitones = transpose.load();

    // Below 0xa0 are note-offs and note-ons. Note 120 plus 12 wraps to 4, and 5 minus 12 to 121.
    if (semitones != 0 && status < 0xa0 && numBytes > 1)
        data[1] = (juce::uint8) ((data[1] + semitones) & 0x7f);

    const auto channel = channelChange.load();

    if (channel >= 1 && channel <= 16)
        data[0] = (juce::uint8) ((status & 0xf0) | (channel - 1));
}
