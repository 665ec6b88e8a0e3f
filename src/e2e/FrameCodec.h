#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <string>
#include <vector>

namespace vadozurev::e2e
{

/** Turns JSON texts into the frames of the test connection and a byte stream back into texts.

    A frame is the magic number, the payload length (both 32-bit little-endian) and the UTF-8 payload.
    The decoder never gives up on a stream: bytes that cannot start a frame (a wrong magic, or a length
    above maxPayloadSize) are skipped up to the next magic number, so one damaged frame costs only
    itself and the connection stays usable.

    @code
    FrameCodec decoder;
    decoder.append (bytes, numBytes);

    while (auto payload = decoder.next())
        handle (*payload);
    @endcode
*/
class FrameCodec
{
public:
    static constexpr juce::uint32 magic = 0x30061990;
    static constexpr juce::uint32 headerSize = 8;

    /** A cap on the length field, so that a damaged header cannot make the reader wait for gigabytes. */
    static constexpr juce::uint32 maxPayloadSize = 64 * 1024 * 1024;

    /** The frame for a payload; the payload must not exceed maxPayloadSize. */
    static juce::MemoryBlock encode (const juce::String& payload);

    /** Adds received bytes to the decoder's buffer. */
    void append (const void* data, size_t numBytes);

    /** The next complete payload, or nothing until more bytes arrive. */
    std::optional<std::string> next();

    /** How many received bytes were skipped as not belonging to any frame. */
    size_t getNumBytesSkipped() const noexcept      { return numBytesSkipped; }

private:
    size_t available() const noexcept               { return buffer.size() - readPosition; }
    juce::uint32 readUint32 (size_t offset) const noexcept;
    void skipToNextMagic();
    void compact();

    std::vector<juce::uint8> buffer;
    size_t readPosition = 0;
    size_t numBytesSkipped = 0;
};

} // namespace vadozurev::e2e
