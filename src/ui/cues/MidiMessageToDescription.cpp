/*
 * Turns the raw bytes of a MIDI message into one line of text, choosing the wording by the upper
 * four bits of the status byte.
 */
#include "ui/cues/MidiMessageToDescription.h"

namespace
{
    juce::String noteName (int noteNumber)
    {
        static const char* const names[] = { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
        // Note 61 gives 61 % 12 = 1, "C#". A byte of 128 or more gets empty brackets.
        return noteNumber < 128 ? names[noteNumber % 12] : "";
    }

    juce::String noteText (const char* kind, int noteNumber)
    {
        return juce::String (kind) + " " + juce::String (noteNumber) + " (" + noteName (noteNumber) + ")";
    }
}

juce::String midiMessageToDescription (const juce::MidiMessage& message)
{
    const auto* data = message.getRawData();
    const auto size = message.getRawDataSize();

    if (size < 1)
        return "Unknown Midi Message";

    const int status = data[0];
    // Bytes past the message's end count as 0, so a short message is never read beyond its size.
    const int d1 = size > 1 ? data[1] : 0;
    const int d2 = size > 2 ? data[2] : 0;

    switch (status & 0xf0)
    {
        case 0x80:  return noteText ("Note Off", d1);
        case 0x90:  return noteText (d2 == 0 ? "Note Off" : "Note On", d1);
        case 0xb0:  return "Controller " + juce::String (d1) + " - " + juce::String (d2);
        case 0xc0:  return "Program Change " + juce::String (d1);
        default:    break;
    }

    if (status == 0xf0)
        return size < 6 ? "No Message Set" : "Sysex";

    return "Unknown Midi Message";
}
