#pragma once

#include "ui/cues/PluginCueEditorContentBase.h"

class IconButton;
class PluginStateCue;

/**
    The "Processing States" page of a plug-in state cue: the processor (plug-ins inside chains
    included) and one button per state the cue sets (processing, bypass, audio mute, MIDI mute).
    Choosing a processor copies its present states into the cue; a click inverts the stored state,
    whatever the button shows.
*/
class StateChangeEditor  : public PluginCueEditorContentBase,
                           public juce::Button::Listener,
                           public juce::ComboBox::Listener
{
public:
    StateChangeEditor (Cue* cue, DataModule&);
    ~StateChangeEditor() override;

    void paint (juce::Graphics&) override                    {}

    void refreshFromCue() override;
    void getCurrentSettings() override;
    void comboBoxChanged (juce::ComboBox*) override;
    void buttonClicked (juce::Button*) override;

private:
    /** The cue as its type, read anew at each use: null once the cue is gone. */
    PluginStateCue* stateCue() const;

    juce::ComboBox processorBox;
    juce::Label processorLabel;
    std::unique_ptr<IconButton> powerButton, bypassButton, audioMuteButton, midiMuteButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StateChangeEditor)
};
