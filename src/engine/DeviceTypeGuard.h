#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

/*  One of the framework's device types, asked to look for devices or to open one only while the
    process can open the descriptors that a JACK client takes.

    libjack ends the process when one of its opens fails part way through opening a client. Looking
    for JACK devices opens a client, and so does opening one; so does looking for ALSA devices when
    ALSA's own JACK device is installed. Short of descriptors, this type lists what it found before
    (nothing, before its first look) and opens no device, and the debug log says why, once for each
    shortage. Its listeners hear the framework's type announce changes. Message thread.
*/
class DeviceTypeGuard  : public juce::AudioIODeviceType,
                         private juce::AudioIODeviceType::Listener
{
public:
    explicit DeviceTypeGuard (std::unique_ptr<juce::AudioIODeviceType> guardedType);
    ~DeviceTypeGuard() override;

    void scanForDevices() override;
    juce::StringArray getDeviceNames (bool wantInputNames) const override;
    int getDefaultDeviceIndex (bool forInput) const override;
    int getIndexOfDevice (juce::AudioIODevice*, bool asInput) const override;
    bool hasSeparateInputsAndOutputs() const override;
    juce::AudioIODevice* createDevice (const juce::String& outputDeviceName, const juce::String& inputDeviceName) override;

private:
    bool canOpenClient (const juce::String& what);
    void audioDeviceListChanged() override;

    std::unique_ptr<juce::AudioIODeviceType> type;
    bool scanned = false, shortageReported = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DeviceTypeGuard)
};
