/*
 * Counts timer ticks from 1 to 30 and paints each as a weaker flash.
 */
#include "ui/look/Flasher.h"

Flasher::Flasher()
{
    setInterceptsMouseClicks (false, false);
}

void Flasher::flash()
{
    tick = 1;
    startTimer (tickIntervalMs);
}

void Flasher::timerCallback()
{
    repaint();

    if (++tick == numTicks)
        stopTimer();
}

void Flasher::paint (juce::Graphics& g)
{
    g.fillAll (baseColour);

    if (tick == 0 || tick == numTicks)
        return;

    // Tick 6 of 30 gives a strength of 0.8 and an alpha of 204.
    const auto strength = 1.0f - (float) tick / (float) numTicks;
    const auto alpha = strength <= 0.0f ? 0 : strength >= 1.0f ? 255 : juce::roundToInt (strength * 255.0f);
    g.fillAll (flashColour.withAlpha ((juce::uint8) alpha));
}
