#include "engine/AudioCuePlayer.h"
#include "engine/BoundedAudioFileReader.h"
#include "engine/CueSampleLimit.h"
#include "cues/AudioCue.h"
#include "cues/AudioCueLevelMatrix.h"

#include <cmath>

//==============================================================================
void AudioCuePlayer::GainSet::copyFrom (const AudioCueLevelMatrix& matrix) noexcept
{
    for (int i = 0; i < numOutputs; ++i)
        gains[(size_t) i].store (matrix.getGain (i), std::memory_order_relaxed);
}

void AudioCuePlayer::GainSet::copyFrom (const GainSet& other) noexcept
{
    for (int i = 0; i < numOutputs; ++i)
        gains[(size_t) i].store (other.get (i), std::memory_order_relaxed);
}

//==============================================================================
juce::AudioProcessor::BusesProperties AudioCuePlayer::getPlayerBuses()
{
    return BusesProperties()
               .withOutput ("Output", juce::AudioChannelSet::discreteChannels (AudioCuePlayer::numOutputs), true);
}

AudioCuePlayer::AudioCuePlayer (juce::TimeSliceThread& thread)
    : ProcessorWithoutExtras (getPlayerBuses()),
      readerSource (thread)
{
    transport.addChangeListener (this);
    formatManager.registerBasicFormats();
    setPlayConfigDetails (0, numOutputs, getSampleRate(), getBlockSize());
    addChangeListener (this);
    fadeStartLevels.copyFrom (AudioCueLevelMatrix());
}

AudioCuePlayer::~AudioCuePlayer()
{
    removeChangeListener (this);
    transport.removeChangeListener (this);
    detachSource();

    if (levels != nullptr)      levels->removeChangeListener (this);
    if (fadeTarget != nullptr)  fadeTarget->removeChangeListener (this);

    masterReference.clear();
}

//==============================================================================
bool AudioCuePlayer::isActive() const noexcept
{
    return paused.load() || finished.load() || transport.isPlaying();
}

Cue* AudioCuePlayer::getCue() const noexcept
{
    return cue.get();
}

void AudioCuePlayer::setCue (Cue* newCue)
{
    // Whatever still plays belongs to the previous cue, which must end as done.
    if (newCue != cue.get())
        halt();

    cue = newCue;
}

AudioCue* AudioCuePlayer::getAudioCue() const noexcept
{
    return dynamic_cast<AudioCue*> (cue.get());
}

void AudioCuePlayer::markCueDone()
{
    if (auto* audioCue = getAudioCue())
        audioCue->setPlaybackDone (true);
}

void AudioCuePlayer::halt()
{
    if (! isActive())
        return;

    // While the flag is up the engine keeps processing the player (mixing nothing), so the transport
    // sees the next block and confirms the stop at once instead of giving up after a second.
    finished = true;
    transport.stop();
    finished = false;
    paused = false;
    markCueDone();
}

void AudioCuePlayer::pause()
{
    paused = true;
    loaded = true;
    transport.stop();
}

void AudioCuePlayer::rewind()
{
    if (sourceAttached && ! transport.isPlaying())
        transport.setPosition (inPoint.load());
}

//==============================================================================
void AudioCuePlayer::loadCue()
{
    halt();
    finished = false;
    paused = false;

    auto* audioCue = getAudioCue();

    if (audioCue == nullptr)
        return;

    useLevels (audioCue->getLevels());

    const auto& path = audioCue->getAudioFileName();
    auto opened = BoundedAudioFileReader::open (formatManager, path.isEmpty() ? juce::File() : juce::File (path));
    audioCue->setFileProblem (opened.problem);
    auto& newReader = opened.reader;
    failureTold = heldSamplesTold = false;

    // The transport must let go of the stream before the reader under it goes.
    detachSource();

    // The stream reads ahead the very section a start plays, so a start has nothing to read anew.
    settleOutPoint (*audioCue, newReader != nullptr ? (double) newReader->lengthInSamples / newReader->sampleRate : 0.0);

    if (newReader == nullptr)
    {
        readerSource.attach (nullptr, 0, 0, false);
        return;
    }

    const auto rate = newReader->sampleRate;
    fileChannels = (int) newReader->numChannels;

    // The streaming thread reads ahead, so the transport needs no buffer or thread of its own. Taking
    // a source rewinds it to 0; the file comes after, so the stream reads ahead from the in point.
    transport.setSource (&readerSource, 0, nullptr, rate, numOutputs);
    readerSource.attach (std::move (newReader), (juce::int64) (inPoint.load() * rate), std::llround (outPoint.load() * rate), looping.load());
    sourceAttached = true;
    prepareTransport();
    loaded = true;
}

void AudioCuePlayer::start()
{
    // A run whose end the engine's tick has not handled yet ends now, or that tick would end this one.
    if (finished.load())
        halt();

    if (paused.load() && loaded)
    {
        paused = false;
        transport.start();
        return;
    }

    paused = false;
    auto* audioCue = getAudioCue();

    if (audioCue == nullptr)
        return;

    useLevels (audioCue->getLevels());
    audioCue->setPlaybackDone (false);
    settleOutPoint (*audioCue, sourceAttached ? transport.getLengthInSeconds() : 0.0);

    if (! sourceAttached || tellFailure())
        return;

    applySection();
    transport.setPosition (inPoint.load());
    transport.start();
}

void AudioCuePlayer::stop (bool releaseCue)
{
    halt();
    transport.stop();
    detachSource();

    if (releaseCue)
    {
        if (auto* audioCue = getAudioCue())
            audioCue->setPlayer (nullptr);

        cue = nullptr;
    }

    loaded = false;
}

bool AudioCuePlayer::needsFile() const noexcept
{
    return ! sourceAttached.load() || (readerSource.hasFailed() && ! readerSource.hasAbandonedRead());
}

void AudioCuePlayer::detachSource()
{
    transport.setSource (nullptr);
    sourceAttached = false;
}

void AudioCuePlayer::setLooping (bool shouldLoop)
{
    looping = shouldLoop;
    updateSection();
}

void AudioCuePlayer::setInPoint (double seconds)
{
    inPoint = seconds;
    updateSection();
}

void AudioCuePlayer::setOutPoint (double seconds)
{
    outPoint = seconds;
    updateSection();
}

void AudioCuePlayer::setPositionSeconds (double seconds)
{
    if (sourceAttached)
        transport.setPosition (seconds);
}

void AudioCuePlayer::updateSection()
{
    if (sourceAttached)
        applySection();
}

void AudioCuePlayer::applySection()
{
    const auto rate = readerSource.getFileSampleRate();
    // The in point truncates as the transport's position does, so a stream read ahead there stays.
    readerSource.setSection ((juce::int64) (inPoint.load() * rate), std::llround (outPoint.load() * rate), looping.load());
}

void AudioCuePlayer::settleOutPoint (AudioCue& audioCue, double length)
{
    looping = audioCue.isLooping();

    if (audioCue.getOutPoint() != 0.0)
    {
        outPoint = juce::jmin (length, audioCue.getOutPoint());
    }
    else if (sourceAttached)
    {
        // An out point of 0 means the end of the file, which the cue takes over when it plays, not when it loads.
        audioCue.setOutPoint (length);
        outPoint = length;
    }
    else
    {
        outPoint = 0.0;
    }

    inPoint = audioCue.getInPoint();
}

//==============================================================================
void AudioCuePlayer::useLevels (std::shared_ptr<AudioCueLevelMatrix> newLevels)
{
    if (fadeTarget != nullptr)
        fadeTarget->removeChangeListener (this);

    if (levels != nullptr)
        levels->removeChangeListener (this);

    fadeTarget.reset();
    levels = std::move (newLevels);
    fadeProgress = 0.0f;

    if (levels != nullptr)
    {
        levels->addChangeListener (this);
        levelGains.copyFrom (*levels);
    }

    gainMode = (gainMode.load() & ~(juce::uint32) modeMask) | levelsMode;
}

void AudioCuePlayer::beginFade (std::shared_ptr<AudioCueLevelMatrix> target)
{
    takeOverCompletedFade();

    // The fade starts from what sounds now, which is mid-way when another fade was running.
    const auto mode = gainMode.load();
    const auto p = fadeProgress.load();

    for (int i = 0; i < numOutputs; ++i)
    {
        const auto now = (mode & modeMask) == fadingMode ? fadeTargetGains.get (i) * p + (1.0f - p) * fadeStartLevels.get (i)
                                                         : levelGains.get (i);
        fadeStartLevels.gains[(size_t) i].store (now, std::memory_order_relaxed);
    }

    if (fadeTarget != nullptr)
        fadeTarget->removeChangeListener (this);

    fadeTarget = std::move (target);

    if (fadeTarget == nullptr)
    {
        gainMode = (mode & ~(juce::uint32) modeMask) | levelsMode;
        return;
    }

    fadeTarget->addChangeListener (this);
    fadeTargetGains.copyFrom (*fadeTarget);
    fadeProgress = 0.0f;
    gainMode = ((mode & ~(juce::uint32) modeMask) + (modeMask + 1)) | fadingMode;
}

std::shared_ptr<AudioCueLevelMatrix> AudioCuePlayer::getLevels()
{
    takeOverCompletedFade();
    return levels;
}

std::shared_ptr<AudioCueLevelMatrix> AudioCuePlayer::getFadeTarget()
{
    takeOverCompletedFade();
    return fadeTarget;
}

void AudioCuePlayer::takeOverCompletedFade()
{
    const auto mode = gainMode.load();

    if ((mode & modeMask) != fadeCompletedMode)
        return;

    // The audio thread mixes with the target's gains until the mode changes, so copy them first.
    levelGains.copyFrom (fadeTargetGains);

    if (levels != nullptr)
        levels->removeChangeListener (this);

    levels = std::move (fadeTarget);
    gainMode = (mode & ~(juce::uint32) modeMask) | levelsMode;
}

void AudioCuePlayer::handlePendingAudioEvents()
{
    takeOverCompletedFade();

    // The file's stream gave up a read: the cue ends, silent, and says why.
    if (tellFailure())
    {
        halt();
        return;
    }

    if (readerSource.hasHeldSamples() && ! heldSamplesTold)
    {
        heldSamplesTold = true;

        if (auto* audioCue = getAudioCue())
            audioCue->setFileProblem ("the file holds samples beyond +12 dBFS or not numbers; they are held");
    }

    if (finished.load())
        sendSynchronousChangeMessage();
}

bool AudioCuePlayer::tellFailure()
{
    if (! sourceAttached || ! readerSource.hasFailed())
        return false;

    if (! failureTold)
    {
        failureTold = true;

        if (auto* audioCue = getAudioCue())
            audioCue->setFileProblem (readerSource.getProblem());
    }

    return true;
}

//==============================================================================
void AudioCuePlayer::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    setPlayConfigDetails (0, numOutputs, sampleRate, maximumExpectedSamplesPerBlock);

    // Room for any file the transport plays, held between blocks: loading a file never resizes it
    // under a block that is still running, and the audio thread never allocates it.
    scratch.setSize (numOutputs, juce::jmax (1, maximumExpectedSamplesPerBlock));

    if (readerSource.hasFile())
        prepareTransport();
}

void AudioCuePlayer::prepareTransport()
{
    transport.prepareToPlay (juce::jmax (1, getBlockSize()), getSampleRate() > 0.0 ? getSampleRate() : 44100.0);
}

void AudioCuePlayer::computeGains (std::array<float, numOutputs>& g) noexcept
{
    const auto mode = gainMode.load();

    if ((mode & modeMask) == levelsMode)
    {
        for (int i = 0; i < numOutputs; ++i)
            g[(size_t) i] = levelGains.get (i);

        return;
    }

    if ((mode & modeMask) == fadeCompletedMode)
    {
        for (int i = 0; i < numOutputs; ++i)
            g[(size_t) i] = fadeTargetGains.get (i);

        return;
    }

    const auto p = fadeProgress.load();

    for (int i = 0; i < numOutputs; ++i)
        g[(size_t) i] = fadeTargetGains.get (i) * p + (1.0f - p) * fadeStartLevels.get (i);

    if (p >= 1.0f)
    {
        auto expected = mode;
        gainMode.compare_exchange_strong (expected, (mode & ~(juce::uint32) modeMask) | fadeCompletedMode);
    }
}

void AudioCuePlayer::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // Audio thread: no locks of its own, no allocation, no logging, no waiting.
    if (! sourceAttached.load())
        return;

    const auto numSamples = juce::jmin (buffer.getNumSamples(), scratch.getNumSamples());
    jassert (numSamples == buffer.getNumSamples());

    // A view of the file's channels only; a buffer of fewer than 32 channels refers without allocating.
    const auto sourceChannels = juce::jlimit (1, numOutputs, fileChannels.load());
    juce::AudioBuffer<float> fileAudio (scratch.getArrayOfWritePointers(), sourceChannels, numSamples);

    channelInfo.buffer = &fileAudio;
    channelInfo.startSample = 0;
    channelInfo.numSamples = numSamples;
    readerSource.beginBlock();
    transport.getNextAudioBlock (channelInfo);

    if (finished.load())
        return;

    // The end of a section that does not loop ends the play, on the engine's message-thread tick.
    if (readerSource.hasReachedEnd())
    {
        finished = true;
        return;
    }

    // A looping section's block that reaches its end plays nothing; the stream goes on from the in point.
    if (readerSource.hasLoopedInBlock())
        return;

    std::array<float, numOutputs> gains;
    computeGains (gains);

    const auto numChannels = juce::jmin (numOutputs, buffer.getNumChannels());

    for (int i = 0; i < numChannels; ++i)
    {
        // A gain of 0 adds nothing. What the cue adds is held within the bound whatever the file and the
        // gains hold: the transport's resampler may overshoot a held file, and a damaged project's gain
        // may be huge.
        const auto gain = gains[(size_t) i];

        if (gain == 0.0f)
            continue;

        const auto* source = fileAudio.getReadPointer (i % sourceChannels);
        auto* output = buffer.getWritePointer (i);

        for (int s = 0; s < numSamples; ++s)
            output[s] += CueSampleLimit::apply (source[s] * gain);
    }
}

//==============================================================================
void AudioCuePlayer::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &transport)
    {
        if (loaded && ! looping.load() && readerSource.hasFile()
             && readerSource.getNextReadPosition() > readerSource.getTotalLength() + 1
             && ! readerSource.isLooping())
            stop (true);

        sendChangeMessage();
        return;
    }

    if (source == this)
    {
        if (finished.load())
        {
            transport.stop();
            finished = false;
            paused = false;
            markCueDone();
        }

        return;
    }

    takeOverCompletedFade();

    if (levels.get() == source)
        levelGains.copyFrom (*levels);

    if (fadeTarget.get() == source)
        fadeTargetGains.copyFrom (*fadeTarget);
}
