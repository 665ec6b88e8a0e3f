/*
 * Frames outgoing messages and cuts a received byte stream back into messages. append collects
 * bytes in whatever pieces they arrive, and next takes one frame per call from readPosition, so
 * callers repeat it until it returns nothing. Once broken is set, both do nothing for the rest of
 * the object's life.
 */
#include "redundancy/MirroringFrameCodec.h"

MirroringFrameCodec::MirroringFrameCodec (juce::uint32 maxSize)
    : maxMessageSize (maxSize)
{
}

juce::MemoryBlock MirroringFrameCodec::encode (const void* message, size_t numBytes) const
{
    if (numBytes > maxMessageSize)
        return {};

    juce::MemoryOutputStream out (headerSize + numBytes);
    out.writeInt ((int) magic);
    out.writeInt ((int) numBytes);
    out.write (message, numBytes);
    return out.getMemoryBlock();
}

void MirroringFrameCodec::append (const void* data, size_t numBytes)
{
    if (broken)
        return;

    const auto* bytes = static_cast<const juce::uint8*> (data);
    buffer.insert (buffer.end(), bytes, bytes + numBytes);
}

// Reads relative to the current frame; the caller must have checked that the bytes are there.
juce::uint32 MirroringFrameCodec::readUint32 (size_t offset) const noexcept
{
    return juce::ByteOrder::littleEndianInt (buffer.data() + readPosition + offset);
}

std::optional<juce::MemoryBlock> MirroringFrameCodec::next()
{
    if (broken || available() < headerSize)
        return std::nullopt;

    const auto length = readUint32 (4);

    // Judged from the header alone, so an excessive length is refused at once instead of being
    // waited for.
    if (readUint32 (0) != magic || length > maxMessageSize)
    {
        broken = true;
        buffer.clear();
        readPosition = 0;
        return std::nullopt;
    }

    if (available() < headerSize + length)
        return std::nullopt;

    // A length of 0 gives an empty block, which is still a message and not the end.
    juce::MemoryBlock message (buffer.data() + readPosition + headerSize, length);
    readPosition += headerSize + length;

    // Drop consumed bytes once they outweigh what is left, so the buffer stays small on a long stream.
    if (readPosition > available())
    {
        buffer.erase (buffer.begin(), buffer.begin() + (std::ptrdiff_t) readPosition);
        readPosition = 0;
    }

    return message;
}
