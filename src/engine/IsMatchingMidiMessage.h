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

/**
    Whether the incoming message is the very message that a trigger learned: the same bytes with the
    same arrival stamp (every input stamps what it receives; a learned message keeps its stamp, one
    read from a file or typed in has none). A learn takes a message that the input hands to all its
    listeners as well, the lists that match triggers among them; the trigger it has just taught must
    not fire from it.
*/
bool isMessageLearnedFrom (const juce::MidiMessage& learned, const juce::MidiMessage& incoming);
