#pragma once

#include "ui/look/IconButton.h"
#include "ui/plugins/AudioPatchComponent.h"
#include "ui/plugins/PluginEditorBase.h"

/**
    The content of the "Audio" side panel: the selected processor's input and output gain as rotary
    controls with editable dB read-outs, its audio routing on the live router and, for a plug-in that is
    a router node of its own, a button that opens its bus layout window. A plug-in inside a chain shows
    its own gains and its chain's routing. With nothing selected the panel is disabled.

    Showing a processor, or a change of its gains made elsewhere, moves the sliders with an asynchronous
    notification, which writes the same gains back: controllers get the gains' feedback. Message thread
    only.
*/
class ProcessorAudioRoutingEditor  : public juce::Component,
                                     public PluginEditorBase,
                                     private juce::Button::Listener,
                                     private juce::Slider::Listener,
                                     private juce::Label::Listener
{
public:
    ProcessorAudioRoutingEditor (PluginWindowManager&, DataModule&);
    ~ProcessorAudioRoutingEditor() override;

    //==============================================================================
    void updateForProcessor() override;
    void updateForNoProcessor() override;
    void attachToProcessor() override       {}
    void detachFromProcessor() override     {}

    void processorChanged (VmProcessorBase*) override;
    void processorChannelsChanged (VmProcessorBase*) override;

    void resized() override;

    AudioPatchComponent& getRouting() noexcept  { return routing; }

private:
    void buttonClicked (juce::Button*) override;
    void sliderValueChanged (juce::Slider*) override;
    void labelTextChanged (juce::Label*) override;

    /** The processor whose routing is shown: a plug-in's chain when it is in one. */
    VmProcessorBase* getRoutingTarget() const;
    void showGains();
    void setUpSlider (juce::Slider&, const juce::String& name, juce::Colour fill);
    void setUpCaption (juce::Label&, const juce::String& name, const juce::String& text);
    void setUpValueLabel (juce::Label&, const juce::String& name, juce::Colour background, juce::Colour highlight);

    juce::Slider inputGainSlider, outputGainSlider;
    juce::Label inputCaption, outputCaption, inputValue, outputValue;
    AudioPatchComponent routing;
    juce::Viewport viewport { "viewport" };
    IconButton busConfigButton { "busConfigButton", "Change channel count" };

    // The chain of a plug-in in a chain, held while its routing is shown.
    std::shared_ptr<VmProcessorBase> routingChain;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProcessorAudioRoutingEditor)
};
