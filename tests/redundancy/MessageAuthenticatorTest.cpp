/*
 * Checks the SHA-256 digest and the HMAC built on it against published values, then checks that
 * verification depends on the message, its length, the tag and the secret.
 */
#include "redundancy/MessageAuthenticator.h"

#include <gtest/gtest.h>

namespace
{
    juce::String hex (const MessageAuthenticator::Tag& tag)
    {
        return juce::String::toHexString (tag.data(), (int) tag.size(), 0);
    }
}

TEST (MessageAuthenticatorTest, DigestsMatchPublishedValues)
{
    struct Case { std::string input; const char* digest; };
    // The 56-byte input is the edge case: with SHA-256's one padding byte and 8-byte length it
    // needs 65 bytes, so the padding spills into a second 64-byte block.
    const Case cases[] = {
        { "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855" },
        { "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad" },
        { "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
          "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (hex (MessageAuthenticator::sha256 (c.input.data(), c.input.size())), c.digest) << c.input;
}

TEST (MessageAuthenticatorTest, HmacMatchesPublishedValuesIncludingLongKeys)
{
    // RFC 4231 test cases 2 and 6.
    const std::string what ("what do ya want for nothing?");
    EXPECT_EQ (hex (MessageAuthenticator ("Jefe").sign (what.data(), what.size())),
               "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");

    // At 131 bytes the key exceeds the 64-byte block, so HMAC must hash it first. It is passed
    // with its size because it is binary.
    const std::string longKey (131, '\xaa');
    const std::string text ("Test Using Larger Than Block-Size Key - Hash Key First");
    EXPECT_EQ (hex (MessageAuthenticator (longKey.data(), longKey.size()).sign (text.data(), text.size())),
               "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54");
}

TEST (MessageAuthenticatorTest, VerifiesOnlyTheSignedBytesWithTheSameSecret)
{
    const std::string message ("ForceResync");
    const MessageAuthenticator pair ("stage secret"), other ("another secret"), none;

    const auto tag = pair.sign (message.data(), message.size());
    EXPECT_TRUE (pair.verify (message.data(), message.size(), tag.data()));
    EXPECT_FALSE (other.verify (message.data(), message.size(), tag.data()));

    auto altered = tag;
    // Flips one bit in the last of the 32 bytes, which a comparison that ended early would miss.
    altered[31] ^= 1;
    EXPECT_FALSE (pair.verify (message.data(), message.size(), altered.data()));
    EXPECT_FALSE (pair.verify (message.data(), message.size() - 1, tag.data()));

    EXPECT_FALSE (none.isEnabled());
    // Without a secret even the altered tag is accepted.
    EXPECT_TRUE (none.verify (message.data(), message.size(), altered.data()));
}
