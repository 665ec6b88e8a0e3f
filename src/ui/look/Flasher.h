#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/*  A transparent overlay that draws attention to the area below it: flash() shows flashColour, which
    fades out over 30 ticks of 50 ms. baseColour is painted under the flash at all times.

    The owner sets both colours and adds the flasher as a visible child over the area to flash; it
    takes no mouse clicks.
*/
class Flasher : public juce::Component,
                public juce::Timer
{
public:
    Flasher();

    /** Starts a new fade from full strength, also during a running one. */
    void flash();

    juce::Colour flashColour, baseColour;

    void paint (juce::Graphics&) override;
    void timerCallback() override;

private:
    static constexpr int numTicks = 30;
    static constexpr int tickIntervalMs = 50;

    // 0 and numTicks both mean "no flash".
    int tick = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Flasher)
};
