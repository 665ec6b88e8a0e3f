#include "engine/AudioCore.h"
#include "engine/AppSupportPropertiesFile.h"
#include "app/AppGlobals.h"

namespace
{
    const juce::String audioMidiSettingsFileName ("AudioMidiSettings.xml");
    const juce::String audioMidiSettingsTag ("AudioMidiSettings");
    const juce::String audioDeviceStateTag ("AudioDeviceState");

    // User initiated, idle system sleep allowed.
    constexpr juce::uint64 highPowerActivityOptions = 0x00EFFFFF;

    constexpr juce::uint32 audioCueEngineColour = 0xff62ccca;

    // What the graph is prepared for while no device is open.
    constexpr double noDeviceSampleRate = 48000.0;
    constexpr int noDeviceBlockSize = 512;
}

AudioCore::AudioCore (DataModule& dm)
    : dataModule (dm)
{
    highPowerActivity = ProcessActivity::begin (highPowerActivityOptions, "App must remain in high-power mode");

    graphProcessor = std::make_unique<GraphProcessor>();
    addAudioCallback (graphProcessor.get());

    router = std::make_unique<AudioEngine::Router> (*this);
    processingGraph = std::make_unique<AudioEngine::ProcessingGraph> (*router);

    // Built muted and suspended: nothing plays until the device is set up and the engine started.
    processingGraph->setPlayHead (graphProcessor.get());
    processingGraph->suspendProcessing (true);
    graphProcessor->engineMuted = true;
    graphProcessor->setProcessor (processingGraph.get());

    router->graphStructureListeners.add (processingGraph.get());

    audioCueEngine = std::make_shared<AudioCueEngine> (dataModule);
    audioCueEngine->setUid ((juce::uint32) AudioEngine::Router::audioCueEngineNodeId);
    audioCueEngine->setColour (juce::Colour (audioCueEngineColour));
    audioCueEngine->setName ("Audio Cues", false);

    addChangeListener (this);

    ltcReader = std::make_shared<LTCreader> (dataModule);

    router->addNode (audioCueEngine.get(), audioCueEngine, AudioEngine::Router::audioCueEngineNodeId);

    listenProcessor = std::make_shared<ListenProcessor> (dataModule);
    listenProcessor->setUid ((juce::uint32) AudioEngine::Router::listenBusNodeId);
    router->addNode (listenProcessor.get(), listenProcessor, AudioEngine::Router::listenBusNodeId);

    ltcReader->setUid ((juce::uint32) AudioEngine::Router::timecodeReaderNodeId);
    router->addNode (ltcReader.get(), ltcReader, AudioEngine::Router::timecodeReaderNodeId);
}

AudioCore::~AudioCore()
{
    removeChangeListener (this);
    router->graphStructureListeners.clear();

    removeAudioCallback (graphProcessor.get());
    graphProcessor->setProcessor (nullptr);
}

//==============================================================================
void AudioCore::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // A stalled graph would make the suspension below wait for the audio thread forever.
    if (source != this || processingGraph->isStalled())
        return;

    const auto wasSuspended = processingGraph->isSuspended();

    if (! wasSuspended)
        processingGraph->suspendProcessing (true);

    auto* device = getCurrentAudioDevice();

    if (device != nullptr)
    {
        const juce::ScopedLock sl (graphProcessor->transportLock);
        graphProcessor->sampleRate = device->getCurrentSampleRate();
    }

    router->setHardwareChannelCounts (device != nullptr ? device->getActiveInputChannels().countNumberOfSetBits() : 0,
                                      device != nullptr ? device->getActiveOutputChannels().countNumberOfSetBits() : 0);

    // A stopped engine stays as it is: the next start prepares nothing, so neither does this.
    if (wasSuspended)
        return;

    processingGraph->prepareToPlay (device != nullptr ? device->getCurrentSampleRate() : noDeviceSampleRate,
                                    device != nullptr ? device->getCurrentBufferSizeSamples() : noDeviceBlockSize);
    processingGraph->suspendProcessing (false);
}

bool AudioCore::setBufferSize (int numSamples)
{
    if (getCurrentAudioDevice() == nullptr)
        return false;

    auto setup = getAudioDeviceSetup();
    setup.bufferSize = numSamples;
    return setAudioDeviceSetup (setup, true).isEmpty();
}

void AudioCore::startAudioEngine()
{
    processingGraph->suspendProcessing (false);
    graphProcessor->engineMuted = false;
}

void AudioCore::stopAudioEngine()
{
    graphProcessor->engineMuted = true;

    if (processingGraph->isStalled())
        return;

    processingGraph->clearGraph();
    processingGraph->suspendProcessing (true);
}

//==============================================================================
void AudioCore::loadAudioMidiSettings()
{
    auto file = openAppSupportPropertiesFile (audioMidiSettingsFileName);
    auto settings = file->getXmlValue (audioMidiSettingsTag);
    juce::XmlElement* storedState = nullptr;

    if (settings != nullptr)
        if (auto* deviceState = settings->getChildByName (audioDeviceStateTag))
            storedState = deviceState->getFirstChildElement();

    // A machine that follows another's clock keeps the device's own rate.
    if (storedState != nullptr && appSettings != nullptr && appSettings->getBoolValue ("SlaveSampleRate", false))
        storedState->setAttribute ("audioDeviceRate", juce::String (0.0, 15, true));

    // The error text is not shown: without the stored device the program runs on silently.
    initialise (128, 128, storedState, false, {}, nullptr);
}

void AudioCore::saveAudioMidiSettings()
{
    juce::XmlElement settings (audioMidiSettingsTag);
    auto* deviceState = settings.createNewChildElement (audioDeviceStateTag);

    if (auto chosenSetup = createStateXml())
        deviceState->addChildElement (chosenSetup.release());

    auto file = openAppSupportPropertiesFile (audioMidiSettingsFileName);
    file->setValue (audioMidiSettingsTag, &settings);
    file->saveIfNeeded();
}
