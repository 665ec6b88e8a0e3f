#pragma once

#include <juce_core/juce_core.h>

/**
    An output stream that hashes what is written to it and keeps nothing, so that a large project tree
    is never held twice for its fingerprint. A tree writes itself in many pieces of a few bytes: they are
    gathered and mixed eight bytes at a time. Equal digests and sizes stand for equal bytes written.
*/
class HashingOutputStream  : public juce::OutputStream
{
public:
    HashingOutputStream() = default;

    void flush() override                               {}
    bool setPosition (juce::int64) override             { return false; }
    juce::int64 getPosition() override                  { return (juce::int64) size; }
    bool write (const void* data, size_t numBytes) override;

    /** The digest of everything written; call it once, after the last write. */
    juce::uint64 getDigest();

    /** How many bytes were written. */
    juce::uint64 getSize() const noexcept               { return size; }

private:
    void mixPending() noexcept;

    juce::uint64 digest = 0xcbf29ce484222325ull;
    juce::uint64 size = 0;
    char pending[4096];
    size_t numPending = 0;

    JUCE_DECLARE_NON_COPYABLE (HashingOutputStream)
};
