/*
 * Packs a text into a length-prefixed frame and cuts a received byte stream back into payloads.
 * Bytes enter through append in pieces of any size, and next is then called until it returns
 * nothing. readPosition marks how far the buffer has been used up; append drops the bytes before
 * it.
 */
#include "e2e/FrameCodec.h"

#include <algorithm>

namespace vadozurev::e2e
{

juce::MemoryBlock FrameCodec::encode (const juce::String& payload)
{
    auto utf8 = payload.toRawUTF8();
    // The length counts UTF-8 bytes, not characters: "é" counts as 2.
    auto size = (juce::uint32) payload.getNumBytesAsUTF8();
    jassert (size <= maxPayloadSize);

    juce::MemoryOutputStream out (headerSize + size);
    out.writeInt ((int) magic);
    out.writeInt ((int) size);
    out.write (utf8, size);
    return out.getMemoryBlock();
}

void FrameCodec::append (const void* data, size_t numBytes)
{
    compact();
    auto bytes = static_cast<const juce::uint8*> (data);
    buffer.insert (buffer.end(), bytes, bytes + numBytes);
}

std::optional<std::string> FrameCodec::next()
{
    while (available() >= headerSize)
    {
        auto length = readUint32 (4);

        if (readUint32 (0) != magic || length > maxPayloadSize)
        {
            skipToNextMagic();
            continue;
        }

        // The position stays put, so the header is read again after the next append. A length of
        // 10 needs 18 bytes here.
        if (available() < headerSize + length)
            return std::nullopt;

        auto start = reinterpret_cast<const char*> (buffer.data() + readPosition + headerSize);
        readPosition += headerSize + length;
        return std::string (start, length);
    }

    return std::nullopt;
}

juce::uint32 FrameCodec::readUint32 (size_t offset) const noexcept
{
    return juce::ByteOrder::littleEndianInt (buffer.data() + readPosition + offset);
}

void FrameCodec::skipToNextMagic()
{
    const juce::uint8 pattern[] = { 0x90, 0x19, 0x06, 0x30 };
    // Starting one byte further on guarantees progress. With 8 bytes and no match, 5 are skipped
    // and 3 kept.
    auto from = buffer.begin() + (std::ptrdiff_t) readPosition + 1;
    auto found = std::search (from, buffer.end(), std::begin (pattern), std::end (pattern));

    // Without a match, the last bytes may still be the start of a magic number that is on its way.
    auto keepFrom = found != buffer.end() ? found
                                          : buffer.end() - std::min<std::ptrdiff_t> (3, buffer.end() - from);
    auto newPosition = (size_t) (keepFrom - buffer.begin());
    numBytesSkipped += newPosition - readPosition;
    readPosition = newPosition;
}

void FrameCodec::compact()
{
    buffer.erase (buffer.begin(), buffer.begin() + (std::ptrdiff_t) readPosition);
    readPosition = 0;
}

} // namespace vadozurev::e2e
