#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>
#include <atomic>

//==============================================================================
/**
    The audio levels of one processor: a decaying peak level and a clip indicator per input and output
    channel, and a MIDI activity counter.

    The audio thread measures every processed block, whether or not a meter shows the levels; the
    meters poll on the message thread. Measuring never waits: while the message thread resizes the
    lists, the audio thread skips that block. The change message announces new channel counts only.
*/
class MeterSource  : public juce::ChangeBroadcaster
{
public:
    MeterSource() = default;
    ~MeterSource() override;

    /** One channel's meter value. */
    struct LevelData
    {
        LevelData() = default;
        LevelData (const LevelData& other) noexcept;
        LevelData& operator= (const LevelData& other) noexcept;

        std::atomic<float> level { 0.0f };
        std::atomic<bool> clip { false };
    };

    static constexpr float clipThreshold = 0.98f;
    static constexpr float levelDecay = 0.9f;
    static constexpr int fullMidiActivity = 100;

    /** Levels below it show as silence; a block measured at or above it wakes sleeping meters
        (MeterActivityWake), as does a block with MIDI. */
    static constexpr float silenceLevel = 0.0001f;

    //==============================================================================
    // Audio thread: these never lock, allocate, log or wait.

    void updateInputLevels (const juce::AudioBuffer<float>& buffer) noexcept;
    void updateOutputLevels (const juce::AudioBuffer<float>& buffer) noexcept;

    /** 100 after a block that carried MIDI, else one less than before, down to 0. */
    void updateMidiActivity (const juce::MidiBuffer& blockMidi) noexcept;

    //==============================================================================
    // Message thread.

    /** Resizes both lists (existing entries keep their values) and announces the change. */
    void setNumChannels (int numInputs, int numOutputs);

    int getNumInputLevels() const noexcept               { return inputLevels.size(); }
    int getNumOutputLevels() const noexcept              { return outputLevels.size(); }
    float getInputLevel (int channel) const noexcept;
    float getOutputLevel (int channel) const noexcept;
    bool getInputClip (int channel) const noexcept;
    bool getOutputClip (int channel) const noexcept;

    /** Not on the audio thread; wakes sleeping meters (MeterActivityWake) so they show the change. */
    void clearClipIndicators() noexcept;

    /** 0 to 100; the activity indicator shows it as a brightness of midiActivity / 100. */
    int getMidiActivity() const noexcept                 { return midiActivity.load(); }

private:
    void updateLevels (juce::Array<LevelData>& levels, const juce::AudioBuffer<float>& buffer) noexcept;
    void lockLevels() noexcept;

    std::atomic<int> midiActivity { 0 };
    std::atomic<bool> levelsBusy { false };
    juce::Array<LevelData> inputLevels, outputLevels;

    JUCE_DECLARE_WEAK_REFERENCEABLE (MeterSource)
    JUCE_DECLARE_NON_COPYABLE (MeterSource)
};
