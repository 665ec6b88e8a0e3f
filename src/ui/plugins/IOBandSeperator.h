#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The coloured title band over a group of routing controls ("Inputs", "Outputs"). The owner sets the
    title's text and the band colour. Message thread only.
*/
class IOBandSeperator  : public juce::Component
{
public:
    IOBandSeperator();

    /** Transparent until the owner sets it. */
    juce::Colour bandColour { juce::Colours::transparentBlack };

    juce::Label titleLabel { "labelTitle", "Inputs" };

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IOBandSeperator)
};
