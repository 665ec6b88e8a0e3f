#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class DataModule;

/**
    The "Midi" page of the project options: the MIDI input whose beat clock the transport follows, the
    offset a clock start applies, averaging of the measured tempo and whether start and stop are
    followed. Each change goes to the clock receiver at once and marks the project changed, since these
    values are saved with it. The receiver's own thread sees the flags from its next clock message.
    Message thread only.
*/
class ProjectMidiOptions  : public juce::Component,
                            public juce::ComboBox::Listener,
                            public juce::Slider::Listener,
                            public juce::Button::Listener
{
public:
    explicit ProjectMidiOptions (DataModule&);
    ~ProjectMidiOptions() override;

    void comboBoxChanged (juce::ComboBox*) override;
    void sliderValueChanged (juce::Slider*) override;
    void buttonClicked (juce::Button*) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    static constexpr juce::uint32 frameColour = 0xff9c9c9c;
    static constexpr int maxOffset = 441000;

private:
    DataModule& dataModule;
    juce::Label midiClockLabel { "midiClockLabel" };
    juce::ComboBox comboClockDevice { "comboClockDevice" };
    juce::Label clockSourceLabel { "new label" };
    juce::Slider sliderOffset { "sliderOffset" };
    juce::Label offsetLabel { "offsetLabel" }, offsetHintLabel { "offsetHintLabel" };
    juce::ToggleButton averageButton { "averageButton" }, ignoreCommandsButton { "ignoreCommandsButton" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProjectMidiOptions)
};
