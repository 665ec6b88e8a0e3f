#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "processors/ProcessorChain.h"

class DataModule;

/**
    The lower section of the chain settings dialog when new chains are added: how many chains, the
    router channel the first chain's main input is fed from and its main output goes to (the next
    chains take the channels after it) and whether the chains join a time-align group. It only
    collects the values; applyTo writes them into the settings record on OK. Message thread only.
*/
class MultipleChainsSelector  : public juce::Component,
                                public juce::Slider::Listener,
                                public juce::Button::Listener
{
public:
    /** Without a data module (an existing chain's settings) the patch labels offer no menu. */
    explicit MultipleChainsSelector (DataModule*);
    ~MultipleChainsSelector() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;

    void sliderValueChanged (juce::Slider*) override {}
    void buttonClicked (juce::Button*) override {}

    /** Writes the chosen nodes, first channels, chain count and group; the delay mode becomes 1 only
        when "Add To Time Align Group" is on and is left alone otherwise. */
    void applyTo (ProcessorChain::ChainSettings&) const;

    /** What choosing the item of the routing menu does for the first input (isInput) or output: a
        negative id clears the choice, any other names a router node by its place in the node list
        and a channel; the label shows the label of the hardware input (or output) channel of that
        number as the audio core lists it, empty past its list, also when the node is a processor. */
    void choosePatchItem (bool isInput, int itemId);

private:
    void showPatchMenu (bool isInput);

    DataModule* dataModule;

    int inputNode = 0;
    int firstInputChannel = -1;
    int outputNode = 0;
    int firstOutputChannel = -1;

    juce::Label labelNumber { "labelNumber", "Number of chains to add:" };
    juce::Slider chainCountSlider { "chainCountSlider" };
    juce::Label labelPatch { "labelPatch", "Audio Patch Of First Chain:" };
    juce::Label labelFirstInput { "labelPatch", "First Input:" };
    juce::Label labelFirstOutput { "labelPatch", "First Output:" };
    juce::Label labelInput { "labelInput", "Not Selected" };
    juce::Label labelOutput { "labelOutput", "Not Selected" };
    juce::Slider groupIdSlider { "groupIdSlider" };
    juce::ToggleButton buttonTimeAlign { "Add To Time Align Group" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MultipleChainsSelector)
};
