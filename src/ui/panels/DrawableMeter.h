#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    A lamp drawn from two drawings, lit and unlit, which its owner gives it after construction. This
    base draws nothing itself; derived lamps decide which drawing shows.
*/
class DrawableMeter  : public juce::Component
{
public:
    DrawableMeter() = default;

    void paint (juce::Graphics&) override {}
    void resized() override {}

    /** Takes the two drawings; a null one leaves that state blank. */
    void setImages (std::unique_ptr<juce::Drawable> lit, std::unique_ptr<juce::Drawable> unlit);

protected:
    std::unique_ptr<juce::Drawable> litImage, unlitImage;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DrawableMeter)
};
