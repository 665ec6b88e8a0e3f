/*
 * Checks how discovery datagrams are built and read back: the exact text of an identity, the round
 * trip of identity and control messages, which inputs are ignored, where the text ends, how a host
 * name is shortened and what a shared secret changes. The tests build a message from one sample
 * sender, or write its text by hand, and hand the bytes to the parser together with the receiver's
 * own id and protocol. The kind that comes back is checked first, since the other fields are only
 * meaningful for some kinds.
 */
#include "redundancy/DiscoveryDatagram.h"

#include <gtest/gtest.h>

namespace
{
    const juce::IPAddress source ("127.0.0.1");
    const juce::String ownId ("OWNID");

    // Passes the length in bytes without a terminating zero, as a datagram would arrive. The
    // receiver's protocol can be chosen because the outcome depends on both sides' numbers.
    DiscoveryDatagram::Received parseText (const juce::String& text, int ownProtocol = 1)
    {
        return DiscoveryDatagram::parse (text.toRawUTF8(), text.getNumBytesAsUTF8(), ownId, ownProtocol, source, 40000);
    }

    // The name holds an ampersand and angle brackets so that building must escape them and parsing
    // must restore them. Port and protocol are not set here, so the values in the expected
    // identity text come from the class itself.
    DiscoveryDatagram::Sender peer()
    {
        DiscoveryDatagram::Sender self;
        self.id = "PEER1";
        self.name = "stage & <left>";
        self.status = "Idle Backup";
        self.statusCode = 2;
        return self;
    }

    juce::String asText (const juce::MemoryBlock& block)
    {
        return block.toString();
    }
}

TEST (DiscoveryDatagramTest, IdentityIsOneLineElementWithAttributesInOrderAndNoTerminatingZero)
{
    const auto block = DiscoveryDatagram::buildIdentity (peer());
    const auto text = asText (block);

    EXPECT_EQ (text, "<VelmoraRedundancy id=\"PEER1\" name=\"stage &amp; &lt;left&gt;\" port=\"54152\" protocol=\"1\""
                     " messageType=\"idMessage\" status=\"Idle Backup\" statusCode=\"2\"/>");
    // A terminating zero would be sent as part of the datagram, and a comparison of strings alone
    // could hide it, so the last raw byte is looked at.
    EXPECT_NE (static_cast<const char*> (block.getData())[block.getSize() - 1], '\0');
    EXPECT_EQ (asText (DiscoveryDatagram::buildHello()), "TarnwickHello");
    EXPECT_EQ (DiscoveryDatagram::buildHello().getSize(), 13u);
}

TEST (DiscoveryDatagramTest, IdentityAndControlRoundTripToTheSendersRecord)
{
    const auto identity = DiscoveryDatagram::buildIdentity (peer());
    // The port given here, 40001, differs from the 54152 written in the element. The check on the
    // sender's port below therefore shows that the port the datagram came from wins over the
    // attribute.
    const auto received = DiscoveryDatagram::parse (identity.getData(), identity.getSize(), ownId, 1, source, 40001);

    ASSERT_EQ (received.kind, DiscoveryDatagram::identity);
    EXPECT_EQ (received.sender.id, "PEER1");
    EXPECT_EQ (received.sender.name, "stage & <left>");
    EXPECT_EQ (received.sender.status, "Idle Backup");
    EXPECT_EQ (received.sender.statusCode, 2);
    EXPECT_EQ (received.sender.protocol, 1);
    EXPECT_EQ (received.sender.address, source);
    EXPECT_EQ (received.sender.port, 40001);

    const auto control = DiscoveryDatagram::buildControl (peer(), "RequestBackup");
    const auto word = DiscoveryDatagram::parse (control.getData(), control.getSize(), ownId, 1, source, 40001);
    ASSERT_EQ (word.kind, DiscoveryDatagram::control);
    EXPECT_EQ (word.controlWord, "RequestBackup");
    EXPECT_EQ (word.sender.id, "PEER1");
}

TEST (DiscoveryDatagramTest, ReadsOrIgnoresEachKindOfDatagram)
{
    struct Case { const char* text; DiscoveryDatagram::Kind expected; const char* why; };
    // Where a row leaves protocol out, the element is still accepted, just as with protocol 0. The
    // receiver's own number is 1 here, so "2" is refused, while "1x" is read by its leading digits
    // as 1 and matches.
    const Case cases[] = {
        { "TarnwickHello", DiscoveryDatagram::hello, "the greeting" },
        { "TarnwickHello ", DiscoveryDatagram::ignored, "greeting with a space is neither greeting nor XML" },
        { "tarnwickhello", DiscoveryDatagram::ignored, "the greeting is case-sensitive" },
        { "<a id=\"x\"/>", DiscoveryDatagram::ignored, "10 bytes, well-formed" },
        { "<velmoraredundancy id=\"P\" messageType=\"idMessage\"/>", DiscoveryDatagram::identity, "tag in other case" },
        { "<Other id=\"P\" messageType=\"idMessage\"/>", DiscoveryDatagram::ignored, "other tag" },
        { "<VelmoraRedundancy id=\"P\" protocol=\"2\" messageType=\"idMessage\"/>", DiscoveryDatagram::ignored, "protocol 2" },
        { "<VelmoraRedundancy id=\"P\" protocol=\"0\" messageType=\"idMessage\"/>", DiscoveryDatagram::identity, "protocol 0" },
        { "<VelmoraRedundancy id=\"P\" protocol=\"1x\" messageType=\"idMessage\"/>", DiscoveryDatagram::identity, "leading digits" },
        { "<VelmoraRedundancy id=\"   \" messageType=\"idMessage\"/>", DiscoveryDatagram::ignored, "blank id" },
        { "<VelmoraRedundancy messageType=\"idMessage\"/>", DiscoveryDatagram::ignored, "no id" },
        { "<VelmoraRedundancy id=\"OWNID\" messageType=\"idMessage\"/>", DiscoveryDatagram::ignored, "own echo" },
        { "<VelmoraRedundancy id=\"P\" messageType=\"other\"/>", DiscoveryDatagram::ignored, "unknown type" },
        { "<VelmoraRedundancy id=\"P\" messageType=\"idMessage\"", DiscoveryDatagram::ignored, "truncated XML" },
        { "not xml at all, just text", DiscoveryDatagram::ignored, "no element" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (parseText (c.text).kind, c.expected) << c.why;

    // The same text is ignored in the table above, where the receiver's own protocol is 1, so only
    // the receiver's number makes the difference.
    EXPECT_EQ (parseText ("<VelmoraRedundancy id=\"P\" protocol=\"2\" messageType=\"idMessage\"/>", 0).kind,
               DiscoveryDatagram::identity) << "own protocol 0 accepts every number";
}

TEST (DiscoveryDatagramTest, TextEndsAtFirstZeroAndLongDatagramsAreCut)
{
    const char withZero[] = "TarnwickHello\0garbage";
    // sizeof covers the whole array: 13 letters, the zero inside, 7 letters of garbage and the
    // final zero, 22 bytes in all. The greeting is recognised only if reading stops at the first
    // zero.
    EXPECT_EQ (DiscoveryDatagram::parse (withZero, sizeof (withZero), ownId, 1, source, 1).kind, DiscoveryDatagram::hello);

    // With the zero in front the text is empty, so the greeting behind it must not be found.
    const char leadingZero[] = "\0TarnwickHello";
    EXPECT_EQ (DiscoveryDatagram::parse (leadingZero, sizeof (leadingZero), ownId, 1, source, 1).kind,
               DiscoveryDatagram::ignored);

    // A valid element whose closing lies beyond the cut is no longer an element.
    juce::String longMessage ("<VelmoraRedundancy id=\"P\" messageType=\"idMessage\" message=\"");
    // The element is complete and would be an identity at a shorter length. Its 3000 filler
    // letters push the closing quote and bracket past the limit, which leaves XML that cannot be
    // parsed.
    longMessage << juce::String::repeatedString ("x", 3000) << "\"/>";
    EXPECT_EQ (parseText (longMessage).kind, DiscoveryDatagram::ignored);
}

TEST (DiscoveryDatagramTest, ComputerNameIsTheHostNameCutBeforeItsLastLocal)
{
    struct Case { const char* hostName; const char* name; };
    // The cut is made at the last ".local" in any letter case, and everything after it goes too:
    // "box.local.lan" becomes "box" and "a.localnet" becomes "a". With two of them,
    // "box.local.local" loses only the second, and a name without any is kept whole.
    const Case cases[] = {
        { "stage-left.local", "stage-left" },
        { "Stage.LOCAL", "Stage" },
        { "stage", "stage" },
        { "studio.localdomain", "studio" },
        { "studio.LocalDomain", "studio" },
        { "a.localnet", "a" },
        { "box.local.lan", "box" },
        { "box.local.local", "box.local" },
        { "stage.lan", "stage.lan" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (DiscoveryDatagram::computerNameFromHostName (c.hostName), juce::String (c.name)) << c.hostName;
}

TEST (DiscoveryDatagramTest, WithASharedSecretOnlyElementsSignedWithItPass)
{
    // The default-constructed authenticator stands for a machine on which no secret is set.
    const MessageAuthenticator pair ("stage secret"), other ("other secret"), none;
    auto parseWith = [] (const juce::MemoryBlock& block, const MessageAuthenticator& auth)
    {
        return DiscoveryDatagram::parse (block.getData(), block.getSize(), ownId, 1, source, 1, auth);
    };

    const auto signedWord = DiscoveryDatagram::buildControl (peer(), "ForceResync", pair);
    // Signing must leave a closed element that ends in an attribute, so that it can still be read
    // as XML.
    EXPECT_TRUE (signedWord.toString().endsWith ("\"/>"));
    const auto received = parseWith (signedWord, pair);
    ASSERT_EQ (received.kind, DiscoveryDatagram::control);
    EXPECT_EQ (received.controlWord, "ForceResync");
    EXPECT_EQ (received.sender.name, "stage & <left>");

    // Both words have eleven letters, so the length stays the same and only the signature can
    // reveal the change.
    auto tampered = signedWord.toString().replace ("ForceResync", "BackupLeave");
    const juce::MemoryBlock tamperedBlock (tampered.toRawUTF8(), tampered.getNumBytesAsUTF8());

    struct Case { juce::MemoryBlock block; const char* why; };
    const Case refused[] = {
        { DiscoveryDatagram::buildControl (peer(), "ForceResync"), "unsigned" },
        { DiscoveryDatagram::buildControl (peer(), "ForceResync", other), "signed with another secret" },
        { tamperedBlock, "changed after signing" },
        { DiscoveryDatagram::buildIdentity (peer(), other), "identity with another secret" },
    };

    // A refusal says who the element claims to be, for the user to learn that the secrets differ.
    for (const auto& c : refused)
    {
        const auto read = parseWith (c.block, pair);
        EXPECT_EQ (read.kind, DiscoveryDatagram::ignored) << c.why;
        EXPECT_EQ (read.secret, DiscoveryDatagram::Secret::failed) << c.why;
        EXPECT_EQ (read.sender.id, "PEER1") << c.why;
        EXPECT_EQ (read.sender.address, source) << c.why;
    }

    EXPECT_EQ (parseWith (DiscoveryDatagram::buildIdentity (peer(), pair), pair).kind, DiscoveryDatagram::identity);
    EXPECT_EQ (parseWith (DiscoveryDatagram::buildIdentity (peer(), pair), pair).secret, DiscoveryDatagram::Secret::passed);
    // A greeting carries no signature, yet it must get through even when a secret is set.
    EXPECT_EQ (parseWith (DiscoveryDatagram::buildHello(), pair).kind, DiscoveryDatagram::hello)
        << "the greeting only asks for an identity message";
    // With no secret on either side nothing is checked, and an unsigned element counts as passed
    // rather than unchecked. The latter is kept for elements that do carry a signature.
    EXPECT_EQ (parseWith (DiscoveryDatagram::buildControl (peer(), "ForceResync"), none).kind, DiscoveryDatagram::control);
    EXPECT_EQ (parseWith (DiscoveryDatagram::buildControl (peer(), "ForceResync"), none).secret, DiscoveryDatagram::Secret::passed);

    // Without a secret a signed element is taken as before, and said to be signed.
    const auto unchecked = parseWith (signedWord, none);
    EXPECT_EQ (unchecked.kind, DiscoveryDatagram::control);
    EXPECT_EQ (unchecked.secret, DiscoveryDatagram::Secret::unchecked);

    // What is no element of a peer says nothing of secrets.
    const juce::String noise ("<Other id=\"PEER1\" mac=\"00\"/>");
    // The tag is not a peer's, so its mac attribute is not judged, and the result must not look
    // like a mismatch of secrets.
    EXPECT_EQ (parseWith ({ noise.toRawUTF8(), noise.getNumBytesAsUTF8() }, pair).secret, DiscoveryDatagram::Secret::passed);
}
