#include "engine/MidiHandler.h"
#include "engine/MidiDeviceSetupIDs.h"
#include "engine/Router.h"
#include "app/AppSupportFolder.h"
#include "app/PerUserXmlFile.h"

#include <algorithm>
#include <utility>

namespace
{
    // The audio device's JACK client carries the program's own name; the MIDI ports live beside it.
    const juce::String jackClientName ("Velmora MIDI");
    const juce::String jackDeviceTypeName ("JACK");
    constexpr int noPort = -1;
    constexpr int portMissing = -2;
}

MidiHandler::MidiHandler (AudioEngine::Router& r, juce::AudioDeviceManager& dm)
    : ports (std::make_shared<MidiPortLayer>()),
      outputDevices (std::make_unique<MidiOutputDeviceList>()),
      inputDevices (std::make_unique<MidiInputDeviceList> (*outputDevices)),
      router (r),
      deviceManager (dm),
      learnSender (std::make_unique<MidiLearnerSender>())
{
    inputDevices->addChangeListener (this);
    outputDevices->addChangeListener (this);
    deviceManager.addChangeListener (this);
}

MidiHandler::~MidiHandler()
{
    deviceManager.removeChangeListener (this);
    inputDevices->removeChangeListener (this);
    outputDevices->removeChangeListener (this);

    // Devices may outlive the handler in the router and the graph: their ports close now, so that no
    // input calls a listener that goes with the handler (the learn sender among them).
    for (auto& device : inputDevices->getDevices())
        device->setHardwareDevice (noPort);

    for (auto& device : outputDevices->getDevices())
        device->setHardwareDevice (noPort);

    outputDevices.reset();
    inputDevices.reset();
    learnSender.reset();
}

//==============================================================================
std::shared_ptr<MidiInputDevice> MidiHandler::addInputDevice (int hardwareIndex, int id, const juce::String& userLabel, bool enabled)
{
    return addDevice<MidiInputDevice> (*inputDevices, inputIds, hardwareIndex, id, userLabel, enabled);
}

std::shared_ptr<MidiOutputDevice> MidiHandler::addOutputDevice (int hardwareIndex, int id, const juce::String& userLabel, bool enabled)
{
    return addDevice<MidiOutputDevice> (*outputDevices, outputIds, hardwareIndex, id, userLabel, enabled);
}

template <typename Device, typename List>
std::shared_ptr<Device> MidiHandler::addDevice (List& list, IdRange range, int hardwareIndex, int id,
                                                const juce::String& userLabel, bool enabled)
{
    followAudioDevice();

    const auto givenId = chooseId (list, range, id, range.first);

    if (givenId == 0)
        return {};

    auto device = std::make_shared<Device> (ports);
    device->setHardwareDevice (hardwareIndex);

    if (userLabel.isNotEmpty())
        device->setName (userLabel);

    device->setId (givenId);
    list.add (device);
    router.addNode (device.get(), device, givenId);
    device->setEnabled (enabled);

    if (! loadingSetup)
        sendChangeMessage();

    return device;
}

int MidiHandler::chooseId (const MidiDeviceListModel& list, IdRange range, int wanted, int searchFrom) const
{
    if (wanted >= range.first && wanted < range.end && isIdFree (list, wanted))
        return wanted;

    searchFrom = juce::jlimit (range.first, range.end, searchFrom);

    for (auto candidate = searchFrom; candidate < range.end; ++candidate)
        if (isIdFree (list, candidate))
            return candidate;

    for (auto candidate = range.first; candidate < searchFrom; ++candidate)
        if (isIdFree (list, candidate))
            return candidate;

    return 0;
}

bool MidiHandler::isIdFree (const MidiDeviceListModel& list, int id) const
{
    for (int i = 0; i < list.getNumDevices(); ++i)
        if (list.getDeviceProcessor (i)->getId() == id)
            return false;

    return router.getNodeForId (id) == nullptr;
}

//==============================================================================
void MidiHandler::removeInputDevice (std::shared_ptr<MidiInputDevice> device)
{
    removeDevice (*inputDevices, device);
}

void MidiHandler::removeOutputDevice (std::shared_ptr<MidiOutputDevice> device)
{
    // No input may keep sending to it, nor keep its id for the next output that is given that id.
    if (device != nullptr)
        for (auto& input : inputDevices->getDevices())
            if (input->getThruDevice() == device)
                input->setThruDeviceGone();

    removeDevice (*outputDevices, device);
}

template <typename Device, typename List>
void MidiHandler::removeDevice (List& list, const std::shared_ptr<Device>& device)
{
    if (device == nullptr)
        return;

    device->setHardwareDevice (noPort);

    // Only the device's own node: its id may name another node when the router refused it.
    auto* node = router.getNodeForId (device->getId());

    if (node != nullptr && node->processor == device)
        router.removeNode (device->getId());

    list.remove (device);
    sendSynchronousChangeMessage();
}

void MidiHandler::removeAllInputDevices()
{
    while (! inputDevices->getDevices().isEmpty())
        removeInputDevice (inputDevices->getDevices().getFirst());

    inputDevices->releaseStorage();
}

void MidiHandler::removeAllOutputDevices()
{
    while (! outputDevices->getDevices().isEmpty())
        removeOutputDevice (outputDevices->getDevices().getFirst());

    outputDevices->releaseStorage();
}

//==============================================================================
void MidiHandler::addInputListener (int deviceId, MidiListener* listener)
{
    const auto namesInputs = deviceId == allDevicesId || (deviceId >= inputIds.first && deviceId < inputIds.end);

    if (listener == nullptr || ! namesInputs)
        return;

    const auto held = std::any_of (inputListeners.begin(), inputListeners.end(),
                                   [&] (const auto& l) { return l.deviceId == deviceId && l.listener == listener; });

    if (! held)
        inputListeners.push_back ({ deviceId, listener });

    for (auto& device : inputDevices->getDevices())
        if (deviceId == allDevicesId || device->getId() == deviceId)
            device->addMidiListener (listener);
}

void MidiHandler::removeInputListener (int deviceId, MidiListener* listener)
{
    inputListeners.erase (std::remove_if (inputListeners.begin(), inputListeners.end(),
                                          [&] (const auto& l) { return l.deviceId == deviceId && l.listener == listener; }),
                          inputListeners.end());

    for (auto& device : inputDevices->getDevices())
        if ((deviceId == allDevicesId || device->getId() == deviceId) && ! isListeningTo (listener, device->getId()))
            device->removeMidiListener (listener);
}

void MidiHandler::removeListenerFromAllInputs (MidiListener* listener)
{
    inputListeners.erase (std::remove_if (inputListeners.begin(), inputListeners.end(),
                                          [&] (const auto& l) { return l.listener == listener; }),
                          inputListeners.end());

    for (auto& device : inputDevices->getDevices())
        device->removeMidiListener (listener);
}

bool MidiHandler::isListeningTo (const MidiListener* listener, int deviceId) const
{
    return std::any_of (inputListeners.begin(), inputListeners.end(), [&] (const auto& l)
    {
        return l.listener == listener && (l.deviceId == allDevicesId || l.deviceId == deviceId);
    });
}

void MidiHandler::attachInputListeners (MidiInputDevice& device) const
{
    for (const auto& l : inputListeners)
        if (l.deviceId == allDevicesId || l.deviceId == device.getId())
            device.addMidiListener (l.listener);
}

void MidiHandler::sendToAllOutputDevices (const juce::MidiMessage& message)
{
    for (auto& device : outputDevices->getDevices())
        device->sendMessageNow (message);
}

//==============================================================================
void MidiHandler::writeDeviceSetup (juce::ValueTree& parent) const
{
    using namespace MidiDeviceSetupIDs;

    // The attributes in their stored order; an input's thru link goes between the label and "Enabled".
    auto makeEntry = [] (const juce::Identifier& type, const MidiDeviceProcessor& device, const MidiInputDevice* input)
    {
        juce::ValueTree entry (type);
        entry.setProperty (id, device.getId(), nullptr);
        entry.setProperty (hwName, device.getHardwareName(), nullptr);
        entry.setProperty (hwIndex, device.getHardwareIndex(), nullptr);
        entry.setProperty (userLabel, device.getName(), nullptr);

        if (input != nullptr)
        {
            entry.setProperty (thruDeviceId, input->getThruDeviceId(), nullptr);
            entry.setProperty (thruDeviceName, input->getThruDeviceName(), nullptr);
        }

        entry.setProperty (enabled, device.isEnabled(), nullptr);
        return entry;
    };

    juce::ValueTree inputs (midiInputDevices);

    for (auto& device : inputDevices->getDevices())
        inputs.appendChild (makeEntry (inputDevice, *device, device.get()), nullptr);

    juce::ValueTree outputs (midiOutputDevices);

    for (auto& device : outputDevices->getDevices())
        outputs.appendChild (makeEntry (outputDevice, *device, nullptr), nullptr);

    parent.appendChild (inputs, nullptr);
    parent.appendChild (outputs, nullptr);
}

void MidiHandler::readDeviceSetup (const juce::ValueTree& parent, bool notify)
{
    followAudioDevice();
    loadingSetup = true;

    // Stored output ids that had to change, so that the inputs' thru links follow them.
    std::map<int, int> storedToGivenIds;
    const auto outputs = parent.getChildWithName (MidiDeviceSetupIDs::midiOutputDevices);
    const auto inputs = parent.getChildWithName (MidiDeviceSetupIDs::midiInputDevices);

    if (outputs.isValid())
    {
        removeAllOutputDevices();
        readOutputs (outputs, storedToGivenIds);
    }

    if (inputs.isValid())
    {
        removeAllInputDevices();
        readInputs (inputs, outputs.isValid() ? &storedToGivenIds : nullptr);
    }

    loadingSetup = false;

    // Counted once the new devices are there, so that a holder of an old one that looks again finds them.
    ++numSetupsMade;

    if (notify)
        sendSynchronousChangeMessage();
}

void MidiHandler::readOutputs (const juce::ValueTree& outputs, std::map<int, int>& storedToGivenIds)
{
    using namespace MidiDeviceSetupIDs;
    const auto available = ports->getAvailableOutputs();

    for (const auto& entry : outputs)
    {
        const auto index = (int) entry[hwIndex] == noPort ? noPort : findPortByName (available, entry);
        const auto storedId = (int) entry[id];

        auto device = addOutputDevice (index, storedId, entry[userLabel].toString(), (bool) entry[enabled]);

        // A missing id (0) names no device, so no thru link can name it either.
        if (device != nullptr && storedId != 0)
            storedToGivenIds[storedId] = device->getId();
    }
}

void MidiHandler::readInputs (const juce::ValueTree& inputs, const std::map<int, int>* storedToGivenIds)
{
    using namespace MidiDeviceSetupIDs;
    const auto available = ports->getAvailableInputs();

    for (const auto& entry : inputs)
    {
        const auto index = (int) entry[hwIndex] == noPort ? noPort : findPortByName (available, entry);
        auto device = addInputDevice (index, (int) entry[id], entry[userLabel].toString(), (bool) entry[enabled]);

        if (device == nullptr)
            continue;

        attachInputListeners (*device);

        const auto storedThruId = (int) entry[thruDeviceId];

        if (storedThruId == MidiInputDevice::thruNotConnected)
            continue;

        // Outputs read from the same tree are found by the ids it gave them; others by their own.
        auto thruId = storedThruId;

        if (storedToGivenIds != nullptr)
        {
            const auto given = storedToGivenIds->find (storedThruId);
            thruId = given != storedToGivenIds->end() ? given->second : 0;
        }

        if (auto thru = getOutputDeviceById (thruId))
            device->setThruDevice (thru);
        else
            device->setThruDeviceMissing();
    }
}

int MidiHandler::findPortByName (const juce::Array<MidiPortInfo>& available, const juce::ValueTree& entry)
{
    const auto name = entry[MidiDeviceSetupIDs::hwName].toString();

    for (int i = 0; i < available.size(); ++i)
        if (available[i].name == name)
            return i;

    return portMissing;
}

bool MidiHandler::loadDefaultMidiDeviceSetup()
{
    // An empty file holds no setup, as a missing one: the devices stay, and nothing is set aside or told.
    auto xml = PerUserXmlFile::readUnlessEmpty (getAppSupportFile (MidiDeviceSetupIDs::defaultSetupFileName));

    if (xml == nullptr)
        return false;

    readDeviceSetup (juce::ValueTree::fromXml (*xml), false);
    return true;
}

bool MidiHandler::saveDefaultMidiDeviceSetup() const
{
    juce::ValueTree setup (MidiDeviceSetupIDs::midiDeviceSetup);
    writeDeviceSetup (setup);

    // The standard declaration, CR LF line ends and lines wrapped at 60 characters.
    auto xml = setup.createXml();
    return xml != nullptr && xml->writeTo (getAppSupportFile (MidiDeviceSetupIDs::defaultSetupFileName));
}

void MidiHandler::resetToDefaultDevices()
{
    removeAllInputDevices();
    removeAllOutputDevices();

    if (! loadDefaultMidiDeviceSetup())
    {
        followAudioDevice();
        loadingSetup = true;

        for (int i = 0; i < ports->getAvailableInputs().size(); ++i)
            if (auto device = addInputDevice (i, chooseId (*inputDevices, inputIds, noPort, firstInputId + i), {}, true))
                attachInputListeners (*device);

        for (int i = 0; i < ports->getAvailableOutputs().size(); ++i)
            addOutputDevice (i, chooseId (*outputDevices, outputIds, noPort, firstOutputId + i), {}, true);

        loadingSetup = false;
        ++numSetupsMade;
        sendChangeMessage();
    }

    sendSynchronousChangeMessage();
}

//==============================================================================
MidiPortLayer& MidiHandler::getPortLayer()
{
    followAudioDevice();
    return *ports;
}

void MidiHandler::followAudioDevice (bool deviceChanged)
{
    auto* device = deviceManager.getCurrentAudioDevice();

    // Without a device the ports stay as they are.
    if (device == nullptr)
        return;

    const auto isJack = device->getTypeName() == jackDeviceTypeName;

    if (! isJack)
    {
        closeJackClient();

        // No client of the process is left for libjack to free: the next JACK device opens first.
        jackClientRefused = false;
        return;
    }

    // While the server is gone, libjack answers a new client by freeing every client of the process,
    // the audio device's included, whose queued port update then fails an assertion in libjack. So no
    // client is opened for a closed device, nor again after a lost server until the device manager
    // reports the device that replaced the stopped one: its change message comes after that update.
    // Nor while the device is closing after its server ended (it reads 0 Hz from then on): libjack
    // would cancel the thread that is closing it in the middle of the framework's code, which ends
    // the process.
    const auto isRunning = device->isOpen() && device->getCurrentSampleRate() > 0.0;

    if (jackClientRefused || ports->isJackOpen() || ! isRunning || (! deviceChanged && ports->hasLostJackServer()))
        return;

    // A server that runs no cycles for a while refuses a client and drops its connection, and libjack
    // then frees every client of the process at its next opening: the audio device's client would go
    // without a word, and the server would wait for it in every cycle. The device plays on; the MIDI
    // client waits until the device's client is opened anew.
    jackClientRefused = ! ports->openJack (jackClientName);

    if (jackClientRefused)
        juce::Logger::writeToLog ("MidiHandler: the JACK server did not take the client " + jackClientName.quoted()
                                    + " (" + ports->getJackError() + "); JACK MIDI ports come back when the audio device opens anew");
}

void MidiHandler::closeJackClient()
{
    if (ports->isJackOpen())
        ports->closeJack();
}

void MidiHandler::allowJackClient()
{
    if (std::exchange (jackClientRefused, false))
        followAudioDevice (true);
}

void MidiHandler::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == inputDevices.get() || source == outputDevices.get())
        sendChangeMessage();
    else if (source == &deviceManager)
        followAudioDevice (true);
}
