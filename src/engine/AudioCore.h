#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include "engine/Router.h"

class DataModule;

/**
    The program's audio device manager and the owner of the audio and MIDI engine, through which every
    subsystem reaches the router. Built once by the data module, right after the plug-in types; no
    device is open when construction ends. Message thread only.
*/
class AudioCore  : public juce::AudioDeviceManager
{
public:
    explicit AudioCore (DataModule&);
    ~AudioCore() override;

    DataModule& getDataModule() const noexcept               { return dataModule; }
    AudioEngine::Router& getRouter() noexcept                { return *router; }

private:
    DataModule& dataModule;
    std::unique_ptr<AudioEngine::Router> router;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioCore)
};
