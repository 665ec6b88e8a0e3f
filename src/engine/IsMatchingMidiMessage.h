#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/**
    Whether an incoming MIDI message is the one a control or trigger was taught; the one comparison
    shared by MIDI controls, cue triggers and global-snapshot triggers.

    The messages must be on the same channel (system messages count as channel 0). With anyValue, two
    program changes, two pitch wheels, or two note messages of the same note (on or off) match. Without
    it, controllers match by number and value when matchControllerValue is set, a note-on matches a
    note-on of the same note, a note-off (or note-on with velocity 0) a note-off of the same note. Every
    other pair matches when both are 2 or 3 bytes long and their first two bytes are equal, so one-byte
    and system exclusive messages never match.
*/
bool isMatchingMidiMessage (const juce::MidiMessage& first, const juce::MidiMessage& second,
                            bool anyValue, bool matchControllerValue);
