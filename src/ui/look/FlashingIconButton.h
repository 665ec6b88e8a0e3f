#pragma once

#include "ui/look/IconButton.h"

/*  An IconButton whose background blinks between two greys. The owner runs the blinking: it starts
    the timer with the interval it wants and stops it again.
*/
class FlashingIconButton : public IconButton,
                           public juce::Timer
{
public:
    using IconButton::IconButton;

    juce::Colour getBackgroundColour() const override;
    void timerCallback() override;

private:
    int lit = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FlashingIconButton)
};
