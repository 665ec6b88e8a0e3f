#include "engine/AudioCueStream.h"
#include "engine/CueSampleLimit.h"

namespace
{
    constexpr int minRingSize = 16384;
    constexpr int maxReadChunk = 8192;
    constexpr int minReadChunk = 256;
    constexpr int idleWaitMs = 10;
    constexpr int readPollMs = 1;

    // How long attaching a file waits for its opening frames. A sound decoder reads them in well under
    // a millisecond; one that takes longer leaves its read to the streaming thread, so a stuck decoder
    // holds the loading thread no longer than this, once.
    constexpr int openingReadWaitMs = 20;
}

AudioCueStream::AudioCueStream (juce::TimeSliceThread& streamingThread)
    : thread (streamingThread)
{
}

AudioCueStream::~AudioCueStream()
{
    // Waits for a read in progress, so the reader outlives every use the streaming thread makes of it.
    thread.removeTimeSliceClient (this);
}

//==============================================================================
void AudioCueStream::attach (std::unique_ptr<WatchedAudioFileReader> newReader, juce::int64 inSample, juce::int64 endSample, bool loop)
{
    thread.removeTimeSliceClient (this);
    reader = std::move (newReader);
    reachedEnd = false;
    readPending = false;
    heldSamples = false;

    if (reader == nullptr)
    {
        ringSize = numChannels = 0;
        ring.setSize (0, 0);
        return;
    }

    // About a second of read-ahead, sized once here so that neither side ever sees it move. The rate
    // is one the opener accepts, so the ring stays within its bound whatever the header says; of a file
    // of more channels than a cue plays, only those are read.
    jassert (reader->sampleRate <= BoundedAudioFileReader::maxSampleRate);
    numChannels = juce::jlimit (1, maxChannels, (int) reader->numChannels);
    ringSize = juce::jmax (minRingSize, (int) juce::jmin (reader->sampleRate, BoundedAudioFileReader::maxSampleRate));
    ring.setSize (numChannels, ringSize);
    ring.clear();

    written = 0;
    taken = 0;
    flushPoint = 0;
    requestedGeneration = acceptedGeneration = playedGeneration = 0;
    readGeneration = 0;

    storeSection (inSample, endSample, loop);
    readPosition = sectionStart.load();
    playPosition = readPosition;
    requestedPosition = readPosition;
    acceptedPosition = readPosition;

    readOpeningFrames();
    thread.addTimeSliceClient (this);
}

void AudioCueStream::readOpeningFrames()
{
    // The streaming thread is not reading yet, so this thread may take its part: a cue started right
    // after its file is attached (a first GO) then plays from its first block, instead of waiting for
    // the streaming thread and the reader's helper to be woken.
    pendingIndex = 0;
    pendingCount = (int) juce::jmin ((juce::int64) juce::jmin (ringSize, maxReadChunk), sectionEnd.load() - readPosition);

    if (pendingCount <= 0 || ! reader->beginRead (readPosition, pendingCount, numChannels))
        return;

    readPending = true;

    if (reader->collectRead (openingReadWaitMs) == WatchedAudioFileReader::ReadState::finished)
        takeRead();
}

bool AudioCueStream::storeSection (juce::int64 inSample, juce::int64 endSample, bool loop)
{
    const auto length = getTotalLength();
    const auto end = endSample > 0 ? juce::jmin (endSample, length) : length;
    const auto start = juce::jlimit ((juce::int64) 0, end, inSample);
    loop = loop && end > start;

    if (start == sectionStart.load() && end == sectionEnd.load() && loop == looping.load())
        return false;

    sectionStart = start;
    sectionEnd = end;
    looping = loop;
    return true;
}

void AudioCueStream::setSection (juce::int64 inSample, juce::int64 endSample, bool loop)
{
    // Both threads follow the section's loop, so what was read ahead for the old one goes.
    if (storeSection (inSample, endSample, loop) && reader != nullptr)
        requestSeek (juce::jlimit (sectionStart.load(), sectionEnd.load(), getNextReadPosition()));
}

void AudioCueStream::setNextReadPosition (juce::int64 newPosition)
{
    // Data read ahead from that very position stays: a cue fired at its in point starts at once.
    if (reader != nullptr && newPosition != getNextReadPosition())
        requestSeek (newPosition);
}

void AudioCueStream::requestSeek (juce::int64 newPosition)
{
    requestedPosition = newPosition;
    requestedGeneration.fetch_add (1);
    thread.moveToFrontOfQueue (this);
}

juce::int64 AudioCueStream::getNextReadPosition() const
{
    return requestedGeneration.load() != playedGeneration.load() ? requestedPosition.load() : playPosition.load();
}

juce::int64 AudioCueStream::getReadyCount() const noexcept
{
    const auto accepted = acceptedGeneration.load();

    if (accepted != requestedGeneration.load())
        return 0;

    const auto from = accepted != playedGeneration.load() ? flushPoint.load() : taken.load();
    return written.load() - from;
}

bool AudioCueStream::hasReachedEnd() const noexcept
{
    // The flag belongs to the position played last; until the audio thread takes up a newer seek it
    // still tells of the old run's end, however long a busy streaming thread takes to accept the seek.
    return reachedEnd.load() && requestedGeneration.load() == playedGeneration.load();
}

bool AudioCueStream::isBuffered (int numSamples) const noexcept
{
    if (reader == nullptr)
        return false;

    const auto left = looping.load() ? (juce::int64) numSamples : sectionEnd.load() - getNextReadPosition();
    return getReadyCount() >= juce::jmin ((juce::int64) numSamples, left);
}

//==============================================================================
void AudioCueStream::getNextAudioBlock (const juce::AudioSourceChannelInfo& info)
{
    // Audio thread: atomics and copies only; no locks, allocation, logging or waiting. The count is
    // raised before the block looks for a seek and after its last use of the ring (see getOldestKept).
    audioBlocks.store (audioBlocks.load (std::memory_order_relaxed) + 1);
    copyOut (info);
    audioBlocks.store (audioBlocks.load (std::memory_order_relaxed) + 1);
}

void AudioCueStream::copyOut (const juce::AudioSourceChannelInfo& info) noexcept
{
    const auto accepted = acceptedGeneration.load();

    if (accepted != playedGeneration.load())
    {
        taken.store (flushPoint.load(), std::memory_order_release);
        playPosition = acceptedPosition.load();
        reachedEnd = false;
        playedGeneration = accepted;
    }

    if (ringSize == 0 || requestedGeneration.load() != accepted || loopedInBlock)
    {
        info.clearActiveBufferRegion();
        return;
    }

    const auto start = sectionStart.load(), end = sectionEnd.load();
    const auto loop = looping.load();
    auto position = playPosition.load();
    auto takenCount = taken.load();
    const auto writtenCount = written.load (std::memory_order_acquire);
    const auto outChannels = info.buffer->getNumChannels();
    int done = 0;

    while (done < info.numSamples)
    {
        const auto count = juce::jmin ((juce::int64) (info.numSamples - done), writtenCount - takenCount, end - position);

        if (count <= 0)
            break;

        const auto index = (int) (takenCount % ringSize);
        const auto n = juce::jmin ((int) count, ringSize - index);

        for (int ch = 0; ch < outChannels; ++ch)
        {
            if (ch < numChannels)
                info.buffer->copyFrom (ch, info.startSample + done, ring, ch, index, n);
            else
                info.buffer->clear (ch, info.startSample + done, n);
        }

        done += n;
        takenCount += n;
        position += n;
    }

    if (done < info.numSamples)
        info.buffer->clear (info.startSample + done, info.numSamples - done);

    if (position >= end)
    {
        if (loop)
        {
            position = start;
            loopedInBlock = true;
        }
        else
        {
            reachedEnd = true;
        }
    }

    taken.store (takenCount, std::memory_order_release);
    playPosition = position;
}

//==============================================================================
void AudioCueStream::acceptSeek (juce::uint32 generation)
{
    readGeneration = generation;
    readPosition = juce::jlimit ((juce::int64) 0, getTotalLength(), requestedPosition.load());
    acceptedPosition = readPosition;
    flushPoint = written.load();
    acceptedGeneration.store (generation);
    blocksAtAccept = audioBlocks.load();
}

juce::int64 AudioCueStream::getOldestKept() const noexcept
{
    // What lies before an accepted seek's flush point is never played. Its room takes new data once no
    // block that began before the seek can still be copying from it, even while the transport is stopped
    // and no block comes: a stopped cue that was moved back then reads ahead for its next start. Both
    // sides store before they load (the audio thread its count, this thread the generation), so a block
    // that this thread did not see begin sees the seek.
    if (acceptedGeneration.load() != playedGeneration.load())
        if ((blocksAtAccept & 1) == 0 || audioBlocks.load() != blocksAtAccept)
            return flushPoint.load();

    return taken.load (std::memory_order_acquire);
}

int AudioCueStream::useTimeSlice()
{
    // Streaming thread: it only hands reads to the reader's helper and takes their samples; once the
    // file is attached, it is read nowhere else.
    if (readPending)
    {
        switch (reader->collectRead())
        {
            case WatchedAudioFileReader::ReadState::running:   return readPollMs;
            case WatchedAudioFileReader::ReadState::failed:    return -1;
            case WatchedAudioFileReader::ReadState::finished:  takeRead(); break;
        }
    }

    const auto requested = requestedGeneration.load (std::memory_order_acquire);

    if (requested != readGeneration)
        acceptSeek (requested);

    const auto start = sectionStart.load(), end = sectionEnd.load();

    if (readPosition >= end)
    {
        if (! looping.load())
            return idleWaitMs;

        readPosition = start;
    }

    const auto writtenCount = written.load();
    const auto space = ringSize - (int) (writtenCount - getOldestKept());

    if (space < minReadChunk)
        return idleWaitMs / 2;

    // The room stays free until the samples come: only a seek accepted here could take it back.
    pendingIndex = (int) (writtenCount % ringSize);
    pendingCount = (int) juce::jmin ((juce::int64) juce::jmin (space, maxReadChunk, ringSize - pendingIndex), end - readPosition);

    if (! reader->beginRead (readPosition, pendingCount, numChannels))
        return -1;

    readPending = true;
    return readPollMs;
}

void AudioCueStream::takeRead()
{
    // Samples read for a position that a seek has since left lie before its flush point and never play.
    readPending = false;
    const auto& samples = reader->getReadBuffer();
    bool held = false;

    for (int ch = 0; ch < numChannels; ++ch)
    {
        auto* destination = ring.getWritePointer (ch, pendingIndex);
        juce::FloatVectorOperations::copy (destination, samples.getReadPointer (ch), pendingCount);
        held = CueSampleLimit::applyTo (destination, pendingCount) || held;
    }

    if (held)
        heldSamples = true;

    readPosition += pendingCount;
    written.store (written.load() + pendingCount, std::memory_order_release);
}
