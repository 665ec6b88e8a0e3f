#include "engine/AudioCore.h"
#include "app/UserDialogs.h"
#include "app/WhileAlive.h"
#include "engine/AppSupportPropertiesFile.h"
#include "engine/DefaultAudioLabelsIDs.h"
#include "engine/DeviceTypeGuard.h"
#include "app/AppGlobals.h"
#include "app/BoundedXmlReader.h"
#include "app/SettingsKeys.h"

namespace
{
    const juce::String audioMidiSettingsFileName ("AudioMidiSettings.xml");
    const juce::String audioMidiSettingsTag ("AudioMidiSettings");
    const juce::String audioDeviceStateTag ("AudioDeviceState");

    // User initiated, idle system sleep allowed.
    constexpr juce::uint64 highPowerActivityOptions = 0x00EFFFFF;

    constexpr juce::uint32 audioCueEngineColour = 0xff62ccca;

    // The device-properties tree of projects and audio channel setup files.
    const juce::Identifier audioChannelsId ("AudioChannels");
    const juce::Identifier ioDevicePropertiesId ("IOdeviceProperties");
    const juce::Identifier audioDeviceTypeId ("audioDeviceType");
    const juce::Identifier inputDeviceNameId ("inputDeviceName");
    const juce::Identifier outputDeviceNameId ("outputDeviceName");
    const juce::Identifier activeInputChannelsId ("ActiveInputChannels");
    const juce::Identifier activeOutputChannelsId ("ActiveOutputChannels");
    const juce::Identifier requiredInputsId ("RequiredInputs");
    const juce::Identifier requiredOutputsId ("RequiredOutputs");
    const juce::Identifier audioInputsId ("AudioInputs");
    const juce::Identifier audioOutputsId ("AudioOutputs");
    const juce::Identifier inputChannelId ("InputChannel");
    const juce::Identifier outputChannelId ("OutputChannel");
    const juce::Identifier indexId ("Index");
    const juce::Identifier userLabelId ("UserLabel");
    const juce::Identifier midiDevicesId ("MidiDevices");

    bool isSilentProjectLoad()
    {
        return appSettings != nullptr && appSettings->getBoolValue (SettingsKeys::silentProjectLoad, SettingsDefaults::silentProjectLoad);
    }

    /** Lets the setup use exactly the stored channels that the device has; a stored value that is no
        channel set, or an empty one, keeps the device's default channels. */
    void useStoredChannels (const juce::var& stored, int numDeviceChannels, juce::BigInteger& channels, bool& useDefaultChannels)
    {
        auto* block = stored.getBinaryData();

        if (block == nullptr)
            return;

        juce::BigInteger storedChannels;
        storedChannels.loadFromMemoryBlock (*block);

        if (storedChannels.isZero())
            return;

        storedChannels.setRange (numDeviceChannels, juce::jmax (0, storedChannels.getHighestBit() + 1 - numDeviceChannels), false);
        channels = storedChannels;
        useDefaultChannels = false;
    }

    /** The first line of the framework's error text, which goes on with advice for the user. */
    juce::String describeDeviceError (const juce::String& error)
    {
        return error.isNotEmpty() ? error.upToFirstOccurrenceOf ("\n", false, false) : juce::String ("no device");
    }

    /** The setup that the framework's "DEVICESETUP" element stores, read as the framework reads it. */
    juce::AudioDeviceManager::AudioDeviceSetup readStoredSetup (const juce::XmlElement& state)
    {
        juce::AudioDeviceManager::AudioDeviceSetup setup;
        setup.inputDeviceName = state.getStringAttribute ("audioInputDeviceName");
        setup.outputDeviceName = state.getStringAttribute ("audioOutputDeviceName");

        if (state.hasAttribute ("audioDeviceName"))
            setup.inputDeviceName = setup.outputDeviceName = state.getStringAttribute ("audioDeviceName");

        setup.sampleRate = state.getDoubleAttribute ("audioDeviceRate", setup.sampleRate);
        setup.bufferSize = state.getIntAttribute ("audioDeviceBufferSize", setup.bufferSize);
        setup.inputChannels.parseString (state.getStringAttribute ("audioDeviceInChans", "11"), 2);
        setup.outputChannels.parseString (state.getStringAttribute ("audioDeviceOutChans", "11"), 2);
        setup.useDefaultInputChannels = ! state.hasAttribute ("audioDeviceInChans");
        setup.useDefaultOutputChannels = ! state.hasAttribute ("audioDeviceOutChans");
        return setup;
    }

    /** Sets every label to empty, then gives label n the text of the n-th "label" element. */
    void readLabels (juce::StringArray& labels, const juce::XmlElement* stored)
    {
        for (auto& label : labels)
            label.clear();

        if (stored == nullptr)
            return;

        int index = 0;

        for (auto* label : stored->getChildWithTagNameIterator (DefaultAudioLabelsIDs::labelTag))
            if (index < labels.size())
                labels.set (index++, label->getAllSubText());
    }

    /** The default device of the JACK type while a server answers, else no names. */
    juce::AudioDeviceManager::AudioDeviceSetup findRunningJackDevice (juce::AudioDeviceManager& manager)
    {
        juce::AudioDeviceManager::AudioDeviceSetup setup;

        for (auto* type : manager.getAvailableDeviceTypes())
        {
            if (type->getTypeName() != "JACK")
                continue;

            setup.outputDeviceName = type->getDeviceNames (false)[type->getDefaultDeviceIndex (false)];

            // As the framework pairs them when it is given the name.
            if (type->getDeviceNames (true).contains (setup.outputDeviceName))
                setup.inputDeviceName = setup.outputDeviceName;

            break;
        }

        return setup;
    }
}

AudioCore::AudioCore (DataModule& dm)
    : dataModule (dm)
{
    highPowerActivity = ProcessActivity::begin (highPowerActivityOptions, "App must remain in high-power mode");

    graphProcessor = std::make_unique<GraphProcessor>();
    addAudioCallback (graphProcessor.get());

    router = std::make_unique<AudioEngine::Router> (*this);
    processingGraph = std::make_unique<AudioEngine::ProcessingGraph> (*router, *this);

    // Built muted and suspended: nothing plays until the device is set up and the engine started.
    processingGraph->setPlayHead (graphProcessor.get());
    processingGraph->suspendProcessing (true);
    graphProcessor->engineMuted = true;
    graphProcessor->setProcessor (processingGraph.get());

    router->graphStructureListeners.add (processingGraph.get());

    midiHandler = std::make_unique<MidiHandler> (*router, *this);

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

    processingTimeTracker = std::make_unique<ProcessingTimeTracker> (*this);
}

AudioCore::~AudioCore()
{
    stopTimer();
    removeChangeListener (this);
    router->graphStructureListeners.clear();

    removeAudioCallback (graphProcessor.get());
    graphProcessor->setProcessor (nullptr);
}

//==============================================================================
void AudioCore::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source != this)
        return;

    auto* device = getCurrentAudioDevice();

    // The framework closes a JACK device whose server ended, keeps it as the current device and says
    // no more than this change message. The closed device lists no channels: until the awaited one
    // replaces it, the hardware nodes, the labels and the graph stay as they are, routing included.
    // The message may come while the device is still closing, when it has already let go of its
    // server and reads 0 Hz and 0 samples: nothing may be prepared at that format.
    if (device != nullptr && (! device->isOpen() || device->getCurrentSampleRate() <= 0.0))
    {
        if (! isWaitingForDevice())
            waitForDevice (getCurrentAudioDeviceType(), getAudioDeviceSetup(), "has stopped");

        return;
    }

    if (device != nullptr && ! device->isPlaying())
        stoppedDeviceCheck.lookAgainSoon();

    if (device != nullptr)
        noteChosenChannels();

    if (device != nullptr && isWaitingForDevice())
    {
        juce::Logger::writeToLog ("AudioCore: no longer waiting for the audio device " + describeAwaitedDevice()
                                    + ": " + getAudioDeviceSetup().outputDeviceName.quoted() + " is open");
        stopTimer();
        deviceNotice = juce::String();
    }

    // A stalled graph would make the suspension below wait for the audio thread forever.
    if (processingGraph->isStalled())
        return;

    const auto wasSuspended = processingGraph->isSuspended();

    if (! wasSuspended)
        processingGraph->suspendProcessing (true);

    resizeLabelsForDevice (true);
    resizeLabelsForDevice (false);

    if (device != nullptr)
    {
        const juce::ScopedLock sl (graphProcessor->transportLock);
        graphProcessor->sampleRate = device->getCurrentSampleRate();
    }

    updateChannelNames();
    router->setHardwareChannelCounts (getNumInputChannels(), getNumOutputChannels());

    // A stopped engine stays as it is: the next start prepares nothing, so neither does this.
    if (wasSuspended)
        return;

    const auto format = getDeviceFormat (device);
    processingGraph->prepareToPlay (format.sampleRate, format.blockSize);
    processingGraph->suspendProcessing (false);
}

AudioCore::DeviceFormat AudioCore::getDeviceFormat (juce::AudioIODevice* device)
{
    if (device == nullptr)
        return { noDeviceSampleRate, noDeviceBlockSize };

    return { device->getCurrentSampleRate(), device->getCurrentBufferSizeSamples() };
}

bool AudioCore::setBufferSize (int numSamples)
{
    if (getCurrentAudioDevice() == nullptr)
        return false;

    auto setup = getAudioDeviceSetup();
    setup.bufferSize = numSamples;

    if (setAudioDeviceSetup (setup, true).isNotEmpty())
        return false;

    // The framework falls back to the nearest size the device offers without calling that an error: a
    // size the device did not take is a failure, not a success to report.
    auto* device = getCurrentAudioDevice();
    return device != nullptr && device->getCurrentBufferSizeSamples() == numSamples;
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

void AudioCore::setMidiClockInputDevice (int midiInputId)
{
    MidiBeatClockListener& clock = *graphProcessor;
    midiHandler->removeInputListener (clock.sourceDeviceId.load(), &clock);

    const auto found = midiHandler->getInputDeviceById (midiInputId) != nullptr;
    clock.sourceDeviceId = found ? midiInputId : -1;

    if (found)
        midiHandler->addInputListener (midiInputId, &clock);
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
    if (storedState != nullptr && appSettings != nullptr && appSettings->getBoolValue (SettingsKeys::slaveSampleRate, false))
        storedState->setAttribute ("audioDeviceRate", juce::String (0.0, 15, true));

    // With nothing stored, a running JACK server is taken directly. ALSA would offer its bridge to that
    // server first on a machine without a sound card, and the framework closes such a device under its
    // own audio thread when the server has gone and the thread waits for data: a crash.
    const auto runningJack = storedState == nullptr ? findRunningJackDevice (*this) : AudioDeviceSetup();
    const auto error = initialise (128, 128, storedState, false, runningJack.outputDeviceName, nullptr);

    // A server that runs no cycles for a while (a client holding them up) takes no new client: the
    // device it listed is awaited as a stored one is.
    const auto awaited = storedState != nullptr ? readStoredSetup (*storedState) : runningJack;
    auto* device = getCurrentAudioDevice();

    if ((awaited.inputDeviceName.isEmpty() && awaited.outputDeviceName.isEmpty()) || (device != nullptr && device->isOpen()))
        return;

    const auto typeName = storedState != nullptr ? storedState->getStringAttribute ("deviceType", getCurrentAudioDeviceType())
                                                 : juce::String ("JACK");
    waitForDevice (typeName, awaited, "could not be opened (" + describeDeviceError (error) + ")");
}

void AudioCore::createAudioDeviceTypes (juce::OwnedArray<juce::AudioIODeviceType>& types)
{
    juce::AudioDeviceManager::createAudioDeviceTypes (types);

    for (int i = 0; i < types.size(); ++i)
    {
        std::unique_ptr<juce::AudioIODeviceType> framework (types.removeAndReturn (i));
        types.insert (i, new DeviceTypeGuard (std::move (framework)));
    }

    const auto indexOf = [&types] (const juce::String& name)
    {
        for (int i = 0; i < types.size(); ++i)
            if (types[i]->getTypeName() == name)
                return i;

        return -1;
    };

    const auto jack = indexOf ("JACK"), alsa = indexOf ("ALSA");

    if (jack > alsa && alsa >= 0)
        types.move (jack, alsa);
}

//==============================================================================
void AudioCore::waitForDevice (const juce::String& typeName, const AudioDeviceSetup& setup, const juce::String& what)
{
    awaitedType = typeName;
    awaitedSetup = setup;

    juce::Logger::writeToLog ("AudioCore: the audio device " + describeAwaitedDevice() + " " + what
                                + "; trying it again every second");
    deviceNotice = "The audio device " + describeAwaitedDevice() + " " + what + ".\n"
                     "Velmora tries it again every second and plays on it as soon as it answers.";
    startTimer (deviceRetryIntervalMs);
}

bool AudioCore::reopenAwaitedDevice()
{
    juce::AudioIODeviceType* type = nullptr;

    for (auto* t : getAvailableDeviceTypes())
        if (t->getTypeName() == awaitedType)
            type = t;

    if (type == nullptr)
        return false;

    // Opening is tried only once the type lists the device again: a failed attempt would drop the
    // stopped device, and with it the hardware channels that the routing counts on.
    type->scanForDevices();

    for (const auto isInput : { false, true })
    {
        const auto& name = isInput ? awaitedSetup.inputDeviceName : awaitedSetup.outputDeviceName;

        if (name.isNotEmpty() && ! type->getDeviceNames (isInput).contains (name))
            return false;
    }

    // The stopped device cannot open again (its JACK client died with the server): a new one is made.
    closeAudioDevice();

    if (getCurrentAudioDeviceType() != awaitedType)
        setCurrentAudioDeviceType (awaitedType, false);

    // Not as the chosen setup: what "AudioMidiSettings.xml" stores stays as the user chose it.
    const auto error = setAudioDeviceSetup (awaitedSetup, false);
    auto* device = getCurrentAudioDevice();
    return error.isEmpty() && device != nullptr && device->isOpen();
}

void AudioCore::timerCallback()
{
    if (! reopenAwaitedDevice())
        return;

    stopTimer();

    // The device's new client opened after the old one had closed, so libjack found no client of ours
    // to free: a MIDI client that the server refused may open now.
    midiHandler->allowJackClient();
    juce::Logger::writeToLog ("AudioCore: the audio device " + describeAwaitedDevice() + " answers again");
    deviceNotice = juce::String();
}

juce::String AudioCore::describeAwaitedDevice() const
{
    const auto& name = awaitedSetup.outputDeviceName.isNotEmpty() ? awaitedSetup.outputDeviceName : awaitedSetup.inputDeviceName;
    return name.quoted() + " (" + awaitedType + ")";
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

//==============================================================================
AudioCore::ChannelSide AudioCore::getSide (bool isInput) noexcept
{
    if (isInput)
        return { true, inputLabels, inputChannelNames, numVirtualInputs, requiredInputs };

    return { false, outputLabels, outputChannelNames, numVirtualOutputs, requiredOutputs };
}

int AudioCore::getNumDeviceChannels (bool isInput) const
{
    auto* device = getCurrentAudioDevice();

    if (device == nullptr)
        return 0;

    return (isInput ? device->getInputChannelNames() : device->getOutputChannelNames()).size();
}

juce::BigInteger AudioCore::getActiveDeviceChannels (bool isInput) const
{
    auto* device = getCurrentAudioDevice();

    if (device == nullptr)
        return {};

    return isInput ? device->getActiveInputChannels() : device->getActiveOutputChannels();
}

juce::String AudioCore::describeChoice() const
{
    // The device and its channels as last chosen; the MIDI inputs, which the chosen setup also lists,
    // change no audio channel.
    auto chosen = createStateXml();

    if (chosen != nullptr)
        chosen->deleteAllChildElements();

    const auto setup = getAudioDeviceSetup();
    return juce::StringArray { getCurrentAudioDeviceType(), setup.inputDeviceName, setup.outputDeviceName,
                               chosen != nullptr ? chosen->toString (juce::XmlElement::TextFormat().singleLine()) : juce::String() }
               .joinIntoString ("\n");
}

void AudioCore::noteChosenChannels()
{
    auto choice = describeChoice();

    if (choice == notedChoice)
        return;

    // A setup just applied opened the device with the channels it asks for.
    notedChoice = std::move (choice);
    chosenInputs = getActiveDeviceChannels (true);
    chosenOutputs = getActiveDeviceChannels (false);
}

juce::BigInteger AudioCore::getChosenDeviceChannels (bool isInput) const
{
    // A choice newer than the last note has just opened the device: its channels are the active ones.
    if (getCurrentAudioDevice() == nullptr || describeChoice() != notedChoice)
        return getActiveDeviceChannels (isInput);

    return isInput ? chosenInputs : chosenOutputs;
}

juce::Array<int> AudioCore::getListedChannels (bool isInput) const
{
    return getListedChannels (isInput, getActiveDeviceChannels (isInput));
}

juce::Array<int> AudioCore::getListedChannels (bool isInput, const juce::BigInteger& deviceChannels) const
{
    const auto numDeviceChannels = getNumDeviceChannels (isInput);
    juce::Array<int> listed;

    for (int index = 0; index < numDeviceChannels + (isInput ? numVirtualInputs : numVirtualOutputs); ++index)
        if (index >= numDeviceChannels || deviceChannels[index])
            listed.add (index);

    return listed;
}

juce::String AudioCore::getChannelName (int index, bool isInput) const
{
    const auto& labels = isInput ? inputLabels : outputLabels;

    if (! juce::isPositiveAndBelow (index, labels.size()))
        return {};

    if (labels[index].isNotEmpty())
        return labels[index];

    if (index < getNumDeviceChannels (isInput))
    {
        auto* device = getCurrentAudioDevice();
        return (isInput ? device->getInputChannelNames() : device->getOutputChannelNames())[index];
    }

    return (isInput ? "Input " : "Output ") + juce::String (index + 1) + " (Virtual)";
}

void AudioCore::updateChannelNames()
{
    for (auto isInput : { true, false })
    {
        auto& names = getSide (isInput).names;
        names.clearQuick();

        for (auto index : getListedChannels (isInput))
            names.add (getChannelName (index, isInput));
    }

    // The views that show the names follow the hardware nodes, whose widths may not have changed.
    if (router != nullptr)
        for (auto* hardware : { router->getHardwareInput().get(), router->getHardwareOutput().get() })
            if (hardware != nullptr)
                hardware->sendChangeMessage();
}

bool AudioCore::isChannelActive (int index, bool isInput) const
{
    return index >= getNumDeviceChannels (isInput) || getActiveDeviceChannels (isInput)[index];
}

bool AudioCore::isInputChannelActive (int index) const      { return isChannelActive (index, true); }
bool AudioCore::isOutputChannelActive (int index) const     { return isChannelActive (index, false); }

int AudioCore::getNumInputChannels() const                  { return getListedChannels (true).size(); }
int AudioCore::getNumOutputChannels() const                 { return getListedChannels (false).size(); }

void AudioCore::setChannelActive (int index, bool active, bool isInput)
{
    auto side = getSide (isInput);

    // Without a device only a negative index does something: it hands the required counts on.
    if (getCurrentAudioDevice() == nullptr)
    {
        if (index < 0)
            setRequiredChannelsOnRouter();

        return;
    }

    if (! juce::isPositiveAndBelow (index, getNumDeviceChannels (isInput)))
        return;

    if (! active && getListedChannels (isInput).size() < 2)
        return;

    auto setup = getAudioDeviceSetup();
    auto& channels = isInput ? setup.inputChannels : setup.outputChannels;
    channels.setBit (index, active);
    (isInput ? setup.useDefaultInputChannels : setup.useDefaultOutputChannels) = false;
    side.required = channels.countNumberOfSetBits() + side.numVirtual;

    // The device restarts, and the change that follows rebuilds the names and the node counts.
    setAudioDeviceSetup (setup, true);
}

void AudioCore::setInputChannelActive (int index, bool active)      { setChannelActive (index, active, true); }
void AudioCore::setOutputChannelActive (int index, bool active)     { setChannelActive (index, active, false); }

void AudioCore::setRequiredChannelsOnRouter()
{
    router->setHardwareChannelCounts (requiredInputs, requiredOutputs);
}

void AudioCore::addVirtualChannels (int count, bool isInput)
{
    auto side = getSide (isInput);
    const auto numDeviceChannels = getNumDeviceChannels (isInput);
    count = juce::jmin (count, maxChannelsPerSide - numDeviceChannels - side.numVirtual);

    if (count <= 0)
        return;

    for (int i = 0; i < count; ++i)
        side.labels.add ("Virtual " + juce::String (++side.numVirtual));

    side.required = numDeviceChannels + side.numVirtual;
    setRequiredChannelsOnRouter();

    updateChannelNames();
    sendChangeMessage();
}

void AudioCore::removeVirtualChannels (int count, bool isInput)
{
    auto side = getSide (isInput);
    count = juce::jlimit (0, side.numVirtual, count);
    side.labels.removeRange (side.labels.size() - count, count);
    side.numVirtual -= count;
    updateChannelNames();

    const auto numDeviceChannels = getNumDeviceChannels (isInput);
    side.required = numDeviceChannels + side.numVirtual;
    setRequiredChannelsOnRouter();

    // A side left without virtual channels gets the device's last channel back, so it lists one.
    setChannelActive (numDeviceChannels + side.numVirtual - 1, true, isInput);

    updateChannelNames();
    sendChangeMessage();
}

void AudioCore::addVirtualInput()       { addVirtualChannels (1, true); }
void AudioCore::addVirtualOutput()      { addVirtualChannels (1, false); }

void AudioCore::removeVirtualInput()
{
    if (numVirtualInputs > 0)
        removeVirtualChannels (1, true);
}

void AudioCore::removeVirtualOutput()
{
    if (numVirtualOutputs > 0)
        removeVirtualChannels (1, false);
}

void AudioCore::clearVirtualInputs()    { removeVirtualChannels (numVirtualInputs, true); }
void AudioCore::clearVirtualOutputs()   { removeVirtualChannels (numVirtualOutputs, false); }

void AudioCore::resizeLabelsForDevice (bool isInput)
{
    auto side = getSide (isInput);
    const auto numDeviceLabels = juce::jmax (0, side.labels.size() - side.numVirtual);
    const auto numDeviceChannels = getNumDeviceChannels (isInput);

    // Labels are added or dropped where the device's channels end and the virtual ones begin, so that
    // every label stays on its channel: added or dropped at the start of the list, every label after
    // them would move to another channel.
    for (int index = numDeviceLabels; index < numDeviceChannels; ++index)
        side.labels.insert (index, {});

    if (numDeviceChannels < numDeviceLabels)
        side.labels.removeRange (numDeviceChannels, numDeviceLabels - numDeviceChannels);
}

//==============================================================================
void AudioCore::loadDefaultUserLabels()
{
    auto file = openAppSupportPropertiesFile (DefaultAudioLabelsIDs::fileName);
    auto stored = file->getXmlValue (DefaultAudioLabelsIDs::userLabelsKey);

    if (stored == nullptr || ! stored->hasTagName (DefaultAudioLabelsIDs::audioUserLabelsTag))
        return;

    readLabels (inputLabels, stored->getChildByName (DefaultAudioLabelsIDs::inputLabelsTag));
    readLabels (outputLabels, stored->getChildByName (DefaultAudioLabelsIDs::outputLabelsTag));
    updateChannelNames();
}

void AudioCore::saveAudioChannelsSettings (const juce::File& file)
{
    juce::ValueTree channels (audioChannelsId);
    writeDeviceProperties (channels);

    if (auto xml = channels.createXml())
        xml->writeTo (file.withFileExtension ("xml"));
}

bool AudioCore::loadAudioChannelsSettings (const juce::File& file)
{
    // Any root is read: what holds no device setup leaves the device alone (readDeviceProperties).
    juce::String problem;
    auto xml = BoundedXmlReader::readFile (file, problem);

    // The listeners hear of it once the setup is read, a question about the device answered.
    if (xml != nullptr)
        readDeviceProperties (juce::ValueTree::fromXml (*xml), true, false, whileAlive (this, [this] { sendChangeMessage(); }));
    else
        sendChangeMessage();

    return xml != nullptr;
}

void AudioCore::writeDeviceProperties (juce::ValueTree& parent)
{
    if (offlineMode)
    {
        for (const auto& child : storedDeviceProperties)
            parent.appendChild (child.createCopy(), nullptr);

        return;
    }

    // The channels as chosen, not as JACK's connections of the moment make them active: a port that
    // another client connects or disconnects is no edit of the project.
    const auto setup = getAudioDeviceSetup();
    const auto chosenInputs = getChosenDeviceChannels (true);
    const auto chosenOutputs = getChosenDeviceChannels (false);
    juce::ValueTree properties (ioDevicePropertiesId);
    properties.setProperty (audioDeviceTypeId, getCurrentAudioDeviceType(), nullptr);
    properties.setProperty (inputDeviceNameId, setup.inputDeviceName, nullptr);
    properties.setProperty (outputDeviceNameId, setup.outputDeviceName, nullptr);
    properties.setProperty (activeInputChannelsId, chosenInputs.toMemoryBlock(), nullptr);
    properties.setProperty (activeOutputChannelsId, chosenOutputs.toMemoryBlock(), nullptr);
    properties.setProperty (requiredInputsId, juce::jmax (chosenInputs.countNumberOfSetBits(), requiredInputs), nullptr);
    properties.setProperty (requiredOutputsId, juce::jmax (chosenOutputs.countNumberOfSetBits(), requiredOutputs), nullptr);
    parent.appendChild (properties, nullptr);

    writeChannelList (parent, true, chosenInputs);
    writeChannelList (parent, false, chosenOutputs);

    juce::ValueTree midiDevices (midiDevicesId);
    midiHandler->writeDeviceSetup (midiDevices);
    parent.appendChild (midiDevices, nullptr);
}

void AudioCore::writeChannelList (juce::ValueTree& parent, bool isInput, const juce::BigInteger& deviceChannels)
{
    const auto& labels = isInput ? inputLabels : outputLabels;
    juce::ValueTree list (isInput ? audioInputsId : audioOutputsId);

    // Each entry carries the label of its own channel; the list's n-th label would pair an entry's Index
    // with another channel's label wherever the listed channels are not 0, 1, 2 and so on.
    for (auto index : getListedChannels (isInput, deviceChannels))
    {
        juce::ValueTree channel (isInput ? inputChannelId : outputChannelId);
        channel.setProperty (indexId, index, nullptr);
        channel.setProperty (userLabelId, labels[index], nullptr);
        list.appendChild (channel, nullptr);
    }

    parent.appendChild (list, nullptr);
}

void AudioCore::readDeviceProperties (const juce::ValueTree& parent, bool allowDeviceChange, bool silent, std::function<void()> onRead)
{
    auto finish = [this, parent, onRead]
    {
        updateChannelNames();
        midiHandler->readDeviceSetup (parent.getChildWithName (midiDevicesId), true);

        if (onRead != nullptr)
            onRead();
    };

    if (! parent.isValid())
    {
        if (onRead != nullptr)
            onRead();

        return;
    }

    offlineMode = false;
    storedDeviceProperties = parent;

    // Without a stored setup the device is left alone: closing it for an empty hardware section would
    // leave the program silent after the load.
    const auto properties = parent.getChildWithName (ioDevicePropertiesId);

    if (properties.isValid())
        applyDeviceProperties (properties, allowDeviceChange, silent || isSilentProjectLoad(), finish);
    else
        finish();
}

void AudioCore::applyDeviceProperties (const juce::ValueTree& properties, bool allowDeviceChange, bool silent, std::function<void()> then)
{
    const auto storedOutputName = properties.getProperty (outputDeviceNameId).toString();

    if (! allowDeviceChange || storedOutputName == getAudioDeviceSetup().outputDeviceName || silent)
    {
        applyStoredChannels (properties, allowDeviceChange, silent);
        then();
        return;
    }

    // Asked before anything is closed: the device plays on while the box is open, and after a "No".
    UserDialogs::getCurrent().askOkCancel (UserDialogs::Icon::info, "Different audio device",
                                           "This project was last saved with the audio device " + storedOutputName
                                               + " \nDo you want to load this audio device?",
                                           whileAlive (this, [this, properties, allowDeviceChange, silent, then] (bool load)
                                           {
                                               if (load)
                                                   switchToStoredDevice (properties);

                                               applyStoredChannels (properties, allowDeviceChange, silent);
                                               then();
                                           }),
                                           "Yes", "No");
}

void AudioCore::applyStoredChannels (const juce::ValueTree& properties, bool allowDeviceChange, bool silent)
{
    auto setup = getAudioDeviceSetup();
    const auto requiredIns = readRequiredCount (properties, requiredInputsId, requiredInputs);
    const auto requiredOuts = readRequiredCount (properties, requiredOutputsId, requiredOutputs);

    setup.useDefaultInputChannels = true;
    setup.useDefaultOutputChannels = true;

    if (allowDeviceChange)
        setAudioDeviceSetup (setup, true);

    // Without a device both counts are 0.
    const auto numDeviceInputs = getNumDeviceChannels (true);
    const auto numDeviceOutputs = getNumDeviceChannels (false);
    const auto isShortOfChannels = numDeviceInputs < requiredIns || numDeviceOutputs < requiredOuts;

    addVirtualChannels (requiredIns - numDeviceInputs - numVirtualInputs, true);
    addVirtualChannels (requiredOuts - numDeviceOutputs - numVirtualOutputs, false);

    useStoredChannels (properties.getProperty (activeInputChannelsId), numDeviceInputs, setup.inputChannels, setup.useDefaultInputChannels);
    useStoredChannels (properties.getProperty (activeOutputChannelsId), numDeviceOutputs, setup.outputChannels, setup.useDefaultOutputChannels);

    if (isShortOfChannels && ! silent)
    {
        UserDialogs::getCurrent().showMessage (UserDialogs::Icon::warning, "Missing inputs and outputs",
                                               "The current audio device does not have enough inputs/outputs for this project. "
                                               "Virtual I/O will be added and the project is now in offline-mode, "
                                               "Audio & midi hardware settings will not be saved");
        offlineMode = true;
    }

    if (allowDeviceChange)
        setAudioDeviceSetup (setup, true);
}

int AudioCore::readRequiredCount (const juce::ValueTree& properties, const juce::Identifier& key, int fallback)
{
    // Read as a number of any kind, so that no conversion to int overflows.
    const auto stored = static_cast<double> (properties.getProperty (key, fallback));

    if (! (stored >= 0.0))
        return 0;

    if (stored <= maxChannelsPerSide)
        return (int) stored;

    juce::Logger::writeToLog ("AudioCore: the stored " + key.toString() + " of " + juce::String ((juce::int64) juce::jmin (stored, 1.0e18))
                              + " is more than the " + juce::String (maxChannelsPerSide)
                              + " channels a side can have; " + juce::String (maxChannelsPerSide) + " are used");
    return maxChannelsPerSide;
}

void AudioCore::switchToStoredDevice (const juce::ValueTree& properties)
{
    const auto previousType = getCurrentAudioDeviceType();
    const auto storedType = properties.getProperty (audioDeviceTypeId, previousType).toString();

    closeAudioDevice();

    if (storedType != previousType)
        setCurrentAudioDeviceType (storedType, false);

    auto setup = getAudioDeviceSetup();
    setup.outputDeviceName = properties.getProperty (outputDeviceNameId).toString();
    setup.inputDeviceName = properties.getProperty (inputDeviceNameId).toString();
    const auto error = setAudioDeviceSetup (setup, true);

    if (error.isEmpty() && getCurrentAudioDevice() != nullptr)
        return;

    // The user chose the project's device: one that fails leaves no device (the load goes on offline
    // when the project needs channels), never the one before. Only the debug log tells why.
    juce::Logger::writeToLog ("AudioCore: the audio device " + setup.outputDeviceName.quoted() + " (" + storedType
                              + ") could not be opened (" + describeDeviceError (error) + "); no audio device is open");
}
