#pragma once

#include "app/SettingsFile.h"

namespace velmora::test
{
    /** Writes an "AudioMidiSettings.xml" that chooses the JACK server's "system" ports as the device;
        with channel counts, that many inputs and outputs are switched on (else the device's default). */
    inline void storeJackDeviceSetup (const juce::File& audioMidiSettingsFile, int numInputs = 0, int numOutputs = 0)
    {
        juce::XmlElement settings ("AudioMidiSettings");
        auto* setup = settings.createNewChildElement ("AudioDeviceState")->createNewChildElement ("DEVICESETUP");
        setup->setAttribute ("deviceType", "JACK");
        setup->setAttribute ("audioOutputDeviceName", "system");
        setup->setAttribute ("audioInputDeviceName", "system");

        // The framework stores the switched-on channels as a bit string, channel 1 the lowest bit.
        if (numInputs > 0)
            setup->setAttribute ("audioDeviceInChans", juce::String::repeatedString ("1", numInputs));

        if (numOutputs > 0)
            setup->setAttribute ("audioDeviceOutChans", juce::String::repeatedString ("1", numOutputs));

        audioMidiSettingsFile.getParentDirectory().createDirectory();
        juce::PropertiesFile (audioMidiSettingsFile, getSettingsFileOptions()).setValue ("AudioMidiSettings", &settings);
    }

    /** The "DEVICESETUP" stored in an "AudioMidiSettings.xml", or null. */
    inline std::unique_ptr<juce::XmlElement> readStoredDeviceSetup (const juce::File& audioMidiSettingsFile)
    {
        auto settings = juce::PropertiesFile (audioMidiSettingsFile, getSettingsFileOptions()).getXmlValue ("AudioMidiSettings");
        auto* deviceState = settings != nullptr ? settings->getChildByName ("AudioDeviceState") : nullptr;
        auto* setup = deviceState != nullptr ? deviceState->getChildByName ("DEVICESETUP") : nullptr;
        return setup != nullptr ? std::make_unique<juce::XmlElement> (*setup) : nullptr;
    }
}
