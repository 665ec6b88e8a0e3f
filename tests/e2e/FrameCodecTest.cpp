/*
 * Checks the framing of messages on the byte stream: encode puts an 8-byte header before the UTF-8
 * text, and a decoder takes bytes in pieces of whatever size and hands out whole payloads. The
 * helpers build raw bytes, join them into one stream and feed it piece by piece, draining the
 * decoder after each piece. The tests then compare the payloads and the count of skipped bytes,
 * which has to equal the junk put in.
 */
#include "e2e/FrameCodec.h"

#include <gtest/gtest.h>

using vadozurev::e2e::FrameCodec;

namespace
{
    juce::MemoryBlock frameCodecBytes (std::initializer_list<int> values)
    {
        juce::MemoryBlock block;

        for (auto value : values)
            block.append (&value, 1);    // little-endian: the low byte

        return block;
    }

    juce::MemoryBlock concatenate (std::initializer_list<juce::MemoryBlock> parts)
    {
        juce::MemoryBlock block;

        for (auto& part : parts)
            block.append (part.getData(), part.getSize());

        return block;
    }

    juce::StringArray decodeAll (FrameCodec& decoder)
    {
        juce::StringArray payloads;

        // One piece can complete several frames, so this drains the decoder. An empty payload is
        // still a value and does not end the loop; only an empty optional does.
        while (auto payload = decoder.next())
            payloads.add (*payload);

        return payloads;
    }

    /** Feeds the stream in pieces of the given size and collects every payload. */
    juce::StringArray decodeInPieces (const juce::MemoryBlock& stream, size_t pieceSize, FrameCodec& decoder)
    {
        juce::StringArray payloads;
        auto data = static_cast<const char*> (stream.getData());

        for (size_t offset = 0; offset < stream.getSize(); offset += pieceSize)
        {
            // The last piece may be shorter: 10 bytes in pieces of 7 arrive as 7 and 3.
            decoder.append (data + offset, std::min (pieceSize, stream.getSize() - offset));
            payloads.addArray (decodeAll (decoder));
        }

        return payloads;
    }
}

TEST (E2eFrameCodec, HeaderIsLittleEndianMagicAndLengthFollowedByUtf8)
{
    auto payload = juce::String (juce::CharPointer_UTF8 ("{\"a\":\"\xc3\xa9\"}"));
    auto frame = FrameCodec::encode (payload);
    auto* raw = static_cast<const juce::uint8*> (frame.getData());

    // The payload has 9 characters but 10 bytes, as the accented letter takes two in UTF-8; the
    // length field counts bytes.
    ASSERT_EQ (frame.getSize(), 8u + 10u);
    EXPECT_EQ (raw[0], 0x90);
    EXPECT_EQ (raw[1], 0x19);
    EXPECT_EQ (raw[2], 0x06);
    EXPECT_EQ (raw[3], 0x30);
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (raw + 4), 10u);   // frameCodecBytes, not characters
    EXPECT_EQ (juce::String::fromUTF8 ((const char*) raw + 8, 10), payload);
}

TEST (E2eFrameCodec, FramesSurviveAnySplitOfTheStream)
{
    // The empty payload makes a frame that is nothing but a header, and the long one spans many
    // pieces even at 4096 bytes each.
    auto stream = concatenate ({ FrameCodec::encode ("{\"n\":1}"), FrameCodec::encode (""),
                                 FrameCodec::encode (juce::String::repeatedString ("x", 100000)),
                                 FrameCodec::encode ("{\"n\":3}") });

    // Sizes 1, 3 and 7 cut through the 8-byte headers; the last size delivers all four frames at
    // once.
    for (size_t pieceSize : { (size_t) 1, (size_t) 3, (size_t) 7, (size_t) 4096, stream.getSize() })
    {
        FrameCodec decoder;
        auto payloads = decodeInPieces (stream, pieceSize, decoder);

        ASSERT_EQ (payloads.size(), 4) << "pieces of " << pieceSize;
        EXPECT_EQ (payloads[0], "{\"n\":1}");
        EXPECT_EQ (payloads[1], "");
        EXPECT_EQ (payloads[2].length(), 100000);
        EXPECT_EQ (payloads[3], "{\"n\":3}");
        EXPECT_EQ (decoder.getNumBytesSkipped(), 0u);
    }
}

TEST (E2eFrameCodec, DamagedBytesAreSkippedAndTheNextFrameStillArrives)
{
    auto good = FrameCodec::encode ("{\"ok\":true}");
    auto wrongMagic = concatenate ({ frameCodecBytes ({ 0x91, 0x19, 0x06, 0x30, 2, 0, 0, 0 }), frameCodecBytes ({ '{', '}' }) });
    // The length bytes read as 0x7fffffff. A decoder that believed them would wait for some 2 GB
    // and never reach the good frames.
    auto absurdLength = frameCodecBytes ({ 0x90, 0x19, 0x06, 0x30, 0xff, 0xff, 0xff, 0x7f });
    // The length reads as 0x04000001, which is 67108865, one byte more than 64 MiB.
    auto justAboveCap = concatenate ({ frameCodecBytes ({ 0x90, 0x19, 0x06, 0x30 }), frameCodecBytes ({ 1, 0, 0, 4 }) });
    // The good frame's first byte comes where the fourth magic byte should be, so the decoder must
    // drop these three without losing the start of that frame.
    auto partialMagic = frameCodecBytes ({ 0x90, 0x19, 0x06 });

    struct Case { const char* name; juce::MemoryBlock junk; };

    const Case cases[] = {
        { "text garbage", juce::MemoryBlock ("hello, world", 12) },
        { "wrong magic", wrongMagic },
        { "absurd length", absurdLength },
        { "length just above the cap", justAboveCap },
        { "a partial magic number", partialMagic },
        { "a single byte", frameCodecBytes ({ 0x30 }) },
    };

    for (auto& c : cases)
    {
        for (size_t pieceSize : { (size_t) 1, (size_t) 5, (size_t) 1024 })
        {
            FrameCodec decoder;
            // Two good frames follow the junk, to show that the decoder is still in step after the
            // first one it recovers.
            auto payloads = decodeInPieces (concatenate ({ c.junk, good, good }), pieceSize, decoder);

            EXPECT_EQ (payloads, juce::StringArray ({ "{\"ok\":true}", "{\"ok\":true}" })) << c.name << ", pieces of " << pieceSize;
            // Exact, so that no byte of a good frame is counted as junk: 12 for the text garbage,
            // 3 for the partial magic.
            EXPECT_EQ (decoder.getNumBytesSkipped(), c.junk.getSize()) << c.name;
        }
    }
}

TEST (E2eFrameCodec, AnIncompleteFrameWaitsForItsRest)
{
    auto frame = FrameCodec::encode ("{\"waiting\":1}");
    FrameCodec decoder;

    // All but the closing brace, so the header and its length are already known.
    decoder.append (frame.getData(), frame.getSize() - 1);
    EXPECT_FALSE (decoder.next().has_value());

    decoder.append (static_cast<const char*> (frame.getData()) + frame.getSize() - 1, 1);
    EXPECT_EQ (decoder.next(), std::optional<juce::String> ("{\"waiting\":1}"));
    EXPECT_FALSE (decoder.next().has_value());
}
