#pragma once

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/options/SimpleDeviceManagerInputLevelMeter.h"

class AudioCore;

/**
    The audio device of one device type: output and input devices, sample rate and buffer size, a test
    tone, the device's own control panel, a device reset and three status rows (state, channel counts,
    reported latencies). Changes go straight to the audio core with setAudioDeviceSetup; every change
    message of the audio core refreshes the panel. The program's own JACK clients are not offered as
    devices. Its rows take their height from the page that holds it. Message thread only.
*/
class AudioDeviceSettingsPanel  : public juce::Component,
                                  public juce::ChangeListener,
                                  public juce::ComboBox::Listener,
                                  public juce::Button::Listener
{
public:
    /** The most channels the panel offers per direction. */
    struct Limits
    {
        int maxInputChannels, maxOutputChannels;
    };

    AudioDeviceSettingsPanel (juce::AudioIODeviceType&, AudioCore&, Limits);
    ~AudioDeviceSettingsPanel() override;

    /** Creates, fills, removes and selects every control from the current device and setup. */
    void updateAllControls();

    /** Rebuilds the control-panel button for the current device. */
    void updateControlPanelButton();

    /** Fills a device box with the type's device names for that direction (ids: position + 1) and the
        no-device item (id -1), which it selects. */
    void addNamesToDeviceBox (juce::ComboBox&, bool isInput);

    /** The position of the setup's device among the type's device names, or -1. */
    int findSelectedDeviceIndex (bool isInput) const;

    void paint (juce::Graphics&) override {}
    void resized() override;

    void comboBoxChanged (juce::ComboBox*) override;
    void buttonClicked (juce::Button*) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    static constexpr int noDeviceId = -1;
    static constexpr juce::uint32 activeColour = 0xff99eb3f;
    static constexpr juce::uint32 inactiveColour = 0xfff300ff;

private:
    bool isOwnClient (const juce::String& deviceName) const;
    void selectCurrentDevices();
    void updateRateAndBufferRows (juce::AudioIODevice&);
    void updateStatus (juce::AudioIODevice*);
    void applySetup (juce::AudioDeviceManager::AudioDeviceSetup&);
    int getRowHeight() const;

    juce::AudioIODeviceType& deviceType;
    AudioCore& audioCore;
    const Limits limits;

    std::unique_ptr<juce::ComboBox> outputDeviceBox, inputDeviceBox, sampleRateBox, bufferSizeBox;
    std::unique_ptr<juce::Label> outputDeviceLabel, inputDeviceLabel, sampleRateLabel, bufferSizeLabel;
    std::unique_ptr<juce::TextButton> testButton, controlPanelButton, resetDeviceButton;
    std::unique_ptr<SimpleDeviceManagerInputLevelMeter> inputLevelMeter;
    std::unique_ptr<juce::Label> statusLabel, ioLabel, latencyLabel;
    std::unique_ptr<juce::Label> statusValueLabel, ioValueLabel, latencyValueLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioDeviceSettingsPanel)
};
