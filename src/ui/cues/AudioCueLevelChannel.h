#pragma once

#include "cues/Cue.h"

#include <juce_gui_basics/juce_gui_basics.h>

class AudioCueLevelMatrix;

/**
    One fader of the page "Levels": the master (index 100) or an output pair, whose index is its first
    channel and which writes that channel and the next. It writes the matrix of its audio cue or audio
    fade cue; the matrix's change message reaches the player, the cue sends none. Message thread only.
*/
class AudioCueLevelChannel  : public juce::Component,
                              public juce::Slider::Listener
{
public:
    static constexpr int masterIndex = 100;

    AudioCueLevelChannel (int channelIndex, const juce::WeakReference<Cue>&);
    ~AudioCueLevelChannel() override;

    /** Shows the gain on the fader and in the value label, without notification. */
    void setLevel (double gain);

    /** Writes the fader's value into the matrix and announces the matrix's change. */
    void storeLevel (AudioCueLevelMatrix&);

    void paint (juce::Graphics&) override                    {}
    void resized() override;
    void sliderValueChanged (juce::Slider*) override;

    juce::Slider& getSlider() noexcept                       { return slider; }

    /** The matrix that the cue's faders write; null for other cues. */
    static AudioCueLevelMatrix* findMatrix (Cue*);

private:
    const int channelIndex;
    juce::WeakReference<Cue> cue;
    juce::Slider slider { "masterFader" };
    juce::Label valueLabel { "valueLabel", "-12.0" };
    juce::Label channelLabel { "channelLabel", "Master" };

    friend class AudioCueLevelsEditor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioCueLevelChannel)
};
