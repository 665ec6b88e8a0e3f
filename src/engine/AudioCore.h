#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include "engine/AudioCueEngine.h"
#include "engine/GraphProcessor.h"
#include "engine/LTCreader.h"
#include "engine/ListenProcessor.h"
#include "engine/ProcessActivity.h"
#include "engine/ProcessingGraph.h"
#include "engine/Router.h"

class DataModule;

/**
    The program's audio device manager and the owner of the audio engine, through which every
    subsystem reaches the router, the processing graph and the transport.

    Built once by the data module, right after the plug-in types, with the engine muted and the graph
    suspended and no device open; the data module then opens the stored device and starts the engine.
    Afterwards it follows device changes (rate, block size, channel counts), mutes and un-mutes the
    engine and sets the block size. Message thread only.
*/
class AudioCore  : public juce::AudioDeviceManager,
                   public juce::ChangeListener
{
public:
    explicit AudioCore (DataModule&);
    ~AudioCore() override;

    DataModule& getDataModule() const noexcept                       { return dataModule; }
    AudioEngine::Router& getRouter() noexcept                        { return *router; }
    AudioEngine::ProcessingGraph& getProcessingGraph() noexcept      { return *processingGraph; }
    GraphProcessor& getGraphProcessor() noexcept                     { return *graphProcessor; }
    ListenProcessor& getListenProcessor() noexcept                   { return *listenProcessor; }
    AudioCueEngine& getAudioCueEngine() noexcept                     { return *audioCueEngine; }
    LTCreader& getLtcReader() noexcept                               { return *ltcReader; }

    /** Follows a change of the device, its setup or the device list (only this object's messages). */
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    /** Applies the block size as the chosen setup; false without a device or when the framework
        refuses it. */
    bool setBufferSize (int numSamples);

    /** Un-mutes the engine: resumes the graph, then lets the device callback play it. */
    void startAudioEngine();

    /** Mutes the engine and, unless the graph is stalled, clears and suspends the graph. */
    void stopAudioEngine();

    /** Opens the device stored in "AudioMidiSettings.xml", or the framework's default device when
        none is stored; a stored device that cannot open leaves no device open. */
    void loadAudioMidiSettings();

    /** Writes the last explicitly chosen device setup to "AudioMidiSettings.xml". */
    void saveAudioMidiSettings();

private:
    DataModule& dataModule;

    std::unique_ptr<GraphProcessor> graphProcessor;
    std::unique_ptr<AudioEngine::ProcessingGraph> processingGraph;
    std::unique_ptr<AudioEngine::Router> router;
    // Shared with the router's nodes 158, 159 and 160.
    std::shared_ptr<ListenProcessor> listenProcessor;
    std::shared_ptr<AudioCueEngine> audioCueEngine;
    std::shared_ptr<LTCreader> ltcReader;
    std::unique_ptr<ProcessActivity> highPowerActivity;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioCore)
};
