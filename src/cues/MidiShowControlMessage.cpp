#include "cues/MidiShowControlMessage.h"

bool MidiShowControlMessage::parse (const juce::MidiMessage& message)
{
    const auto* bytes = message.getRawData();
    const auto size = message.getRawDataSize();

    if (size <= 5 || bytes[0] != 0xf0 || bytes[1] != 0x7f || bytes[3] != 0x02)
        return false;

    deviceId = bytes[2];
    commandFormat = bytes[4];
    command = bytes[5];
    qNumber = {};
    qList = {};
    qPath = {};

    if (command != goCommand || size <= 7)
        return true;

    // Up to the closing F7; the parts are separated by 00 bytes.
    const auto* data = reinterpret_cast<const char*> (bytes + 6);
    const auto* end = reinterpret_cast<const char*> (bytes + size - 1);
    juce::String* parts[] = { &qNumber, &qList, &qPath };
    int part = 0;

    for (const auto* start = data; start <= end && part < 3;)
    {
        // The path is the whole rest, 00 bytes and all.
        const auto* stop = part == 2 ? end : std::find (start, end, '\0');
        *parts[part++] = juce::String::fromUTF8 (start, (int) (stop - start));
        start = stop + 1;
    }

    return true;
}
