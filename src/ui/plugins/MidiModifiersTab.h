#pragma once

#include "ui/plugins/MidiPropertiesSection.h"

/**
    The "Modifiers" section: switches the MIDI modifiers on and off, sets the transpose in semitones
    and the channel that incoming channel messages are moved to (from a menu on the channel label).

    Each change also asks the processor to release the notes it holds, since a note that sounds
    transposed or on another channel could never be ended otherwise. Message thread only.
*/
class MidiModifiersTab  : public MidiPropertiesSection,
                          public juce::Slider::Listener
{
public:
    MidiModifiersTab();
    ~MidiModifiersTab() override;

    /** The item of the channel menu that keeps the incoming channel ("--"). */
    static constexpr int keepChannelItem = 99;

    void update() override;
    void buttonClicked (juce::Button*) override;
    void sliderValueChanged (juce::Slider*) override;
    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    /** Stores a choice of the channel menu: 99 keeps the incoming channel, 1 to 16 replace it. */
    void channelChosen (int menuResult);

    juce::Label transposeLabel;
    juce::Slider transposeSlider;
    juce::Label channelChangeLabelLabel, channelChangeLabel;

private:
    /** The change a modifier makes, with the notes released and the change announced. */
    void changeModifiers (const std::function<void (VmProcessorBase::MidiProperties&)>& change);

    std::unique_ptr<juce::Drawable> transposeIcon, channelIcon;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiModifiersTab)
};
