#pragma once

#include "ui/cues/PluginCueEditorContentBase.h"

#include <optional>

class GainChangeCue;
class IconButton;

/**
    The "Change Gain" page of a gain cue: the processor (plug-ins inside chains included), an input and
    an output gain knob with decibel read-outs that can be typed into, and the audio mute. Choosing a
    processor copies its present gains and mute into the cue.

    Gains stay within the knobs' range, 0 to 4 (+12.04 dB): a typed value is held to it, and text that is
    no finite number is refused. A stored gain outside the range (an older file) keeps its value and its
    read-out shows its true decibels while the knob stands at its end.
*/
class GainCueEditor  : public PluginCueEditorContentBase,
                       public juce::Button::Listener,
                       public juce::ComboBox::Listener,
                       public juce::Slider::Listener,
                       public juce::Label::Listener
{
public:
    GainCueEditor (Cue* cue, DataModule&);
    ~GainCueEditor() override;

    void paint (juce::Graphics&) override;

    void refreshFromCue() override;
    void getCurrentSettings() override;
    void comboBoxChanged (juce::ComboBox*) override;
    void sliderValueChanged (juce::Slider*) override;
    void labelTextChanged (juce::Label*) override;
    void buttonClicked (juce::Button*) override;

    static constexpr double maximumGain = 4.0;

    /** The gain that typed decibel text stands for, also beyond the knob's end: 0 unless the decibels
        are above -100 ("-inf" and "nan" too); nullopt when the gain would not be finite ("inf", or
        decibels past the stored float's range). Text without a number reads as 0 dB. */
    static std::optional<float> decibelTextToGain (const juce::String& text);

private:
    void setUpGainKnob (juce::Slider&, const juce::String& name, juce::uint32 fillColour);
    void setUpLabel (juce::Label&, const juce::String& name, const juce::String& text, bool isValue);

    /** The cue as its type, read anew at each use: null once the cue is gone. */
    GainChangeCue* gainCue() const;

    juce::ComboBox processorBox;
    juce::Label processorLabel;
    juce::Slider inputGainSlider, outputGainSlider;
    juce::Label labelInputGain, labelOutputGain, labelInputGainValue, labelOutputGainValue;
    std::unique_ptr<IconButton> audioMuteButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GainCueEditor)
};
