#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class Cue;
class MidiSendCue;

/**
    A small form, 300 x 150, that writes a bank and program change into a MIDI send cue as three
    messages: bank select MSB (the cue's main message), bank select LSB and program change (its two
    extra messages), all on the chosen channel.

    Showing a cue writes nothing; the cue keeps its messages until a control changes. The cue is held
    weakly: a cue deleted while a notification was pending is left alone. Message thread only.
*/
class PatchBankEditor  : public juce::Component,
                         public juce::ChangeBroadcaster,
                         public juce::Slider::Listener,
                         public juce::ComboBox::Listener
{
public:
    PatchBankEditor();
    ~PatchBankEditor() override;

    /** Points the editor at the cue and shows its bank, sub-bank, program and channel. */
    void showCue (MidiSendCue*);

    /** Writes the three messages from the controls into the cue, if it still exists. */
    void writeToCue();

    void paint (juce::Graphics&) override   {}
    void resized() override;
    void sliderValueChanged (juce::Slider*) override;
    void comboBoxChanged (juce::ComboBox*) override;

    juce::Slider bankSlider { "sliderMSB" };
    juce::Label bankLabel { "lblBank", "Bank (MSB):\n" };
    juce::Slider subBankSlider { "sliderLSB" };
    juce::Label subBankLabel { "lblBank", "Sub Bank (LSB):\n" };
    juce::Slider programSlider { "sliderPRG" };
    juce::Label programLabel { "lblPrg", "Program Number:" };
    juce::ComboBox channelBox { "comboCh" };
    juce::Label channelLabel { "lblPrg", "Channel:" };

private:
    juce::WeakReference<Cue> cue;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PatchBankEditor)
};
