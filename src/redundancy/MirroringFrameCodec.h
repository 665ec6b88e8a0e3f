#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

/**
    The frames of the mirroring link: the magic number 0x000FBA12 and the message length (both unsigned
    32-bit little-endian), then the message.

    The link is one TCP stream from one known peer, so unlike a test connection it does not try to
    resynchronise: a wrong magic number or a length above the maximum frame size marks the stream as
    broken, and the link closes the connection. Only complete frames are ever handed out, and nothing
    is reserved for a length before its bytes have arrived.

    @code
    MirroringFrameCodec decoder;
    decoder.append (bytes, numBytes);

    while (auto message = decoder.next())
        handle (*message);

    if (decoder.isBroken())
        disconnect();
    @endcode
*/
class MirroringFrameCodec
{
public:
    static constexpr juce::uint32 magic = 0x000FBA12;
    static constexpr size_t headerSize = 8;

    /** Far above any project, far below what a damaged header could announce. */
    static constexpr juce::uint32 defaultMaxMessageSize = 128 * 1024 * 1024;

    explicit MirroringFrameCodec (juce::uint32 maxMessageSize = defaultMaxMessageSize);

    /** The frame for one message; an empty block when the message is above the maximum. */
    juce::MemoryBlock encode (const void* message, size_t numBytes) const;

    /** Adds received bytes. Ignored once the stream is broken. */
    void append (const void* data, size_t numBytes);

    /** The next complete message, or nothing until more bytes arrive (or once broken). */
    std::optional<juce::MemoryBlock> next();

    bool isBroken() const noexcept                  { return broken; }
    juce::uint32 getMaxMessageSize() const noexcept { return maxMessageSize; }

private:
    size_t available() const noexcept               { return buffer.size() - readPosition; }
    juce::uint32 readUint32 (size_t offset) const noexcept;

    juce::uint32 maxMessageSize;
    std::vector<juce::uint8> buffer;
    size_t readPosition = 0;
    bool broken = false;
};
