/*
 * Computes SHA-256 and builds HMAC tags on top of it. The constructor turns the secret into two
 * 64-byte pads once; sign then hashes inner pad plus data, and hashes that digest again behind the
 * outer pad. verify recomputes the tag the same way and compares. Nothing changes after
 * construction, so the signing calls share only constant data.
 */
#include "redundancy/MessageAuthenticator.h"

#include <vector>

namespace
{
    constexpr juce::uint32 roundConstants[64] = {
        0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
        0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
        0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
        0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
        0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
        0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
        0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
        0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2
    };

    juce::uint32 rotr (juce::uint32 x, int n) noexcept    { return (x >> n) | (x << (32 - n)); }

    // Folds one block into the running state h. Exactly 64 bytes must be readable at block; the
    // padding in sha256 guarantees that for its calls.
    void compress (juce::uint32 (&h)[8], const juce::uint8* block) noexcept
    {
        juce::uint32 w[64];

        for (int i = 0; i < 16; ++i)
            w[i] = juce::ByteOrder::bigEndianInt (block + 4 * i);

        // Stretches the block's 16 words to 64, each from four earlier ones, so the loop has to
        // run upwards. The sums rely on unsigned 32-bit wraparound.
        for (int i = 16; i < 64; ++i)
        {
            const auto s0 = rotr (w[i - 15], 7) ^ rotr (w[i - 15], 18) ^ (w[i - 15] >> 3);
            const auto s1 = rotr (w[i - 2], 17) ^ rotr (w[i - 2], 19) ^ (w[i - 2] >> 10);
            w[i] = w[i - 16] + s0 + w[i - 7] + s1;
        }

        auto a = h[0], b = h[1], c = h[2], d = h[3], e = h[4], f = h[5], g = h[6], k = h[7];

        for (int i = 0; i < 64; ++i)
        {
            const auto t1 = k + (rotr (e, 6) ^ rotr (e, 11) ^ rotr (e, 25)) + ((e & f) ^ (~e & g)) + roundConstants[i] + w[i];
            const auto t2 = (rotr (a, 2) ^ rotr (a, 13) ^ rotr (a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
            k = g; g = f; f = e; e = d + t1; d = c; c = b; b = a; a = t1 + t2;
        }

        // Adding the old state instead of replacing it keeps the block step from being run
        // backwards, and chains each block to those before it.
        h[0] += a; h[1] += b; h[2] += c; h[3] += d; h[4] += e; h[5] += f; h[6] += g; h[7] += k;
    }
}

// Hashes prefix and data as if they were one contiguous message, which lets sign put a pad in
// front without the caller joining buffers. Both are copied, so memory use grows with the message.
MessageAuthenticator::Tag MessageAuthenticator::sha256 (const void* prefix, size_t prefixSize,
                                                        const void* data, size_t numBytes)
{
    juce::uint32 h[8] = { 0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19 };

    std::vector<juce::uint8> message;
    // Padding adds at most 72 bytes: the 0x80 marker, up to 63 zeros and the 8-byte length.
    message.reserve (prefixSize + numBytes + 72);
    message.insert (message.end(), static_cast<const juce::uint8*> (prefix), static_cast<const juce::uint8*> (prefix) + prefixSize);
    message.insert (message.end(), static_cast<const juce::uint8*> (data), static_cast<const juce::uint8*> (data) + numBytes);

    // Taken before the marker is pushed, because the length field must count the message alone.
    const auto bitLength = (juce::uint64) message.size() * 8;
    message.push_back (0x80);

    // Leaves room for the length at the end of a block. With 3 bytes, the marker makes 4 and 52
    // zeros follow, giving one block; with 56 bytes, the marker makes 57 and 63 zeros follow,
    // giving two.
    while (message.size() % 64 != 56)
        message.push_back (0);

    for (int i = 7; i >= 0; --i)
        message.push_back ((juce::uint8) (bitLength >> (8 * i)));

    for (size_t offset = 0; offset < message.size(); offset += 64)
        compress (h, message.data() + offset);

    Tag digest;

    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 4; ++j)
            digest[(size_t) (4 * i + j)] = (juce::uint8) (h[i] >> (24 - 8 * j));

    return digest;
}

MessageAuthenticator::Tag MessageAuthenticator::sha256 (const void* data, size_t numBytes)
{
    return sha256 (nullptr, 0, data, numBytes);
}

// The size is the UTF-8 byte count without the terminating zero, so an empty string gives size 0
// and a disabled authenticator.
MessageAuthenticator::MessageAuthenticator (const juce::String& secret)
    : MessageAuthenticator (secret.toRawUTF8(), secret.getNumBytesAsUTF8())
{
}

MessageAuthenticator::MessageAuthenticator (const void* secret, size_t size)
    : enabled (size > 0)
{
    std::array<juce::uint8, 64> key {};

    // HMAC keys fill one hash block. A longer secret is replaced by its 32-byte digest, a shorter
    // one is followed by zeros, and one of exactly 64 bytes is used as it is.
    if (size > key.size())
    {
        const auto hashed = sha256 (secret, size);
        std::copy (hashed.begin(), hashed.end(), key.begin());
    }
    else if (size > 0)
    {
        std::memcpy (key.data(), secret, size);
    }

    for (size_t i = 0; i < key.size(); ++i)
    {
        innerPad[i] = key[i] ^ 0x36;
        outerPad[i] = key[i] ^ 0x5c;
    }
}

// Does not look at enabled: a caller that must not sign without a secret has to ask isEnabled
// first.
MessageAuthenticator::Tag MessageAuthenticator::sign (const void* data, size_t numBytes) const
{
    const auto inner = sha256 (innerPad.data(), innerPad.size(), data, numBytes);
    return sha256 (outerPad.data(), outerPad.size(), inner.data(), inner.size());
}

// When enabled, tag must point to tagSize readable bytes; when not, it is never read.
bool MessageAuthenticator::verify (const void* data, size_t numBytes, const juce::uint8* tag) const
{
    if (! enabled)
        return true;

    const auto expected = sign (data, numBytes);
    juce::uint8 difference = 0;

    // Gathers the differing bits of all bytes without leaving early, so the time taken does not
    // tell how many leading bytes matched.
    for (size_t i = 0; i < tagSize; ++i)
        difference |= (juce::uint8) (expected[i] ^ tag[i]);

    return difference == 0;
}
