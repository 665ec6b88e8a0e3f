#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class DataModule;

/**
    The processing threads of the audio engine: the number of threads, applied at once (the slider
    shows the worker threads plus one, the audio thread), and the threading mode ("GraphThreadMode" in
    "settings.xml"), which the engine reads at its next start. Message thread only.
*/
class AdvancedOptions  : public juce::Component,
                         public juce::Slider::Listener,
                         public juce::ComboBox::Listener
{
public:
    explicit AdvancedOptions (DataModule&);
    ~AdvancedOptions() override;

    void sliderValueChanged (juce::Slider*) override;
    void comboBoxChanged (juce::ComboBox*) override;

    void paint (juce::Graphics&) override;
    void resized() override {}

    static constexpr juce::uint32 backgroundColour = 0xff3b3b3b;

    /** The threading modes: the items of the mode box in order, their ids and their stored texts. */
    struct ThreadMode
    {
        const char* itemText;
        int id;
        const char* storedText;
    };

    static constexpr ThreadMode threadModes[] = {
        { "Realtime", 1, "realtime" },
        { "Apple", 4, "applesilicon" },
        { "Hybrid", 2, "hybrid" },
        { "Semaphore", 3, "semaphore" }
    };

private:
    DataModule& dataModule;
    std::unique_ptr<juce::Slider> threadSlider;
    std::unique_ptr<juce::Label> threadLabel;
    juce::Label modeLabel;
    juce::ComboBox modeBox;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AdvancedOptions)
};
