#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <atomic>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <thread>

/**
    Reads an audio file through another reader on a helper thread of its own, so that no one who reads
    waits on a decoder for longer than a deadline.

    A read that takes longer fails the reader for good: that read and every later one return false, and
    getProblem() says why. The helper is left to its read, holding the source reader and the buffer it
    reads into, and goes when the read returns; the source's stream (see Input) ends meanwhile, so a
    decoder that reads stops at its next read. Nothing waits on the helper again and no thread is ever
    killed: a program that quits while a decoder never returns just leaves it behind.

    Reads come two ways: the framework's read, which waits for the helper up to the deadline and gives
    up early when the calling thread is asked to exit; and beginRead() with collectRead() later, which
    never waits (the audio cue streams read so, on the thread they share). One thread at a time reads,
    as with any reader; failure and the problem may be asked from any thread.
*/
class WatchedAudioFileReader  : public juce::AudioFormatReader
{
public:
    static constexpr int defaultDeadlineMs = 3000;

    /** A file's stream for the source reader: it reads nothing more and reports its end once the watched
        reader has given up, which the flag it shares with it says. */
    class Input  : public juce::InputStream
    {
    public:
        Input (std::unique_ptr<juce::InputStream> source, std::shared_ptr<const std::atomic<bool>> givenUp);

        juce::int64 getTotalLength() override               { return source->getTotalLength(); }
        bool isExhausted() override                         { return givenUp->load() || source->isExhausted(); }
        int read (void* destBuffer, int maxBytesToRead) override;
        juce::int64 getPosition() override                  { return source->getPosition(); }
        bool setPosition (juce::int64 newPosition) override;

    private:
        std::unique_ptr<juce::InputStream> source;
        std::shared_ptr<const std::atomic<bool>> givenUp;
    };

    /** Says why a read of the source failed, in words for the user; called on the helper thread right
        after the read, the one thread that may wait on the file. */
    using FailureDescription = std::function<juce::String()>;

    /** Reads through the source; givenUp is the flag its Input shares (this reader raises it). A read
        that fails is described by describeFailedRead, or called damaged without one. */
    WatchedAudioFileReader (std::unique_ptr<juce::AudioFormatReader> source, std::shared_ptr<std::atomic<bool>> givenUp,
                            int deadlineMs = defaultDeadlineMs, FailureDescription describeFailedRead = {});

    /** Never waits on a read under way: its helper is left to it. */
    ~WatchedAudioFileReader() override;

    //==============================================================================
    bool hasFailed() const noexcept                         { return failed.load(); }

    /** True when the reader failed while its decoder was still inside a read (past the deadline, or its
        thread was asked to exit): that decoder may never come back, so a new reader of the same file
        would likely leave another helper behind. Any thread. */
    bool hasAbandonedRead() const noexcept                  { return abandonedRead.load(); }

    /** Why the reader failed; empty while it has not. Any thread. */
    juce::String getProblem() const;

    //==============================================================================
    /** Has the helper read numSamples from the start sample, of the first numChannelsToRead channels
        (all by default); false when the reader failed or a read is under way. */
    bool beginRead (juce::int64 startSample, int numSamples, int numChannelsToRead = std::numeric_limits<int>::max());

    enum class ReadState { running, finished, failed };

    /** How the read begun last stands: failed once it has run past the deadline or the source reported
        a failure. After finished, the samples are in getReadBuffer() until the next read begins. It
        waits for the helper at most waitMs (by default not at all): a read still running then is
        collected later, as any other. */
    ReadState collectRead (int waitMs = 0);

    const juce::AudioBuffer<float>& getReadBuffer() const noexcept;

    //==============================================================================
    bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                      juce::int64 startSampleInFile, int numSamples) override;

private:
    struct Helper;

    void giveUp (const juce::String& why, bool readStillRunning);
    void stopHelper();
    bool isPastDeadline() const noexcept;

    std::shared_ptr<Helper> helper;
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> givenUp;
    const int deadlineMs;
    juce::uint32 readBegunAt = 0;
    std::atomic<bool> failed { false }, abandonedRead { false };
    mutable std::mutex problemLock;
    juce::String problem;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WatchedAudioFileReader)
};
