#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "processors/ProcessorChain.h"

class DataModule;

/**
    The content of the "Chain Settings" dialog. It edits a copy of a chain's settings record: the name
    and mute-affects-input always, the delay mode, manual delay and group of an existing chain, and for
    new chains how many to add, the first hardware input and output channel to patch them to ("Not
    Selected" leaves them unpatched) and a time-align group to join, which turns automatic delay on.
    OK hands the edited record to the callback and closes the dialog; Cancel only closes it.
    Message thread only.
*/
class ChainSettingsComp  : public juce::Component
{
public:
    using Callback = std::function<void (const ProcessorChain::ChainSettings&)>;

    /** The data module gives a new chain's patch choices; it may be null for an existing chain. */
    ChainSettingsComp (const ProcessorChain::ChainSettings& settings, DataModule* dataModule, bool newChain, Callback onConfirm);
    ~ChainSettingsComp() override;

    /** The record as the controls have it now. */
    ProcessorChain::ChainSettings getEditedSettings() const;

    void resized() override;

private:
    void addRow (const juce::String& labelText, juce::Component& control, const juce::String& testId);
    void fillChannelBox (juce::ComboBox& box, int numChannels, const juce::String& prefix, int selected);
    void close (bool confirmed);

    ProcessorChain::ChainSettings settings;
    const bool isNewChain;
    Callback onConfirm;

    juce::TextEditor nameEditor;
    juce::ComboBox numChainsBox, inputBox, outputBox, groupBox, delayModeBox;
    juce::Slider manualDelaySlider;
    juce::ToggleButton muteAffectsInputButton { "Mute affects input" };
    juce::TextButton okButton { "OK" }, cancelButton { "Cancel" };
    juce::OwnedArray<juce::Label> labels;
    juce::Array<juce::Component*> rows;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChainSettingsComp)
};
