/*
 * Shows a gain cue in knobs, read-outs, a processor chooser and a mute button, and writes the
 * user's edits back. Data runs two ways: refreshFromCue copies the cue into the controls without
 * notifications, and the listener callbacks copy one control's change into the cue. The callbacks
 * fetch the cue anew through gainCue() and do nothing when it is null. Knob moves go through
 * setGainsSilently and set their own read-out, while typed decibels and the mute go through
 * setTargets.
 */
#include "ui/cues/GainCueEditor.h"

#include "cues/GainChangeCue.h"
#include "processors/VmProcessorBase.h"
#include "ui/look/GainToDecibelText.h"
#include "ui/look/IconButton.h"
#include "ui/look/ProcessorStateButtonSpecs.h"
#include "ui/panels/NavigatorImages.h"

#include <cmath>

GainCueEditor::GainCueEditor (Cue* c, DataModule& dm)
    : PluginCueEditorContentBase (c, dm)
{
    setUpProcessorChooser (processorBox, processorLabel);
    processorBox.setBounds (6, 19, 306, 24);
    processorBox.addListener (this);
    processorLabel.setBounds (3, 2, 150, 15);

    setUpGainKnob (inputGainSlider, "inputGainSlider", 0xff25a7fc);
    inputGainSlider.setBounds (12, 66, 52, 52);
    setUpGainKnob (outputGainSlider, "outputGainSlider", 0xfffca525);
    outputGainSlider.setBounds (134, 66, 52, 52);

    setUpLabel (labelInputGain, "labelInputGain", "Input Gain", false);
    labelInputGain.setBounds (64, 64, 70, 15);
    setUpLabel (labelOutputGain, "labelOutputGain", "Output Gain", false);
    labelOutputGain.setBounds (183, 64, 70, 15);
    setUpLabel (labelInputGainValue, "labelInputGainValue", "0.0 db", true);
    labelInputGainValue.setBounds (64, 81, 70, 15);
    setUpLabel (labelOutputGainValue, "labelOutputGainValue", "0.0 db", true);
    labelOutputGainValue.setBounds (183, 81, 70, 15);

    audioMuteButton = std::make_unique<IconButton> ("audioMuteButton", juce::String());
    ProcessorStateButtonSpecs::apply (ProcessorStateButtonSpecs::get (ProcessorStateButtonSpecs::State::audioMute),
                                      *audioMuteButton, NavigatorImages::create);
    audioMuteButton->setBounds (257, 70, 40, 40);
    audioMuteButton->addListener (this);

    // The children are of several types, and a braced list needs one element type, hence the
    // casts.
    for (juce::Component* child : { (juce::Component*) &processorBox, (juce::Component*) &processorLabel,
                                    (juce::Component*) &inputGainSlider, (juce::Component*) &outputGainSlider,
                                    (juce::Component*) &labelInputGain, (juce::Component*) &labelOutputGain,
                                    (juce::Component*) &labelInputGainValue, (juce::Component*) &labelOutputGainValue,
                                    (juce::Component*) audioMuteButton.get() })
        addAndMakeVisible (child);

    setTestIdsFromNames (*this);
    setSize (600, 400);
    // Comes last because it writes into the controls and dereferences audioMuteButton, which must
    // exist by then.
    refreshFromCue();
}

// Defined here, where IconButton is a complete type; the header only declares it, and the
// unique_ptr needs the full type to delete it.
GainCueEditor::~GainCueEditor() = default;

void GainCueEditor::setUpGainKnob (juce::Slider& knob, const juce::String& name, juce::uint32 fillColour)
{
    knob.setName (name);
    // An interval of 0 lets the knob move without steps.
    knob.setRange (0.0, maximumGain, 0.0);
    knob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    knob.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    // Puts gain 1.0, that is 0 dB, at the middle of the travel. With the range 0 to 4 the gain is
    // 4 times the square of the position: 0.5 gives 1.0 and 0.75 gives 2.25. The skew is worked
    // out from the range, so setRange has to come first.
    knob.setSkewFactorFromMidPoint (1.0);
    knob.setDoubleClickReturnValue (true, 1.0);
    knob.setColour (juce::Slider::rotarySliderFillColourId, juce::Colour (fillColour));
    knob.addListener (this);
}

void GainCueEditor::setUpLabel (juce::Label& label, const juce::String& name, const juce::String& text, bool isValue)
{
    label.setName (name);
    label.setText (text, juce::dontSendNotification);
    styleLabel (label);
    label.setColour (juce::Label::textColourId, juce::Colours::white);

    if (isValue)
    {
        // A double click opens the read-out for typing, a single click does not, and clicking
        // elsewhere keeps the typed text instead of discarding it.
        label.setEditable (false, true, false);
        label.addListener (this);
    }
}

void GainCueEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff2e2e2e));
    g.setColour (juce::Colours::black);
    g.drawRoundedRectangle (6.0f, 54.0f, 308.0f, 73.0f, 10.0f, 2.0f);
}

void GainCueEditor::refreshFromCue()
{

    if (gainCue() == nullptr)
        return;

    fillProcessorChooser (processorBox, *gainCue(), true);
    // Without dontSendNotification the knob would report back through sliderValueChanged and
    // overwrite the cue with its limited value: a stored gain of 5 would become 4.
    inputGainSlider.setValue (gainCue()->getInputGain(), juce::dontSendNotification);
    outputGainSlider.setValue (gainCue()->getOutputGain(), juce::dontSendNotification);
    audioMuteButton->setToggleState (gainCue()->getAudioMute(), juce::dontSendNotification);

    // The knobs' values: a stored gain beyond the knob's end shows as the end.
    labelInputGainValue.setText (gainToDecibelText (inputGainSlider.getValue()), juce::dontSendNotification);
    labelOutputGainValue.setText (gainToDecibelText (outputGainSlider.getValue()), juce::dontSendNotification);
}

// Copies the chosen processor's present gains and mute into the cue in one call. With no such
// processor the cue stays as it is.
void GainCueEditor::getCurrentSettings()
{
    auto processor = findProcessor (processorBox.getSelectedId());

    if (processor != nullptr && gainCue() != nullptr)
        gainCue()->setTargets (processor->getInputGain(), processor->getOutputGain(), processor->isAudioMuted());

    // Runs even when nothing was copied, so the controls end up showing what the cue holds.
    refreshFromCue();
}

void GainCueEditor::comboBoxChanged (juce::ComboBox* box)
{
    if (box != &processorBox || gainCue() == nullptr)
        return;

    takeChosenProcessor (*gainCue(), processorBox);
}

void GainCueEditor::sliderValueChanged (juce::Slider* knob)
{
    if (gainCue() == nullptr || (knob != &inputGainSlider && knob != &outputGainSlider))
        return;

    const auto isInput = knob == &inputGainSlider;
    const auto value = (float) knob->getValue();
    // The gain of the knob that did not move comes from the cue, not from the other knob, which
    // may stand at its end. With an output gain of 5 stored, turning the input to 0.5 passes 0.5
    // and 5, not 0.5 and 4.
    gainCue()->setGainsSilently (isInput ? value : gainCue()->getInputGain(), isInput ? gainCue()->getOutputGain() : value);
    (isInput ? labelInputGainValue : labelOutputGainValue).setText (gainToDecibelText (value), juce::dontSendNotification);
}

// Only the leading number counts, so a unit left in the text does no harm: "-6 db" gives about
// 0.501, "0.0 db" gives 1.0 and "-100" gives 0.
std::optional<float> GainCueEditor::decibelTextToGain (const juce::String& text)
{
    // "inf" and "nan" read as numbers. Decibels that are not above the floor, "nan" among them, give
    // silence; "inf", or a number that overflows the stored float, would store an infinite gain.
    const auto gain = (float) juce::Decibels::decibelsToGain (text.getDoubleValue(), -100.0);

    if (! std::isfinite (gain))
        return std::nullopt;

    return gain;
}

void GainCueEditor::labelTextChanged (juce::Label* label)
{
    if (gainCue() == nullptr || (label != &labelInputGainValue && label != &labelOutputGainValue))
        return;

    // The optional is tested for presence, not for its value, so a typed silence (gain 0) is
    // stored like any other gain.
    if (auto gain = decibelTextToGain (label->getText()))
    {
        const auto isInput = label == &labelInputGainValue;
        // The knob's range is not applied at this point: "20" reaches setTargets as gain 10. The
        // other gain and the mute are passed back as the cue holds them.
        gainCue()->setTargets (isInput ? *gain : gainCue()->getInputGain(), isInput ? gainCue()->getOutputGain() : *gain,
                             gainCue()->getAudioMute());
    }
    else
    {
        // The refused text still stands in the label; this puts the cue's value back over it.
        refreshFromCue();
    }
}

void GainCueEditor::buttonClicked (juce::Button* button)
{
    // The new state is the opposite of the cue's own mute, not of the button's toggle state, so
    // the cue decides even if the button shows something else.
    if (button == audioMuteButton.get() && gainCue() != nullptr)
        gainCue()->setTargets (gainCue()->getInputGain(), gainCue()->getOutputGain(), ! gainCue()->getAudioMute());
}

GainChangeCue* GainCueEditor::gainCue() const
{
    // Also null when the cue is of another type, so callers test the result before using it.
    return dynamic_cast<GainChangeCue*> (cue.get());
}
