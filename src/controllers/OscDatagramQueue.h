#pragma once

#include <juce_core/juce_core.h>

#include <deque>
#include <map>
#include <vector>

/**
    The datagrams read from one OSC socket that wait for the framework's receiver to parse them, in a
    line for each sender (address and port).

    The socket is read as fast as datagrams come, so that they wait here and not in the system's buffer,
    where a flood would stand in front of everyone else's datagrams, first in, first out. The receiver
    then gets them fairly: next comes the sender whose datagrams have taken the fewest bytes so far,
    and one that begins to send starts level with the others. So a quiet sender's GO goes through at
    once while others flood the socket faster than the receiver parses.

    Beyond maxWaitingBytes, the sender with the most bytes waiting loses its latest datagrams; a sender
    with no more than its fair part waiting loses nothing.

    The reading thread adds, the passing thread takes; both lock.
*/
class OscDatagramQueue
{
public:
    static constexpr size_t maxWaitingBytes = 4 * 1024 * 1024;

    struct Datagram
    {
        juce::String sender;
        std::vector<char> data;
    };

    /** Returns the sender whose datagram was dropped to make room, empty when none was. */
    juce::String add (const juce::String& sender, const char* data, int size);

    /** The next datagram, fairly among the senders; false when none waits. */
    bool takeNext (Datagram&);

    void clear();

private:
    struct Line
    {
        std::deque<std::vector<char>> datagrams;
        size_t bytes = 0;
        double passedBytes = 0.0;      // counted from where the others stood when it began to wait
    };

    juce::CriticalSection lock;
    std::map<juce::String, Line> lines;
    size_t waitingBytes = 0;
    double virtualBytes = 0.0;
};
