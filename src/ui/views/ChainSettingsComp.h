#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "processors/ProcessorChain.h"
#include "ui/shell/ColourPalettePicker.h"
#include "ui/shell/OkCancelButtons.h"
#include "ui/shell/EditorCloser.h"
#include "ui/views/MultipleChainsSelector.h"

class DataModule;

/**
    The content of the "Chain Settings" dialog. It edits a copy of a chain's settings record: name,
    colour, the main input and output layouts (every channel set the framework offers, the output
    following the input while "Link" is on), the side-chain input channels and "Audio mute affects
    input"; for new chains also the count, the first channels to patch and a time-align group (the
    multiple chains selector). OK hands the edited copy to the callback once and closes the dialog;
    Cancel and the escape key only close it. Message thread only.
*/
class ChainSettingsComp  : public juce::Component,
                           public juce::ChangeListener,
                           public juce::TextEditor::Listener,
                           public juce::ComboBox::Listener,
                           public juce::Button::Listener,
                           public juce::Slider::Listener
{
public:
    using Callback = std::function<void (ProcessorChain::ChainSettings)>;

    /** The data module gives a new chain's patch choices; it is null for an existing chain. */
    ChainSettingsComp (ProcessorChain::ChainSettings settings, DataModule* dataModule, bool isNewChain, Callback onApply);
    ~ChainSettingsComp() override;

    /** Rebuilds the input or output layout chooser from the working layout, selecting its first bus. */
    void updateBuslayoutComboBox (bool isInput);

    /** For the settings of an existing chain: the dialog closes, answering nothing, once the chain has
        left the manager. */
    void closeWhenChainGoes (ChainManager&, std::weak_ptr<ProcessorChain>);

    /** The record as edited so far. */
    const ProcessorChain::ChainSettings& getSettings() const noexcept   { return settings; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;

    void comboBoxChanged (juce::ComboBox*) override {}
    void buttonClicked (juce::Button*) override;
    void sliderValueChanged (juce::Slider*) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void textEditorTextChanged (juce::TextEditor&) override;

private:
    // By value: rebuilding a chooser destroys the menu item that holds the chosen set.
    void applyInputLayout (juce::AudioChannelSet);
    void applyOutputLayout (juce::AudioChannelSet);
    void copyWorkingLayout();
    void confirm();

    ProcessorChain::ChainSettings settings;
    juce::AudioProcessor::BusesLayout workingLayout;

    juce::TextEditor nameEditor { "nameEditor" };
    juce::Label labelName { "labelName", "Chain Name:" };
    juce::ComboBox comboMainInput { "comboMainInput" };
    juce::Label labelCfg { "labelCfg", "I/O Configuration:" };
    OkCancelButtons okCancelButtons { [this] { confirm(); } };
    juce::Component colorArea { "colorArea" };
    juce::Label labelColor { "labelColor", "Chain Color:" };
    MultipleChainsSelector multiChainSelector;
    juce::Label lblInputs { "lblInputs", "Inputs:" };
    juce::Label lblOutputs { "lblInputs", "Outputs:" };
    juce::Label lblMainBus { "lblMainBus", "Main Bus" };
    juce::ComboBox comboMainOutput { "comboMainOutput" };
    juce::ToggleButton mainBusLink { "Link" };
    juce::Slider sideChainSilder { "sideChainSilder" };
    juce::Label lblSideChain { "lblSideChain", "Side-Chain Input Channels:" };
    juce::ToggleButton preMuteBtn { "Audio mute affects input" };

    juce::Path backgroundShape;
    juce::Component::SafePointer<ColourPalettePicker> palette;
    Callback onApply;
    std::unique_ptr<EditorCloser> closer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChainSettingsComp)
};
