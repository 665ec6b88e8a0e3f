/*
 * Checks the two layers a mirrored message passes through on its way over a stream. The codec puts
 * an eight-byte header before the message and, when receiving, collects pieces until next() can
 * hand out a whole one; a bad header leaves the decoder broken for good. The envelope carries
 * kind, sequence number and payload as one ValueTree, and reading gives nothing unless the bytes
 * are exactly one acceptable envelope.
 */
#include "redundancy/MirroringEnvelope.h"
#include "redundancy/MirroringFrameCodec.h"
#include "app/MirroringIDs.h"

#include <gtest/gtest.h>

namespace
{
    juce::MemoryBlock frameOf (const juce::MemoryBlock& message)
    {
        return MirroringFrameCodec().encode (message.getData(), message.getSize());
    }
}

TEST (MirroringFrameCodecTest, FrameHeaderIsMagicAndLittleEndianLength)
{
    const juce::MemoryBlock message ("abc", 3);
    const auto frame = frameOf (message);

    ASSERT_EQ (frame.getSize(), 11u);
    const auto* bytes = static_cast<const juce::uint8*> (frame.getData());
    // Four magic bytes, then the length 3 as a 32-bit number with its lowest byte first; with the
    // three bytes of text that makes 11.
    const juce::uint8 header[] = { 0x12, 0xBA, 0x0F, 0x00, 3, 0, 0, 0 };
    EXPECT_EQ (std::memcmp (bytes, header, sizeof (header)), 0);
}

TEST (MirroringFrameCodecTest, HandsOutOnlyCompleteFramesWhateverTheSplit)
{
    juce::MemoryBlock stream;
    // The texts are 5, 0 and 13 bytes long, so with their headers the frames take 13 + 8 + 21 = 42
    // bytes. The empty one must come out as a message of its own and not be mistaken for missing
    // data.
    for (auto* text : { "first", "", "third message" })
        stream.append (frameOf (juce::MemoryBlock (text, std::strlen (text))).getData(),
                       8 + std::strlen (text));

    // Pieces of 1 and 3 bytes cut through the headers, 8 is exactly one header, and the full size
    // delivers three frames in a single append.
    for (size_t chunk : { (size_t) 1, (size_t) 3, (size_t) 8, stream.getSize() })
    {
        MirroringFrameCodec decoder;
        juce::StringArray got;

        for (size_t offset = 0; offset < stream.getSize(); offset += chunk)
        {
            decoder.append (static_cast<const char*> (stream.getData()) + offset,
                            juce::jmin (chunk, stream.getSize() - offset));

            // One append can complete several frames, so next() is called until it has nothing
            // more to give.
            while (auto message = decoder.next())
                got.add (message->toString());
        }

        EXPECT_EQ (got, juce::StringArray ({ "first", "", "third message" })) << "chunk " << chunk;
        EXPECT_FALSE (decoder.isBroken());
    }
}

TEST (MirroringFrameCodecTest, WrongMagicOrOversizedLengthBreaksTheStream)
{
    struct Case { juce::uint8 header[8]; const char* why; };
    // Against the limit of 256 set below, the last length is 0x0101 = 257, one byte too many. The
    // header alone has to be enough to refuse it, as no message bytes follow.
    const Case cases[] = {
        { { 0x13, 0xBA, 0x0F, 0x00, 1, 0, 0, 0 }, "wrong magic" },
        { { 0x12, 0xBA, 0x0F, 0x00, 0xFF, 0xFF, 0xFF, 0xFF }, "length far above the maximum" },
        { { 0x12, 0xBA, 0x0F, 0x00, 0x01, 0x01, 0, 0 }, "length just above a small maximum" },
    };

    for (const auto& c : cases)
    {
        MirroringFrameCodec decoder (256);
        decoder.append (c.header, sizeof (c.header));
        EXPECT_FALSE (decoder.next().has_value()) << c.why;
        EXPECT_TRUE (decoder.isBroken()) << c.why;

        // Nothing after the damage is ever handed out, not even a good frame.
        const auto good = frameOf (juce::MemoryBlock ("x", 1));
        decoder.append (good.getData(), good.getSize());
        EXPECT_FALSE (decoder.next().has_value()) << c.why;
    }

    EXPECT_EQ (MirroringFrameCodec (4).encode ("12345", 5).getSize(), 0u) << "too large to send";
}

TEST (MirroringEnvelopeTest, RoundTripsKindSeqAndPayload)
{
    juce::ValueTree payload (MirroringIDs::transport);
    payload.setProperty ("tempo", 128.5, nullptr);

    // The number needs more than 32 bits: cut down to an int on the way, it would come back as 7.
    const juce::int64 seq = (juce::int64 (1) << 40) + 7;
    const auto bytes = MirroringEnvelope::write (MirroringIDs::transport, seq, payload);
    const auto message = MirroringEnvelope::read (bytes.getData(), bytes.getSize());

    ASSERT_TRUE (message.has_value());
    EXPECT_EQ (message->kind, MirroringIDs::transport);
    EXPECT_EQ (message->seq, seq);
    EXPECT_TRUE (message->payload.isEquivalentTo (payload));

    // The envelope is the framework's own tree form, readable by any peer with the same framework.
    const auto plain = juce::ValueTree::readFromData (bytes.getData(), bytes.getSize());
    EXPECT_EQ (plain.getType(), MirroringIDs::sessionSyncerData);
    EXPECT_EQ (plain.getPropertyName (0).toString(), "TypeId");
    EXPECT_EQ (plain.getPropertyName (1).toString(), "Seq");
    EXPECT_TRUE (plain["Seq"].isInt64());
}

TEST (MirroringEnvelopeTest, RefusesWhatABackupMustNotApply)
{
    // Builds envelopes by hand so that kind and payload can disagree; an invalid child is left
    // out, which gives an envelope without payload.
    auto envelopeWith = [] (const juce::String& typeId, const juce::ValueTree& child)
    {
        juce::ValueTree envelope (MirroringIDs::sessionSyncerData);
        envelope.setProperty ("TypeId", typeId, nullptr);
        envelope.setProperty ("Seq", (juce::int64) 1, nullptr);
        if (child.isValid())
            envelope.appendChild (child, nullptr);
        juce::MemoryOutputStream out;
        envelope.writeToStream (out);
        return out.getMemoryBlock();
    };

    struct Case { juce::MemoryBlock bytes; const char* why; };
    auto withTrailer = envelopeWith ("Transport", juce::ValueTree (MirroringIDs::transport));
    withTrailer.append ("x", 1);
    auto cut = envelopeWith ("Transport", juce::ValueTree (MirroringIDs::transport));
    cut.setSize (cut.getSize() - 2);
    juce::MemoryOutputStream other;
    juce::ValueTree (MirroringIDs::transport).writeToStream (other);

    // Kind and payload type have to agree, upper and lower case included, and the tree has to use
    // up the bytes to the last one.
    const Case cases[] = {
        { envelopeWith ("GraphChange", juce::ValueTree (MirroringIDs::graphChange)), "a kind the backup does not apply" },
        { envelopeWith ("transport", juce::ValueTree (MirroringIDs::transport)), "kind in other case" },
        { envelopeWith ("Transport", {}), "no payload" },
        { envelopeWith ("Transport", juce::ValueTree (MirroringIDs::routing)), "payload of another kind" },
        { withTrailer, "bytes after the tree" },
        { cut, "cut short" },
        { other.getMemoryBlock(), "not an envelope" },
        { juce::MemoryBlock(), "empty" },
    };

    for (const auto& c : cases)
        EXPECT_FALSE (MirroringEnvelope::read (c.bytes.getData(), c.bytes.getSize()).has_value()) << c.why;
}
