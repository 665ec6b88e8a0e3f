/*
 * Reduces each audio block to one peak level and one clip flag per channel for meters to poll. The
 * audio thread writes both lists through updateLevels(), and the message thread resizes them in
 * setNumChannels(). The levelsBusy flag keeps these two apart: the audio side tries once and gives
 * up, the other side spins until it succeeds. The getters and clearClipIndicators() do not take
 * the flag, which works because they belong to the same thread as the resizing.
 */
#include "processors/MeterSource.h"
#include "processors/MeterActivityWake.h"

#include <thread>

// Atomics cannot be copied, so the list elements need these two operations. Level and clip are
// copied one after the other, not as a single step.
MeterSource::LevelData::LevelData (const LevelData& other) noexcept
{
    *this = other;
}

MeterSource::LevelData& MeterSource::LevelData::operator= (const LevelData& other) noexcept
{
    level = other.level.load();
    clip = other.clip.load();
    return *this;
}

MeterSource::~MeterSource()
{
    // Meters holding weak references must see the source gone before its lists are freed.
    masterReference.clear();
}

//==============================================================================
// Audio thread: never locks, allocates, logs or waits.

void MeterSource::updateInputLevels (const juce::AudioBuffer<float>& buffer) noexcept
{
    updateLevels (inputLevels, buffer);
}

void MeterSource::updateOutputLevels (const juce::AudioBuffer<float>& buffer) noexcept
{
    updateLevels (outputLevels, buffer);
}

void MeterSource::updateLevels (juce::Array<LevelData>& levels, const juce::AudioBuffer<float>& buffer) noexcept
{
    // Try once: while the lists are being resized this block is simply not measured.
    bool expected = false;

    if (! levelsBusy.compare_exchange_strong (expected, true))
        return;

    // Levels beyond the buffer's channels keep their last value and do not decay.
    const auto numChannels = juce::jmin (buffer.getNumChannels(), levels.size());
    bool shows = false;

    for (int channel = 0; channel < numChannels; ++channel)
    {
        const auto peak = buffer.hasBeenCleared() ? 0.0f
                                                  : buffer.getMagnitude (channel, 0, buffer.getNumSamples());
        auto& data = levels.getReference (channel);

        // The clip flag latches: quieter blocks leave it set until clearClipIndicators().
        if (peak > clipThreshold)
            data.clip = true;

        const auto stored = data.level.load();
        // A stored 0.5 followed by peaks of 0.2 gives 0.45, then 0.405. The decay is per block, so
        // larger blocks fall more slowly in time.
        data.level = peak > stored ? peak : stored * levelDecay;
        shows = shows || peak >= silenceLevel;
    }

    levelsBusy = false;

    if (shows)
        MeterActivityWake::activityStarted();
}

void MeterSource::updateMidiActivity (const juce::MidiBuffer& blockMidi) noexcept
{
    // Testing and decrementing are separate steps; no other method writes the counter, so it stops
    // at 0.
    if (! blockMidi.isEmpty())
    {
        midiActivity = fullMidiActivity;
        MeterActivityWake::activityStarted();
    }
    else if (midiActivity.load() > 0)
        --midiActivity;
}

//==============================================================================
void MeterSource::lockLevels() noexcept
{
    // The audio thread holds the lists for one block's measurement at most.
    for (bool expected = false; ! levelsBusy.compare_exchange_weak (expected, true); expected = false)
        std::this_thread::yield();
}

void MeterSource::setNumChannels (int numInputs, int numOutputs)
{
    lockLevels();

    inputLevels.resize (numInputs);
    outputLevels.resize (numOutputs);
    levelsBusy = false;

    sendChangeMessage();
}

float MeterSource::getInputLevel (int channel) const noexcept
{
    // The channel must be below getNumInputLevels(), since getReference() checks its index by
    // assertion only.
    return inputLevels.getReference (channel).level.load();
}

float MeterSource::getOutputLevel (int channel) const noexcept
{
    return outputLevels.getReference (channel).level.load();
}

bool MeterSource::getInputClip (int channel) const noexcept
{
    return inputLevels.getReference (channel).clip.load();
}

bool MeterSource::getOutputClip (int channel) const noexcept
{
    return outputLevels.getReference (channel).clip.load();
}

void MeterSource::clearClipIndicators() noexcept
{
    for (auto& data : inputLevels)
        data.clip = false;

    for (auto& data : outputLevels)
        data.clip = false;

    // Sleeping meters would keep showing the boxes.
    MeterActivityWake::wakeListeners();
}
