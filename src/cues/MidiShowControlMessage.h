#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>

/**
    The fields of one MIDI Show Control message (F0 7F, device id, 02, command format, command, data,
    F7). For a GO (command 1) the data is the cue number, then optionally the list and the path, each
    ended by a 00 byte.
*/
struct MidiShowControlMessage
{
    static constexpr int goCommand = 1;
    static constexpr int allDevices = 0x7f;

    /** False for anything that is not a MIDI Show Control message; the fields are then untouched. */
    bool parse (const juce::MidiMessage&);

    /** Whether a receiver with this device id (127: every id) obeys the message. */
    bool isGoFor (int ownDeviceId) const noexcept
    {
        return command == goCommand && (ownDeviceId == deviceId || ownDeviceId == allDevices);
    }

    int deviceId = 0, commandFormat = 0, command = 0;
    juce::String qNumber, qList, qPath;
};
