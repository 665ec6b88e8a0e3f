#pragma once

#include "engine/MidiInputDeviceList.h"
#include "engine/MidiLearnerSender.h"
#include "engine/MidiOutputDeviceList.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_data_structures/juce_data_structures.h>

#include <map>
#include <vector>

namespace AudioEngine { class Router; }

/**
    Owns the MIDI devices of the program: creates, numbers and removes the input and output devices,
    makes each a router node, lets MIDI listeners join an input by its id or every input at once and
    keeps them there when the devices are made anew, sends controller feedback to every output, reads
    and writes the MIDI device setup and owns the one MIDI learn sender.

    Ids: inputs take ids from 10 up to 63, outputs from 64 up to 157, so that a device never takes the
    id of a fixed node (1, 2, 158 to 160), of a chain or plug-in (unique ids) or of the other kind of
    device. A stored id outside its own range, or already taken, is replaced by a fresh one; when a
    range is full, no further device of that kind is made.

    The ports come from the MIDI port layer, which offers JACK MIDI ports while the audio device is a
    JACK server. Message thread only.
*/
class MidiHandler  : public juce::ChangeListener,
                     public juce::ChangeBroadcaster
{
public:
    static constexpr int firstInputId = 10;
    static constexpr int firstOutputId = 64;
    static constexpr int firstFixedNodeId = 158;

    /** Stands for every device in device choices; no device has it. */
    static constexpr int allDevicesId = 10001;

    MidiHandler (AudioEngine::Router& router, juce::AudioDeviceManager& deviceManager);
    ~MidiHandler() override;

    //==============================================================================
    /** Makes a device on the port at that index (none below 0) with that id (the next free one below 0,
        outside the inputs' range or when taken) and adds it to the router. The label, when not empty,
        replaces the port's name. Null when every input id is taken.
    */
    std::shared_ptr<MidiInputDevice> addInputDevice (int hardwareIndex, int id, const juce::String& userLabel, bool enabled);

    /** The same for an output device. */
    std::shared_ptr<MidiOutputDevice> addOutputDevice (int hardwareIndex, int id, const juce::String& userLabel, bool enabled);

    /** Closes the device, removes its node and takes it out of its list; a change message follows at
        once. Null does nothing. The thru links of inputs to a removed output are cleared. */
    void removeInputDevice (std::shared_ptr<MidiInputDevice> device);
    void removeOutputDevice (std::shared_ptr<MidiOutputDevice> device);

    void removeAllInputDevices();
    void removeAllOutputDevices();

    std::shared_ptr<MidiInputDevice> getInputDeviceById (int id) const      { return inputDevices->getDeviceById (id); }
    std::shared_ptr<MidiOutputDevice> getOutputDeviceById (int id) const    { return outputDevices->getDeviceById (id); }

    MidiInputDeviceList& getInputDevices() noexcept                 { return *inputDevices; }
    MidiOutputDeviceList& getOutputDevices() noexcept               { return *outputDevices; }
    MidiLearnerSender& getLearnSender() noexcept                    { return *learnSender; }

    /** The machine's MIDI ports, with JACK's while the audio device is a JACK server. */
    MidiPortLayer& getPortLayer();

    /** Closes the JACK MIDI client while it is open; it opens again at the next look at the ports. */
    void closeJackClient();

    /** The audio device's client was opened anew, after the old one had closed: a MIDI client that the
        JACK server refused opens again. */
    void allowJackClient();

    //==============================================================================
    /** Makes the listener hear the input device with that id, or with allDevicesId every input device
        present now. The id is kept: when a setup read or a new project makes the devices anew, each
        device made under it (every device, for allDevicesId) takes the listener, so that no listener
        loses its input to a rebuild. A device added on its own takes none (a listener of every input
        joins it by registering again). Null, and an id that no input device can have, are ignored.
    */
    void addInputListener (int deviceId, MidiListener* listener);

    /** Ends what addInputListener began for that id: the listener leaves each device that no other id
        it listens to names. */
    void removeInputListener (int deviceId, MidiListener* listener);

    /** addInputListener for every input device. */
    void addListenerToAllInputs (MidiListener* listener)        { addInputListener (allDevicesId, listener); }

    /** Ends all of the listener's listening: it leaves every input device, and no rebuild brings it back. */
    void removeListenerFromAllInputs (MidiListener* listener);

    /** Sends at once through every output that has an open port, whatever its "Use" switch. */
    void sendToAllOutputDevices (const juce::MidiMessage& message);

    //==============================================================================
    /** Appends "MidiInputDevices" and then "MidiOutputDevices" to the tree. */
    void writeDeviceSetup (juce::ValueTree& parent) const;

    /** Replaces the devices of each direction the tree holds, matching ports by name. With notify, a
        change message follows synchronously. */
    void readDeviceSetup (const juce::ValueTree& parent, bool notify);

    /** Reads "DefaultMidiDeviceSetup.xml"; false, changing nothing, when it is missing, empty or not XML
        (a damaged one is set aside and reported, an empty one left as it is). */
    bool loadDefaultMidiDeviceSetup();

    /** How many times a setup read or a new project's devices made the devices anew: a holder of a
        device looks again for the one under its id when the count has changed. */
    int getNumSetupsMade() const noexcept               { return numSetupsMade; }

    /** Writes the present setup as "DefaultMidiDeviceSetup.xml" ("Use As Default"); false when the
        file cannot be written. */
    bool saveDefaultMidiDeviceSetup() const;

    /** The MIDI devices of a new, empty project: every device removed, then the default setup, or
        without one a device on every port (inputs from 10 + i, outputs from 64 + i). Listeners are
        told synchronously in every case. */
    void resetToDefaultDevices();

    /** Passes on a "Use" change of either list (asynchronously), and follows the audio device. */
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

private:
    struct IdRange { int first, end; };
    static constexpr IdRange inputIds { firstInputId, firstOutputId };
    static constexpr IdRange outputIds { firstOutputId, firstFixedNodeId };

    /** The wanted id when it is free and inside the range, else the lowest free one from searchFrom
        (wrapping to the range's start); 0 when the range is full. A stored id outside the range is not
        used as given: it would be the node id of another node of the graph (a device of the other
        side, a chain, the engine's own processors). */
    int chooseId (const MidiDeviceListModel& list, IdRange range, int wanted, int searchFrom) const;
    bool isIdFree (const MidiDeviceListModel& list, int id) const;

    template <typename Device, typename List>
    std::shared_ptr<Device> addDevice (List& list, IdRange range, int hardwareIndex, int id,
                                       const juce::String& userLabel, bool enabled);

    template <typename Device, typename List>
    void removeDevice (List& list, const std::shared_ptr<Device>& device);

    /** Whether a listener wants the messages of the input device with that id. */
    bool isListeningTo (const MidiListener* listener, int deviceId) const;

    /** Gives a device made by a rebuild the listeners of its id and of every input. */
    void attachInputListeners (MidiInputDevice& device) const;

    void readOutputs (const juce::ValueTree& outputs, std::map<int, int>& storedToGivenIds);
    void readInputs (const juce::ValueTree& inputs, const std::map<int, int>* storedToGivenIds);
    static int findPortByName (const juce::Array<MidiPortInfo>& available, const juce::ValueTree& device);

    /** Offers JACK MIDI ports while the audio device is an open JACK device. A client whose server
        went away is opened again only when the device manager reports a change (deviceChanged), and
        one that the server refused only once allowJackClient() is called: opening a client while the
        server is gone, or after it refused one, makes libjack free every client of the process. */
    void followAudioDevice (bool deviceChanged = false);

    // First, so that it outlives every port that the devices open through it.
    std::shared_ptr<MidiPortLayer> ports;
    std::unique_ptr<MidiOutputDeviceList> outputDevices;
    std::unique_ptr<MidiInputDeviceList> inputDevices;
    AudioEngine::Router& router;
    juce::AudioDeviceManager& deviceManager;
    std::unique_ptr<MidiLearnerSender> learnSender;

    // Who listens to which input device id (or allDevicesId): held here as well as by the devices,
    // which every setup read makes anew.
    struct InputListener
    {
        int deviceId;
        MidiListener* listener;
    };

    std::vector<InputListener> inputListeners;
    bool loadingSetup = false;
    int numSetupsMade = 0;
    bool jackClientRefused = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiHandler)
};
