#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class ProcessorChain;

/**
    The pop-up editor of a chain's output delay: off, aligned to a time-align group, or a manual
    time, and a button that asks the plug-ins for their latency again.

    It lives in a call-out box that owns it. The chain can go away while the call-out is open
    (removed by a controller, OSC or another view), so it is held weakly and every control does
    nothing once it is gone. Message thread only.
*/
class DelayCompSelector  : public juce::Component,
                           public juce::Slider::Listener,
                           public juce::Button::Listener
{
public:
    /** Shows the chain's present delay settings. */
    explicit DelayCompSelector (std::weak_ptr<ProcessorChain> chainToEdit);
    ~DelayCompSelector() override;

    void paint (juce::Graphics&) override {}
    void resized() override;
    void sliderValueChanged (juce::Slider*) override;
    void buttonClicked (juce::Button*) override;

private:
    void initialiseToggle (juce::ToggleButton&, const juce::String& name, const juce::String& text,
                           juce::Rectangle<int> bounds, const juce::String& tooltip);
    void initialiseSlider (juce::Slider&, const juce::String& name, juce::Rectangle<int> bounds, double maximum,
                           double step, const juce::String& tooltip);

    std::weak_ptr<ProcessorChain> chain;
    std::unique_ptr<juce::Slider> groupIdSlider;
    std::unique_ptr<juce::ToggleButton> buttonTimeAlign, buttonNoDelay, buttonManualDelay;
    std::unique_ptr<juce::Slider> manualDelaySlider;
    std::unique_ptr<juce::Label> outputDelayLabel;
    std::unique_ptr<juce::TextButton> buttonRefresh;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DelayCompSelector)
};
