#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/look/IconButton.h"
#include "ui/look/PressModifiers.h"
#include "ui/panels/LevelMeter.h"
#include "ui/shell/PassMouseLabel.h"
#include "ui/views/ChainUiCompBase.h"

class ChainManager;
class ColourPalettePicker;
class PluginWindowManager;

/**
    The header box at the left of a chain row: the chain's name (renamed in place), its colour strip
    (recoloured by a right click), its state buttons, the output delay with its editor, the input
    channel badge and the chain's input and output meters. It highlights itself while the chain is
    selected.
    Message thread only.
*/
class ChainInputBox  : public juce::Component,
                       public juce::ChangeListener,
                       public ChainUiCompBase,
                       public juce::Button::Listener,
                       public juce::Label::Listener
{
public:
    ChainInputBox (ChainManager&, PluginWindowManager&);
    ~ChainInputBox() override;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    void processingStateChanged (VmProcessorBase*) override;
    void labelTextChanged (juce::Label*) override;
    void editorHidden (juce::Label*, juce::TextEditor&) override;
    void buttonClicked (juce::Button*) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    /** The readout of the chain's latency: milliseconds with one decimal and "ms". */
    static juce::String formatLatency (int latencySamples, double sampleRate);

    /** The badge text of a first input bus with that many channels. */
    static juce::String formatChannelBadge (int numChannels);

    const LevelMeter& getInputMeter() const noexcept    { return inputMeter; }
    const LevelMeter& getOutputMeter() const noexcept   { return outputMeter; }

protected:
    void detachFromChain (const std::shared_ptr<ProcessorChain>&) override;
    void rebuildForChain() override;
    void refreshFromChain() override;

private:
    bool isChainSoloed() const;
    void showDelayEditor();
    void showColourPicker();

    LevelMeter inputMeter { true }, outputMeter { false };
    ChainManager& chainManager;
    PluginWindowManager& windowManager;
    juce::Rectangle<float> colourStrip;
    std::unique_ptr<PassMouseLabel> nameLabel;
    std::unique_ptr<IconButton> powerButton, bypassButton, audioMuteButton, midiMuteButton, optionsButton, delayButton;
    std::unique_ptr<PressModifiers> midiMutePress;
    std::unique_ptr<juce::Label> delayLabel;
    std::unique_ptr<IconButton> isolateButton, listenButton;
    juce::Component::SafePointer<ColourPalettePicker> colourPicker;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChainInputBox)
};
