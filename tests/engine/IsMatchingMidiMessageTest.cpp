/*
 * Checks isMatchingMidiMessage() against a table of message pairs, each with its two flags and the
 * expected answer. Small helpers build the messages, and one test runs through the rows and
 * reports a wrong one by its text. The rows cover channels, notes, controllers, the any-value mode
 * and the comparison of raw bytes that other messages get.
 */
#include <gtest/gtest.h>

#include "engine/IsMatchingMidiMessage.h"

namespace
{
    using juce::MidiMessage;

    // The cast selects the JUCE overload that takes a velocity from 0 to 127; the other one takes
    // a float from 0 to 1. Velocity 0 gives a note-on status byte that JUCE treats as a note-off,
    // which several rows rely on.
    MidiMessage on (int channel, int note, int velocity)  { return MidiMessage::noteOn (channel, note, (juce::uint8) velocity); }
    MidiMessage off (int channel, int note)               { return MidiMessage::noteOff (channel, note); }
    MidiMessage cc (int channel, int number, int value)   { return MidiMessage::controllerEvent (channel, number, value); }
    MidiMessage program (int channel, int number)         { return MidiMessage::programChange (channel, number); }
    // The value has 14 bits, and the message carries its low seven bits in the first data byte and
    // the high seven in the second.
    MidiMessage bend (int channel, int value)             { return MidiMessage::pitchWheel (channel, value); }

    // The order of first and second is part of a case: a note-off is paired with a velocity-0
    // note-on both ways round.
    struct MatchCase
    {
        const char* what;
        MidiMessage first, second;
        bool anyValue, matchControllerValue, expected;
    };

    // Only the body: createSysExMessage() adds the start and end bytes.
    const juce::uint8 sysexBody[] = { 0x7d, 0x01, 0x02 };

    // The pitch wheel row with 0x2005 and 0x1005 matches because both have 5 as their low seven
    // bits. They differ only in the second data byte, 0x40 against 0x20, which the comparison of
    // two bytes does not reach.
    const MatchCase matchCases[] =
    {
        // Channel: system messages count as channel 0.
        { "same note on another channel",             on (1, 60, 100), on (2, 60, 100),   false, true,  false },
        { "channel message against system message",   cc (1, 0, 0), MidiMessage (0xf2, 0, 0), false, false, false },

        // Notes, exact.
        { "note-on of any velocity above 0",          on (1, 60, 1),   on (1, 60, 100),   false, true,  true  },
        { "note-on against another note",             on (1, 60, 1),   on (1, 61, 100),   false, true,  false },
        { "note-on against note-on velocity 0",       on (1, 60, 100), on (1, 60, 0),     false, true,  false },
        { "note-off against note-on velocity 0",      off (1, 60),     on (1, 60, 0),     false, true,  true  },
        { "note-on velocity 0 against note-off",      on (1, 60, 0),   off (1, 60),       false, false, true  },
        { "note-off against note-on",                 off (1, 60),     on (1, 60, 100),   false, true,  false },

        // Controllers.
        { "controller value differs, values matched", cc (1, 7, 0),    cc (1, 7, 127),    false, true,  false },
        { "controller value differs, number only",    cc (1, 7, 0),    cc (1, 7, 127),    false, false, true  },
        { "controller same number and value",         cc (1, 7, 64),   cc (1, 7, 64),     false, true,  true  },
        { "other controller number",                  cc (1, 7, 64),   cc (1, 8, 64),     false, false, false },

        // Any value.
        { "any program change",                       program (3, 1),  program (3, 99),   true,  false, true  },
        { "note-off against taught note-on",          off (1, 60),     on (1, 60, 100),   true,  false, true  },
        { "any pitch wheel",                          bend (1, 0),     bend (1, 16383),   true,  false, true  },
        { "note numbers differ with any value",       on (1, 60, 100), on (1, 62, 100),   true,  false, false },
        { "controller by number with any value",      cc (1, 7, 1),    cc (1, 7, 2),      true,  false, true  },

        // Raw comparison of the first two bytes.
        { "program change exact number",              program (1, 5),  program (1, 5),    false, true,  true  },
        { "program change other number",              program (1, 5),  program (1, 6),    false, true,  false },
        { "pitch wheel same low seven bits",          bend (1, 0x2005), bend (1, 0x1005), false, true,  true  },
        { "clock never matches, not even clock",      MidiMessage::midiClock(), MidiMessage::midiClock(), false, true, false },
        { "clock with any value",                     MidiMessage::midiClock(), MidiMessage::midiClock(), true,  true, false },
        { "system exclusive never matches",           MidiMessage::createSysExMessage (sysexBody, 3),
                                                      MidiMessage::createSysExMessage (sysexBody, 3), false, false, false },
    };

    TEST (IsMatchingMidiMessage, FollowsTheMatchingRules)
    {
        // EXPECT and not ASSERT, so one wrong row does not hide the rows after it.
        for (const auto& c : matchCases)
            EXPECT_EQ (isMatchingMidiMessage (c.first, c.second, c.anyValue, c.matchControllerValue), c.expected)
                << c.what;
    }
}
