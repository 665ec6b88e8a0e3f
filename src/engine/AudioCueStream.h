#pragma once

#include "engine/BoundedAudioFileReader.h"

#include <atomic>
#include <memory>

/**
    Streams one section of an audio file for an audio-cue player: the streaming thread reads and decodes
    the file ahead into a ring, and the audio thread only copies out of that ring.

    The section runs from an in point to an end. A looping section's block that reaches its end stops
    there, and the next block goes on from the in point, which the streaming thread reads ahead too.

    Seeks hand over by generation: the message thread asks for a position, the streaming thread moves
    there and says where the data of the new position begins in the ring, and the audio thread then
    drops what lies before that point. Until then the audio thread plays silence, never old audio.

    Attaching a file reads its opening frames at once, waiting for them a few milliseconds at most, so
    that a cue started right after its file is attached plays from its first block.

    The streaming thread never waits on the file either: the reader's own helper reads and decodes, and
    this thread hands it the next read and later takes its samples, held within the bound of
    CueSampleLimit. A read that the reader gives up (it ran past its deadline, or the file is damaged)
    fails the stream: it reads no more and plays silence, and the player tells the cue why. One stuck
    decoder so costs only its own cue, and the streams of the others read on.

    Threads: attach, setSection and setNextReadPosition run on the message thread; getNextAudioBlock on
    the audio thread, which never locks, allocates or waits there (a late file plays silence); the rest
    of the reading runs on the streaming thread.
*/
class AudioCueStream  : public juce::PositionableAudioSource,
                        private juce::TimeSliceClient
{
public:
    static constexpr int maxChannels = (int) BoundedAudioFileReader::maxChannels;

    explicit AudioCueStream (juce::TimeSliceThread& streamingThread);
    ~AudioCueStream() override;

    //==============================================================================
    /** Replaces the file and starts reading it from the section's in point. The stream must not be
        attached to a transport meanwhile. A null reader leaves the stream empty. */
    void attach (std::unique_ptr<WatchedAudioFileReader> newReader, juce::int64 inSample, juce::int64 endSample, bool loop);

    bool hasFile() const noexcept                           { return reader != nullptr; }

    /** True once the file's reader gave up a read: the stream reads no more. Message thread. */
    bool hasFailed() const noexcept                         { return reader != nullptr && reader->hasFailed(); }

    /** True once the file's reader gave up a read that its decoder had not finished: the decoder may
        still be inside it. Message thread. */
    bool hasAbandonedRead() const noexcept                  { return reader != nullptr && reader->hasAbandonedRead(); }

    /** Why the stream failed. Message thread. */
    juce::String getProblem() const                         { return reader != nullptr ? reader->getProblem() : juce::String(); }

    /** True once the file gave samples that had to be held within the bound (not numbers, or far
        beyond full scale): the file is damaged, though it plays on. */
    bool hasHeldSamples() const noexcept                    { return heldSamples.load(); }
    double getFileSampleRate() const noexcept               { return reader != nullptr ? reader->sampleRate : 0.0; }

    /** The section to play; an end of 0 or beyond the file means the file's end. A change moves the
        stream to where it plays now, inside the new section. */
    void setSection (juce::int64 inSample, juce::int64 endSample, bool loop);

    /** True once the audio thread has played a section that does not loop up to its end, and no seek
        has been asked for since: a cue started again is not over before its new position is read. */
    bool hasReachedEnd() const noexcept;

    /** Audio thread, before each block of the player: a looping section that reaches its end gives
        nothing more until the next block, however many reads the transport makes for this one. */
    void beginBlock() noexcept                              { loopedInBlock = false; }

    /** Audio thread: true when a looping section reached its end in this block and goes on from its in
        point in the next. */
    bool hasLoopedInBlock() const noexcept                  { return loopedInBlock; }

    /** True when the next numSamples (or the rest of the section) are read ahead and ready. */
    bool isBuffered (int numSamples) const noexcept;

    //==============================================================================
    void prepareToPlay (int, double) override               {}
    void releaseResources() override                        {}

    /** Audio thread: copies ready audio out of the ring; what is not ready yet is silence. */
    void getNextAudioBlock (const juce::AudioSourceChannelInfo&) override;

    void setNextReadPosition (juce::int64 newPosition) override;
    juce::int64 getNextReadPosition() const override;
    juce::int64 getTotalLength() const override             { return reader != nullptr ? reader->lengthInSamples : 0; }
    bool isLooping() const override                         { return looping.load(); }
    void setLooping (bool) override                         {}

private:
    int useTimeSlice() override;
    void readOpeningFrames();
    void takeRead();
    void requestSeek (juce::int64 newPosition);
    bool storeSection (juce::int64 inSample, juce::int64 endSample, bool loop);
    void acceptSeek (juce::uint32 generation);
    juce::int64 getReadyCount() const noexcept;
    juce::int64 getOldestKept() const noexcept;
    void copyOut (const juce::AudioSourceChannelInfo&) noexcept;

    juce::TimeSliceThread& thread;
    std::unique_ptr<WatchedAudioFileReader> reader;
    juce::AudioBuffer<float> ring;
    int ringSize = 0, numChannels = 0;

    std::atomic<juce::int64> sectionStart { 0 }, sectionEnd { 0 };
    std::atomic<bool> looping { false };

    // Samples ever written into and taken out of the ring: their difference is what is ready.
    std::atomic<juce::int64> written { 0 }, taken { 0 };

    // A seek: asked for, accepted by the streaming thread (from flushPoint on the ring holds the new
    // position's audio), and seen by the audio thread.
    std::atomic<juce::uint32> requestedGeneration { 0 }, acceptedGeneration { 0 }, playedGeneration { 0 };
    std::atomic<juce::int64> requestedPosition { 0 }, acceptedPosition { 0 }, flushPoint { 0 };

    // The streaming thread's own; blocksAtAccept is what audioBlocks said when the last seek was accepted.
    // A read handed to the reader's helper goes to the ring at pendingIndex once it has come.
    juce::uint32 readGeneration = 0, blocksAtAccept = 0;
    juce::int64 readPosition = 0;
    bool readPending = false;
    int pendingIndex = 0, pendingCount = 0;
    std::atomic<bool> heldSamples { false };

    // The audio thread's. audioBlocks counts its entries into and exits from getNextAudioBlock, so it is
    // odd while a block copies out of the ring.
    std::atomic<juce::int64> playPosition { 0 };
    std::atomic<bool> reachedEnd { false };
    bool loopedInBlock = false;
    std::atomic<juce::uint32> audioBlocks { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioCueStream)
};
