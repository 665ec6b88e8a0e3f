#pragma once

#include "ui/cues/CueEditorContentBase.h"

class AudioCueLevelChannel;
class AudioCueLevelMatrix;

/**
    The page "Levels" of an audio cue (the cue's own levels) and of an audio fade cue (the levels it
    fades to, with the cue to fade and whether that cue stops at the end): a master fader and eight
    output-pair faders. Message thread only.
*/
class AudioCueLevelsEditor  : public CueEditorContentBase,
                              public juce::Button::Listener,
                              public juce::ComboBox::Listener
{
public:
    AudioCueLevelsEditor (Cue*, DataModule&, bool isFadeCue);
    ~AudioCueLevelsEditor() override;

    void refreshFromCue() override;
    void comboBoxChanged (juce::ComboBox*) override;
    void buttonClicked (juce::Button*) override;

    void paint (juce::Graphics&) override                    {}
    void resized() override;

private:
    void showLevels (const AudioCueLevelMatrix&);
    void refreshTargets();

    juce::OwnedArray<AudioCueLevelChannel> channelStrips;
    std::unique_ptr<AudioCueLevelChannel> masterStrip;
    const bool isFadeCue;
    juce::ValueTree cuesTree;
    juce::ComboBox targetBox { "cmbTarget" };
    juce::Label targetLabel { "labelTarget", "Cue to fade:" };
    juce::ToggleButton stopAfterFadeButton { "Stop cue after fade" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioCueLevelsEditor)
};
