/*
 * Drives the graph from the device callback and keeps the transport state that the callback, the
 * play head and the controls share. audioDeviceAboutToStart sizes a scratch block; each callback
 * then clears the outputs, has the player render into that block, copies it out and advances the
 * position. Changes from direct calls, taps and beat clock go through the same atomics, which
 * getPosition turns into a play head reading without taking the lock.
 */
#include "engine/GraphProcessor.h"
#include "engine/Tempo.h"
#include "app/AppGlobals.h"
#include "app/SettingsKeys.h"

GraphProcessor::GraphProcessor()
{
    onChange = [this] (MBCtransportState state, double bpm) { handleBeatClock (state, bpm); };
}

GraphProcessor::~GraphProcessor()
{
    // The callback captures this and is held by a base class, so it outlasts the members declared
    // here; it is emptied before they go.
    onChange = nullptr;
}

// Audio thread: never locks (beyond the framework player's own callback lock), allocates, logs or waits.
void GraphProcessor::audioDeviceIOCallbackWithContext (const float* const* inputChannelData, int numInputChannels,
                                                       float* const* outputChannelData, int numOutputChannels,
                                                       int numSamples, const juce::AudioIODeviceCallbackContext& context)
{
    const juce::ScopedNoDenormals noDenormals;

    // Silence goes in first because both the mute and an early return from playGraph leave the
    // outputs unwritten.
    for (int channel = 0; channel < numOutputChannels; ++channel)
        juce::FloatVectorOperations::clear (outputChannelData[channel], numSamples);

    if (! engineMuted.load())
        playGraph (inputChannelData, numInputChannels, outputChannelData, numOutputChannels, numSamples, context);

    // The position moves after the graph has played, so getPosition gives the block's start during
    // processing: 48000 first, then 48512 after 512 samples. It also moves while the engine is
    // muted.
    if (playing.load())
        samplePosition.fetch_add (numSamples);
}

void GraphProcessor::playGraph (const float* const* inputChannelData, int numInputChannels, float* const* outputChannelData,
                                int numOutputChannels, int numSamples, const juce::AudioIODeviceCallbackContext& context)
{
    // A device that changed its format without telling stays silent rather than play into the open.
    if (numOutputChannels > blockOutput.getNumChannels() || numSamples > blockOutput.getNumSamples())
        return;

    auto* const* block = blockOutput.getArrayOfWritePointers();
    AudioProcessorPlayer::audioDeviceIOCallbackWithContext (inputChannelData, numInputChannels, block,
                                                            numOutputChannels, numSamples, context);

    for (int channel = 0; channel < numOutputChannels; ++channel)
        juce::FloatVectorOperations::copy (outputChannelData[channel], block[channel], numSamples);
}

void GraphProcessor::audioDeviceAboutToStart (juce::AudioIODevice* device)
{
    const auto numOutputs = device->getActiveOutputChannels().countNumberOfSetBits();
    // Sized before the base class starts, so that playGraph can compare each block with it and
    // need not allocate. A device with no active outputs still gets one channel.
    blockOutput.setSize (juce::jmax (1, numOutputs), juce::jmax (1, device->getCurrentBufferSizeSamples()));
    AudioProcessorPlayer::audioDeviceAboutToStart (device);
}

// Any audio or worker thread: lock-free and allocation-free.
juce::Optional<juce::AudioPlayHead::PositionInfo> GraphProcessor::getPosition() const
{
    // Loaded once, so that the samples, seconds and beats all describe the same moment. 88200
    // samples at 44100 Hz are 2 seconds, which at 120 bpm is a ppq of 4.
    const auto position = samplePosition.load();
    const auto seconds = (double) position / sampleRate.load();
    const auto bpm = tempoBpm.load();
    const auto ppq = bpm / 60.0 * seconds;

    PositionInfo info;
    info.setTimeInSamples (position);
    info.setTimeInSeconds (seconds);
    info.setBpm (bpm);
    info.setPpqPosition (ppq);

    const auto numerator = timeSigNumerator.load();
    const auto denominator = timeSigDenominator.load();

    // setTempoAndTimeSignature stores its values unchecked, so a zero can arrive here; the reading
    // then leaves out the signature and bar start instead of dividing by it.
    if (numerator >= 1 && denominator >= 1)
    {
        // The bar length is in quarter notes: 6/8 gives 6 * 4.0 / 8 = 3, so a ppq of 7.5 has its
        // last bar start at 6.
        const auto barLength = numerator * 4.0 / denominator;
        info.setTimeSignature (juce::AudioPlayHead::TimeSignature { numerator, denominator });
        info.setPpqPositionOfLastBarStart (std::floor (ppq / barLength) * barLength);
    }

    info.setIsPlaying (playing.load());
    return info;
}

//==============================================================================
void GraphProcessor::stop()
{
    const juce::ScopedLock sl (transportLock);
    playing = false;
    sendChangeMessage();
}

void GraphProcessor::play()
{
    const juce::ScopedLock sl (transportLock);
    playing = true;
    sendChangeMessage();
}

void GraphProcessor::rewind()
{
    const juce::ScopedLock sl (transportLock);
    // Only the position changes; a playing transport carries on from there.
    samplePosition = active.load() ? (juce::int64) offsetSamples.load() : 0;
    sendChangeMessage();
}

// Sends no change message itself, which leaves the announcement to the caller.
void GraphProcessor::storeTempo (double bpm)
{
    if (Tempo::isUsable (bpm))
    {
        const juce::ScopedLock sl (transportLock);
        tempoBpm = bpm;
    }
}

void GraphProcessor::setTempo (double bpm)
{
    storeTempo (bpm);
    sendChangeMessage();
}

void GraphProcessor::setTempoAndTimeSignature (int numerator, int denominator, double bpm)
{
    if (Tempo::isUsable (bpm))
    {
        // One hold of the lock covers all three stores, so no other writer that takes it can come
        // between them.
        const juce::ScopedLock sl (transportLock);
        tempoBpm = bpm;
        timeSigNumerator = numerator;
        timeSigDenominator = denominator;
    }

    sendChangeMessage();
}

void GraphProcessor::setTimeSignatureNumerator (int numerator)
{
    if (numerator > 0)
    {
        const juce::ScopedLock sl (transportLock);
        timeSigNumerator = numerator;
    }

    sendChangeMessage();
}

void GraphProcessor::setTimeSignatureDenominator (int denominator)
{
    if (denominator > 0)
    {
        const juce::ScopedLock sl (transportLock);
        timeSigDenominator = denominator;
    }

    sendChangeMessage();
}

void GraphProcessor::tapTempo()
{
    const auto maxTapCount = appSettings != nullptr ? appSettings->getIntValue (SettingsKeys::maxTapCount, SettingsDefaults::maxTapCount) : SettingsDefaults::maxTapCount;
    const auto useAllTaps = appSettings != nullptr && appSettings->getIntValue (SettingsKeys::useAllTaps, (int) SettingsDefaults::useAllTaps) != 0;

    // The tap's own change message, delivered later, shows listeners the new tempo.
    if (auto tempo = registerTap (juce::Time::getMillisecondCounterHiRes(), maxTapCount, useAllTaps))
        storeTempo (*tempo);
}

void GraphProcessor::handleBeatClock (MBCtransportState state, double bpm)
{
    if (state == Stop)
    {
        // A repeated Stop finds the transport halted and does not rewind again, so a position set
        // since then is kept.
        if (playing.load())
        {
            // Stopping first keeps later blocks from advancing the position that rewind sets.
            stop();
            rewind();
        }
    }
    else if (! playing.load())
    {
        // Any state other than Stop leads here, but only a halted transport is started.
        play();
    }

    storeTempo (bpm);
    sendChangeMessage();
}
