#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** A learned or edited MIDI message in one line, without its channel: "Note On 60 (C)",
    "Controller 7 - 100", "Program Change 5", "Sysex"; a message never set is "No Message Set". */
juce::String midiMessageToDescription (const juce::MidiMessage&);
