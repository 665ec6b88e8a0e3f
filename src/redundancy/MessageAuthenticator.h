#pragma once

#include <juce_core/juce_core.h>

#include <array>

/**
    HMAC-SHA-256 with the pair's shared secret, so that a peer that knows the secret can prove that a
    control word or a mirroring frame comes from it. With an empty secret nothing is signed and
    everything passes, as between machines that were never given one.

    @code
    MessageAuthenticator auth (secret);
    const auto tag = auth.sign (data, size);
    jassert (auth.verify (data, size, tag.data()));
    @endcode

    Immutable after construction; any thread.
*/
class MessageAuthenticator
{
public:
    static constexpr size_t tagSize = 32;
    using Tag = std::array<juce::uint8, tagSize>;

    /** Not enabled: signs nothing, lets everything pass. */
    MessageAuthenticator() = default;
    explicit MessageAuthenticator (const juce::String& secret);
    MessageAuthenticator (const void* key, size_t keySize);

    bool isEnabled() const noexcept     { return enabled; }

    Tag sign (const void* data, size_t numBytes) const;

    /** Compares in constant time; always true when not enabled. */
    bool verify (const void* data, size_t numBytes, const juce::uint8* tag) const;

    /** The plain SHA-256 digest, for the key schedule and for tests. */
    static Tag sha256 (const void* data, size_t numBytes);

private:
    static Tag sha256 (const void* prefix, size_t prefixSize, const void* data, size_t numBytes);

    bool enabled = false;
    std::array<juce::uint8, 64> innerPad {}, outerPad {};
};
