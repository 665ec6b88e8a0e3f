#include "controllers/OscDatagramQueue.h"

namespace
{
    // Beyond this many senders, those with nothing waiting are forgotten.
    constexpr size_t maxIdleLines = 256;

    // What a datagram costs besides its bytes: many tiny ones cost their sender too.
    constexpr size_t bytesEach = 64;
}

juce::String OscDatagramQueue::add (const juce::String& sender, const char* data, int size)
{
    const juce::ScopedLock sl (lock);
    auto& line = lines[sender];

    // A sender that begins to send starts level with the others: a quiet one saves no credit.
    if (line.datagrams.empty())
        line.passedBytes = juce::jmax (line.passedBytes, virtualBytes);

    line.datagrams.emplace_back (data, data + size);
    line.bytes += (size_t) size + bytesEach;
    waitingBytes += (size_t) size + bytesEach;

    juce::String dropped;

    while (waitingBytes > maxWaitingBytes)
    {
        auto fullest = lines.begin();

        for (auto i = lines.begin(); i != lines.end(); ++i)
            if (i->second.bytes > fullest->second.bytes)
                fullest = i;

        auto& victim = fullest->second;
        const auto bytes = victim.datagrams.back().size() + bytesEach;
        victim.datagrams.pop_back();
        victim.bytes -= bytes;
        waitingBytes -= bytes;
        dropped = fullest->first;
    }

    return dropped;
}

bool OscDatagramQueue::takeNext (Datagram& next)
{
    const juce::ScopedLock sl (lock);
    auto chosen = lines.end();

    for (auto i = lines.begin(); i != lines.end(); ++i)
        if (! i->second.datagrams.empty() && (chosen == lines.end() || i->second.passedBytes < chosen->second.passedBytes))
            chosen = i;

    if (chosen == lines.end())
        return false;

    auto& line = chosen->second;
    virtualBytes = juce::jmax (virtualBytes, line.passedBytes);
    next.sender = chosen->first;
    next.data = std::move (line.datagrams.front());
    line.datagrams.pop_front();

    const auto bytes = next.data.size() + bytesEach;
    line.bytes -= bytes;
    line.passedBytes += (double) bytes;
    waitingBytes -= bytes;

    // A flood from ever new ports would otherwise keep a line for each.
    if (line.datagrams.empty() && lines.size() > maxIdleLines)
        lines.erase (chosen);

    return true;
}

void OscDatagramQueue::clear()
{
    const juce::ScopedLock sl (lock);
    lines.clear();
    waitingBytes = 0;
}
