// A reader whose decoding runs on a helper of its own: no one who reads waits past the deadline, a read
// that overruns fails the reader for good, and neither a stuck read nor the reader's end holds anyone up.

#include "engine/WatchedAudioFileReader.h"

#include <gtest/gtest.h>

#include <atomic>

namespace watchedaudiofilereadertest
{
    constexpr int deadlineMs = 300;

    // Far beyond any stall a busy machine makes, and far below the gates' own time-outs.
    constexpr double marginMs = 5000.0;

    /** What the test shares with a source reader, which may outlive the watched reader on its helper. */
    struct SourceState
    {
        SourceState()   { gate.signal(); }

        juce::WaitableEvent gate { true };                  // a read waits while it is shut
        std::atomic<int> readsBegun { 0 };
        std::atomic<bool> failReads { false }, destroyed { false };
    };

    /** An input that never ends, as a damaged file can look to a decoder that seeks about in it. */
    class EndlessInput  : public juce::InputStream
    {
    public:
        juce::int64 getTotalLength() override               { return -1; }
        bool isExhausted() override                         { return false; }
        int read (void* dest, int numBytes) override        { juce::zeromem (dest, (size_t) numBytes); position += numBytes; return numBytes; }
        juce::int64 getPosition() override                  { return position; }
        bool setPosition (juce::int64 p) override           { position = p; return true; }

    private:
        juce::int64 position = 0;
    };

    /** One channel of 0.25. Each read waits for the gate (20 s at most) or, with readsInput, reads its
        input until the input ends; it fails when told to. */
    class SourceReader  : public juce::AudioFormatReader
    {
    public:
        SourceReader (juce::InputStream* in, std::shared_ptr<SourceState> s, bool shouldReadInput)
            : AudioFormatReader (in, "Source"), state (std::move (s)), readsInput (shouldReadInput)
        {
            sampleRate = 48000.0;
            bitsPerSample = 32;
            usesFloatingPointData = true;
            lengthInSamples = 48000;
            numChannels = 1;
        }

        ~SourceReader() override    { state->destroyed = true; }

        bool readSamples (int* const* dest, int numDestChannels, int offset, juce::int64, int numSamples) override
        {
            state->readsBegun.fetch_add (1);

            if (readsInput)
            {
                char bytes[256];

                while (! input->isExhausted())
                    input->read (bytes, (int) sizeof (bytes));
            }
            else
            {
                state->gate.wait (20000);
            }

            for (int ch = 0; ch < numDestChannels; ++ch)
                if (dest[ch] != nullptr)
                    juce::FloatVectorOperations::fill (reinterpret_cast<float*> (dest[ch]) + offset, 0.25f, numSamples);

            return ! state->failReads.load();
        }

    private:
        std::shared_ptr<SourceState> state;
        const bool readsInput;
    };

    struct Watched
    {
        explicit Watched (bool readsInput = false, int deadline = deadlineMs)
        {
            auto givenUp = std::make_shared<std::atomic<bool>> (false);
            auto* input = new WatchedAudioFileReader::Input (std::make_unique<EndlessInput>(), givenUp);
            reader = std::make_unique<WatchedAudioFileReader> (std::make_unique<SourceReader> (input, state, readsInput), givenUp, deadline);
        }

        bool read (juce::AudioBuffer<float>& block)
        {
            return reader->read (&block, 0, block.getNumSamples(), 0, true, true);
        }

        std::shared_ptr<SourceState> state { std::make_shared<SourceState>() };
        std::unique_ptr<WatchedAudioFileReader> reader;
    };

    double msSince (double start)
    {
        return juce::Time::getMillisecondCounterHiRes() - start;
    }
}

using namespace watchedaudiofilereadertest;

TEST (WatchedAudioFileReader, ReadsPassThroughTheHelper)
{
    Watched watched;
    juce::AudioBuffer<float> block (1, 1000);
    block.clear();

    ASSERT_TRUE (watched.read (block));
    EXPECT_EQ (block.getSample (0, 0), 0.25f);
    EXPECT_EQ (block.getSample (0, 999), 0.25f);

    ASSERT_TRUE (watched.reader->beginRead (500, 100));
    auto state = WatchedAudioFileReader::ReadState::running;
    const auto started = juce::Time::getMillisecondCounterHiRes();

    while ((state = watched.reader->collectRead()) == WatchedAudioFileReader::ReadState::running && msSince (started) < marginMs)
        juce::Thread::sleep (1);

    ASSERT_EQ (state, WatchedAudioFileReader::ReadState::finished);
    EXPECT_EQ (watched.reader->getReadBuffer().getSample (0, 99), 0.25f);
    EXPECT_FALSE (watched.reader->hasFailed());
}

// A read that never comes back: the reader gives it up at the deadline and fails for good, later reads
// return at once, and the reader goes at once while its helper is still stuck. Once the read returns,
// the helper ends and frees the source.
TEST (WatchedAudioFileReader, AStuckReadFailsTheReaderAtTheDeadlineAndHoldsNoOneUp)
{
    Watched watched;
    watched.state->gate.reset();
    juce::AudioBuffer<float> block (1, 1000);

    auto started = juce::Time::getMillisecondCounterHiRes();
    EXPECT_FALSE (watched.read (block));
    const auto waited = msSince (started);
    EXPECT_GE (waited, deadlineMs - 1.0);
    EXPECT_LT (waited, deadlineMs + marginMs);

    EXPECT_TRUE (watched.reader->hasFailed());
    EXPECT_EQ (watched.reader->getProblem(), "reading the file took longer than 0.3 s");
    EXPECT_EQ (block.getMagnitude (0, block.getNumSamples()), 0.0f) << "a read given up gives silence";

    started = juce::Time::getMillisecondCounterHiRes();
    EXPECT_FALSE (watched.read (block));
    EXPECT_FALSE (watched.reader->beginRead (0, 10));
    EXPECT_EQ (watched.reader->collectRead(), WatchedAudioFileReader::ReadState::failed);
    EXPECT_EQ (watched.state->readsBegun.load(), 1) << "no read is handed to a stuck helper";

    watched.reader.reset();
    EXPECT_LT (msSince (started), marginMs);
    EXPECT_FALSE (watched.state->destroyed.load()) << "the stuck helper still holds the source";

    watched.state->gate.signal();

    for (int i = 0; i < 5000 && ! watched.state->destroyed.load(); ++i)
        juce::Thread::sleep (1);

    EXPECT_TRUE (watched.state->destroyed.load()) << "the helper freed the source when its read came back";
}

// A decoder that reads on and on, as a damaged file can make one: once the read is given up its input
// ends, so the decoder stops and the helper goes, rather than spinning for the rest of the run.
TEST (WatchedAudioFileReader, AGivenUpReadsInputEndsSoADecoderThatReadsStops)
{
    Watched watched (true);
    ASSERT_TRUE (watched.reader->beginRead (0, 100));

    const auto started = juce::Time::getMillisecondCounterHiRes();
    auto state = WatchedAudioFileReader::ReadState::running;

    while ((state = watched.reader->collectRead()) == WatchedAudioFileReader::ReadState::running && msSince (started) < deadlineMs + marginMs)
        juce::Thread::sleep (1);

    EXPECT_EQ (state, WatchedAudioFileReader::ReadState::failed);
    EXPECT_GE (msSince (started), deadlineMs - 1.0);

    watched.reader.reset();

    for (int i = 0; i < 5000 && ! watched.state->destroyed.load(); ++i)
        juce::Thread::sleep (1);

    EXPECT_TRUE (watched.state->destroyed.load());
}

// The thumbnail cache stops its thread with a time-out, after which the framework kills the thread: a
// read waiting there gives up as soon as its thread is asked to exit.
TEST (WatchedAudioFileReader, AWaitingReadGivesUpWhenItsThreadIsAskedToExit)
{
    Watched watched (false, 60000);
    watched.state->gate.reset();

    struct Reading  : public juce::Thread
    {
        explicit Reading (Watched& w) : Thread ("reading"), watched (w) {}

        void run() override
        {
            juce::AudioBuffer<float> block (1, 100);
            result = watched.read (block);
        }

        Watched& watched;
        std::atomic<bool> result { true };
    } reading (watched);

    ASSERT_TRUE (reading.startThread());

    for (int i = 0; i < 5000 && watched.state->readsBegun.load() == 0; ++i)
        juce::Thread::sleep (1);

    ASSERT_EQ (watched.state->readsBegun.load(), 1);
    const auto started = juce::Time::getMillisecondCounterHiRes();
    EXPECT_TRUE (reading.stopThread (10000));
    EXPECT_LT (msSince (started), marginMs);
    EXPECT_FALSE (reading.result.load());
    EXPECT_TRUE (watched.reader->hasFailed());

    watched.state->gate.signal();
}

TEST (WatchedAudioFileReader, ASourceThatReportsAFailedReadFailsTheReader)
{
    Watched watched;
    watched.state->failReads = true;
    juce::AudioBuffer<float> block (1, 100);

    EXPECT_FALSE (watched.read (block));
    EXPECT_TRUE (watched.reader->hasFailed());
    EXPECT_EQ (watched.reader->getProblem(), "reading the file failed: it is damaged");
}
