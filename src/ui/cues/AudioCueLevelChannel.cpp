/*
 * Ties one vertical fader to the level matrix of an audio cue or audio fade cue. A drag arrives
 * through the slider callback, which looks the matrix up afresh from the weakly held cue, writes
 * the gain and updates the decibel text. In the other direction the page pushes gains in with
 * notification off, so showing a level does not write it back.
 */
#include "ui/cues/AudioCueLevelChannel.h"
#include "cues/AudioCue.h"
#include "cues/AudioFadeCue.h"
#include "ui/cues/CueEditorContentBase.h"
#include "ui/look/GainToDecibelText.h"

AudioCueLevelChannel::AudioCueLevelChannel (int index, const juce::WeakReference<Cue>& c)
    : channelIndex (index), cue (c)
{
    slider.setSliderStyle (juce::Slider::LinearVertical);
    slider.setRange (0.0, 2.0, 0.0);
    // The skew below 1 gives low gains more of the travel: unity lies at 0.5^0.3, about 81 percent
    // of the way up.
    slider.setSkewFactor (0.3, false);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    slider.setTooltip ("Master Volume");
    slider.addListener (this);

    channelLabel.setTooltip ("Volume");

    for (auto* label : { &valueLabel, &channelLabel })
    {
        CueEditorContentBase::styleLabel (*label, 13.0f);
        label->setJustificationType (juce::Justification::centred);
    }

    addAndMakeVisible (slider);
    addAndMakeVisible (valueLabel);
    addAndMakeVisible (channelLabel);
    CueEditorContentBase::setTestIdsFromNames (*this);
    setSize (600, 400);
}

AudioCueLevelChannel::~AudioCueLevelChannel()
{
    slider.removeListener (this);
}

AudioCueLevelMatrix* AudioCueLevelChannel::findMatrix (Cue* c)
{
    if (auto* audioCue = dynamic_cast<AudioCue*> (c))
        return audioCue->getLevels().get();

    if (auto* fadeCue = dynamic_cast<AudioFadeCue*> (c))
        return fadeCue->getLevels().get();

    return nullptr;
}

void AudioCueLevelChannel::setLevel (double gain)
{
    slider.setValue (gain, juce::dontSendNotification);
    valueLabel.setText (gainToDecibelText (gain), juce::dontSendNotification);
}

void AudioCueLevelChannel::storeLevel (AudioCueLevelMatrix& matrix)
{
    const auto value = slider.getValue();

    if (channelIndex == masterIndex)
    {
        matrix.setMasterLevel (value);
    }
    else
    {
        // Both channels of a pair get one value: index 4 writes channels 4 and 5, counted from
        // zero.
        matrix.setChannelLevel (channelIndex, (float) value);
        matrix.setChannelLevel (channelIndex + 1, (float) value);
    }

    matrix.sendChangeMessage();
    valueLabel.setText (gainToDecibelText (value), juce::dontSendNotification);
}

void AudioCueLevelChannel::resized()
{
    const auto w = getWidth(), h = getHeight();
    slider.setBounds (juce::roundToInt (w * 0.1955), 13, juce::roundToInt (w * 0.6068), h - 40);
    // Alt-click works like a double-click; either notifies the listener, so the reset to unity is
    // stored as a drag is.
    slider.setDoubleClickReturnValue (true, 1.0, juce::ModifierKeys::altModifier);
    valueLabel.setBounds (0, h - 16, w, 16);
    channelLabel.setBounds (0, 0, w, 10);
}

void AudioCueLevelChannel::sliderValueChanged (juce::Slider* changed)
{
    if (changed != &slider)
        return;

    // A deleted cue reads as null, for which findMatrix returns null too, so a late drag writes
    // nothing.
    if (auto* matrix = findMatrix (cue.get()))
        storeLevel (*matrix);
}
