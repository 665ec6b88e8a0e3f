/*
 * Polls the input level on a timer and repaints only when the clamped value differs from the last
 * one.
 */
#include "ui/options/SimpleDeviceManagerInputLevelMeter.h"

SimpleDeviceManagerInputLevelMeter::SimpleDeviceManagerInputLevelMeter (juce::AudioDeviceManager& manager)
    : inputLevel (manager.getInputLevelGetter())
{
    startTimer (refreshIntervalMs);
}

SimpleDeviceManagerInputLevelMeter::~SimpleDeviceManagerInputLevelMeter()
{
    stopTimer();
}

void SimpleDeviceManagerInputLevelMeter::paint (juce::Graphics& g)
{
    // Cube root by way of the logarithm: 0.125 shows as 0.5. Zero is handled apart, as it has no
    // finite logarithm.
    const auto shown = currentLevel > 0.0f ? std::exp (std::log (currentLevel) / 3.0f) : 0.0f;
    getLookAndFeel().drawLevelMeter (g, getWidth(), getHeight(), shown);
}

void SimpleDeviceManagerInputLevelMeter::timerCallback()
{
    const auto level = inputLevel != nullptr ? juce::jlimit (0.0f, 1.0f, (float) inputLevel->getCurrentLevel()) : 0.0f;

    if (level != currentLevel)
    {
        currentLevel = level;
        repaint();
    }
}
