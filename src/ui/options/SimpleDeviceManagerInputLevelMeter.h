#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_basics/juce_gui_basics.h>

/**
    The small level bar of the audio device panel's input row: every 50 ms it shows the device
    manager's input level (the framework's mean over the active inputs, falling slowly), drawn by the look
    with the level raised to the power 1/3 so that quiet signals still show. Holding the manager's
    level getter is what makes the manager measure the inputs. Message thread only.
*/
class SimpleDeviceManagerInputLevelMeter  : public juce::Component,
                                            private juce::Timer
{
public:
    explicit SimpleDeviceManagerInputLevelMeter (juce::AudioDeviceManager&);
    ~SimpleDeviceManagerInputLevelMeter() override;

    void paint (juce::Graphics&) override;

    /** The level last read, between 0 and 1. */
    float getCurrentLevel() const noexcept                  { return currentLevel; }

    static constexpr int refreshIntervalMs = 50;

private:
    void timerCallback() override;

    juce::AudioDeviceManager::LevelMeter::Ptr inputLevel;
    float currentLevel = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SimpleDeviceManagerInputLevelMeter)
};
