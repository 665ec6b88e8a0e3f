#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The coloured title band over a list of a processor's inputs or outputs in the routing editors: a
    rounded gradient in the band colour with a black outline and the title at its left.

    The owner writes the title into titleLabel (without notification) and sets bandColour, which is
    transparent until then. Message thread only.
*/
class IOBandSeperator  : public juce::Component
{
public:
    IOBandSeperator();
    ~IOBandSeperator() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    juce::Colour bandColour { juce::Colours::transparentBlack };
    juce::Label titleLabel { "labelTitle", "Inputs" };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IOBandSeperator)
};
