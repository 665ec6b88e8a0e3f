/*
 * Decodes a file on a helper thread, so that a slow or stuck decoder holds up its caller no longer
 * than a deadline. beginRead() hands a request to the Helper and wakes it, run() decodes into the
 * shared buffer, and collectRead() takes the result or, after a failure or an overrun, calls
 * giveUp(). readSamples() strings these together for callers that wait. The Helper's mutex guards
 * the request and its result, and the phase says whose turn it is with the buffer. Giving up is
 * final: it raises the flag that Input tests, then joins or detaches the thread.
 */
#include "engine/WatchedAudioFileReader.h"

#include <condition_variable>

namespace
{
    // How often a waiting read looks whether its thread is asked to exit.
    constexpr int exitCheckMs = 20;
}

//==============================================================================
WatchedAudioFileReader::Input::Input (std::unique_ptr<juce::InputStream> s, std::shared_ptr<const std::atomic<bool>> flag)
    : source (std::move (s)), givenUp (std::move (flag))
{
    jassert (source != nullptr && givenUp != nullptr);
}

int WatchedAudioFileReader::Input::read (void* destBuffer, int maxBytesToRead)
{
    // The flag is tested once per call, so a source read already under way is not cut short; the
    // decoder meets the end of the stream at its next one.
    return givenUp->load() ? 0 : source->read (destBuffer, maxBytesToRead);
}

bool WatchedAudioFileReader::Input::setPosition (juce::int64 newPosition)
{
    return ! givenUp->load() && source->setPosition (newPosition);
}

//==============================================================================
/** What the helper thread shares with the reader, and keeps for as long as it runs. */
struct WatchedAudioFileReader::Helper
{
    // beginRead() sets asked, the helper sets reading and then done, and collectRead() sets idle
    // again.
    enum class Phase { idle, asked, reading, done };

    Helper (std::unique_ptr<juce::AudioFormatReader> s, FailureDescription describe)
        : source (std::move (s)), describeFailedRead (std::move (describe)) {}

    /** The helper thread: reads what it is asked for until it is told to quit. */
    void run()
    {
        juce::Thread::setCurrentThreadName ("AudioFileReader");
        std::unique_lock<std::mutex> l (lock);

        for (;;)
        {
            changed.wait (l, [this] { return quit || phase == Phase::asked; });

            if (quit)
                return;

            phase = Phase::reading;
            // Copied under the lock, because the read below runs without it.
            const auto from = start;
            const auto count = length;
            l.unlock();

            // The one place that may take any time, or never end; nothing else reads the buffer meanwhile.
            const auto ok = source->read (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), from, count);
            // Still unlocked, so a slow description does not block collectRead(). Without a
            // describer the text stays empty and collectRead() supplies its own.
            auto why = ok ? juce::String() : describeFailure();

            l.lock();
            readOk = ok;
            failure = std::move (why);
            phase = Phase::done;
            changed.notify_all();
        }
    }

    juce::String describeFailure() const
    {
        return describeFailedRead != nullptr ? describeFailedRead() : juce::String();
    }

    std::mutex lock;
    std::condition_variable changed;
    const std::unique_ptr<juce::AudioFormatReader> source;
    const FailureDescription describeFailedRead;
    juce::AudioBuffer<float> buffer;
    juce::int64 start = 0;
    int length = 0;
    Phase phase = Phase::idle;
    bool readOk = true, quit = false;
    juce::String failure;   // why the last read failed; empty when it did not, or nobody could say
};

//==============================================================================
WatchedAudioFileReader::WatchedAudioFileReader (std::unique_ptr<juce::AudioFormatReader> source, std::shared_ptr<std::atomic<bool>> flag,
                                                int deadline, FailureDescription describeFailedRead)
    : AudioFormatReader (nullptr, source->getFormatName()),
      givenUp (std::move (flag)),
      deadlineMs (deadline)
{
    jassert (givenUp != nullptr);
    // Copied before the source moves to the helper, which from then on is the only one to use it.
    sampleRate = source->sampleRate;
    bitsPerSample = source->bitsPerSample;
    lengthInSamples = source->lengthInSamples;
    numChannels = source->numChannels;
    metadataValues = source->metadataValues;
    usesFloatingPointData = true;   // the helper reads floats, whatever the file holds

    helper = std::make_shared<Helper> (std::move (source), std::move (describeFailedRead));
}

WatchedAudioFileReader::~WatchedAudioFileReader()
{
    stopHelper();
}

void WatchedAudioFileReader::stopHelper()
{
    // Not joinable means that no read ever started the thread or that giveUp() has already dealt
    // with it, so the destructor can call this again.
    if (! thread.joinable())
        return;

    bool reading = false;

    {
        const std::lock_guard<std::mutex> l (helper->lock);
        // Set in the same locked step that looks at the phase: a request still at asked is then
        // dropped, since run() tests quit first, and the join below cannot end up waiting on a
        // decoder.
        helper->quit = true;
        reading = helper->phase == Helper::Phase::reading;
    }

    helper->changed.notify_all();

    // A helper between reads sees the flag at once; one inside a read may never come back.
    if (reading)
        thread.detach();
    else
        thread.join();
}

juce::String WatchedAudioFileReader::getProblem() const
{
    const std::lock_guard<std::mutex> l (problemLock);
    return problem;
}

void WatchedAudioFileReader::giveUp (const juce::String& why, bool readStillRunning)
{
    {
        const std::lock_guard<std::mutex> l (problemLock);

        // The first reason stands; later calls change nothing.
        if (failed.load())
            return;

        problem = why;
        abandonedRead = readStillRunning;
        // Raised last, so whoever sees hasFailed() true also finds abandonedRead already set.
        failed = true;
    }

    // Raised before the helper is stopped, so a decoder still reading through Input runs out of
    // data and can return.
    givenUp->store (true);
    stopHelper();
}

bool WatchedAudioFileReader::isPastDeadline() const noexcept
{
    // Unsigned subtraction survives the counter's wrap: begun at 4294967290 and asked at 10, it
    // gives 16 ms.
    return juce::Time::getMillisecondCounter() - readBegunAt > (juce::uint32) deadlineMs;
}

//==============================================================================
bool WatchedAudioFileReader::beginRead (juce::int64 startSample, int numSamples, int numChannelsToRead)
{
    if (failed.load() || numSamples <= 0)
        return false;

    // Started by the first read. The thread holds its own share of the Helper and no pointer to
    // this reader, so it can outlive the reader once detached.
    if (! thread.joinable())
        thread = std::thread ([h = helper] { h->run(); });

    {
        const std::lock_guard<std::mutex> l (helper->lock);

        if (helper->phase == Helper::Phase::asked || helper->phase == Helper::Phase::reading)
            return false;

        // Grown, never shrunk: the helper does not touch it between reads. Channels not asked for are
        // not read: a file may hold far more than its user plays.
        const auto channels = juce::jlimit (1, juce::jmax (1, (int) numChannels), numChannelsToRead);

        // The channel count must match exactly, because run() reads as many channels as the buffer
        // has; spare samples do no harm. Of a six-channel file, asking for 2 gives 2 and the
        // default gives 6.
        if (helper->buffer.getNumChannels() != channels || helper->buffer.getNumSamples() < numSamples)
            helper->buffer.setSize (channels, numSamples);

        helper->start = startSample;
        helper->length = numSamples;
        helper->phase = Helper::Phase::asked;
    }

    // The deadline counts from the request, so the time the helper takes to start or wake is
    // included.
    readBegunAt = juce::Time::getMillisecondCounter();
    helper->changed.notify_all();
    return true;
}

WatchedAudioFileReader::ReadState WatchedAudioFileReader::collectRead (int waitMs)
{
    if (failed.load())
        return ReadState::failed;

    if (waitMs > 0)
    {
        std::unique_lock<std::mutex> l (helper->lock);
        // The outcome of the wait is ignored, as the phase is looked at afresh below.
        helper->changed.wait_for (l, std::chrono::milliseconds (waitMs), [this] { return helper->phase == Helper::Phase::done; });
    }

    bool readOk = true, overran = false;
    juce::String failure;

    {
        const std::lock_guard<std::mutex> l (helper->lock);

        // Tested before the deadline: a read that ran late but is done by now still counts as
        // finished.
        if (helper->phase == Helper::Phase::done)
        {
            helper->phase = Helper::Phase::idle;
            readOk = helper->readOk;
            failure = helper->failure;
        }
        else if (isPastDeadline())
        {
            overran = true;
        }
        else
        {
            return ReadState::running;
        }
    }

    if (readOk && ! overran)
        return ReadState::finished;

    if (overran)
        failure = "reading the file took longer than " + juce::String (deadlineMs / 1000.0, 1) + " s";
    else if (failure.isEmpty())
        failure = "reading the file failed: it is damaged";

    // Called with the helper's lock released, because stopHelper() takes that same non-recursive
    // mutex.
    giveUp (failure, overran);
    return ReadState::failed;
}

const juce::AudioBuffer<float>& WatchedAudioFileReader::getReadBuffer() const noexcept
{
    return helper->buffer;
}

//==============================================================================
bool WatchedAudioFileReader::readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                                          juce::int64 startSampleInFile, int numSamples)
{
    auto state = ReadState::failed;

    if (beginRead (startSampleInFile, numSamples, numDestChannels))
    {
        // Looks once without waiting, then in waits of up to 20 ms; the deadline test in
        // collectRead() ends the loop if the decoder never returns.
        for (state = collectRead(); state == ReadState::running; state = collectRead (exitCheckMs))
        {
            if (juce::Thread::currentThreadShouldExit())
            {
                giveUp ("reading the file was given up: the program stopped its thread", true);
                state = ReadState::failed;
                break;
            }
        }
    }

    for (int ch = 0; ch < numDestChannels; ++ch)
    {
        // The framework passes float data through int pointers when usesFloatingPointData is set.
        auto* dest = reinterpret_cast<float*> (destChannels[ch]);

        if (dest == nullptr)
            continue;

        // Destinations beyond the channels read get silence, as all of them do after a failure, so
        // no stale samples are left behind.
        if (state == ReadState::finished && ch < helper->buffer.getNumChannels())
            juce::FloatVectorOperations::copy (dest + startOffsetInDestBuffer, helper->buffer.getReadPointer (ch), numSamples);
        else
            juce::FloatVectorOperations::clear (dest + startOffsetInDestBuffer, numSamples);
    }

    return state == ReadState::finished;
}
