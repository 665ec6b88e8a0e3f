/*
 * Gathers written bytes in a fixed buffer and mixes them into a running digest whenever it fills,
 * so the split into writes does not affect the result.
 */
#include "app/HashingOutputStream.h"

#include <algorithm>
#include <cstring>

bool HashingOutputStream::write (const void* data, size_t numBytes)
{
    auto* bytes = static_cast<const char*> (data);
    size += numBytes;

    while (numBytes > 0)
    {
        // With 4090 bytes pending, a write of 10 copies 6, mixes the full buffer, then stores the
        // other 4.
        const auto n = std::min (numBytes, sizeof (pending) - numPending);
        std::memcpy (pending + numPending, bytes, n);
        numPending += n;
        bytes += n;
        numBytes -= n;

        if (numPending == sizeof (pending))
            mixPending();
    }

    return true;
}

juce::uint64 HashingOutputStream::getDigest()
{
    // The tail is padded with zeros; the size, compared beside the digest, tells the lengths apart.
    std::memset (pending + numPending, 0, sizeof (pending) - numPending);
    // Rounds up to whole words: 13 pending bytes become 16, three of them zeros.
    numPending = (numPending + 7) & ~(size_t) 7;
    mixPending();
    return digest ^ (digest >> 29);
}

void HashingOutputStream::mixPending() noexcept
{
    for (size_t i = 0; i < numPending; i += 8)
    {
        juce::uint64 word;
        std::memcpy (&word, pending + i, 8);
        digest = (digest ^ (word * 0x9e3779b97f4a7c15ull)) * 0x100000001b3ull;
        digest ^= digest >> 31;
    }

    numPending = 0;
}
