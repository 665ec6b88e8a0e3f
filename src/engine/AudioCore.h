#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include "engine/AudioCueEngine.h"
#include "engine/GraphProcessor.h"
#include "engine/LTCreader.h"
#include "engine/ListenProcessor.h"
#include "engine/MidiHandler.h"
#include "engine/ProcessActivity.h"
#include "engine/ProcessingGraph.h"
#include "engine/ProcessingTimeTracker.h"
#include "engine/Router.h"

class DataModule;

/**
    The program's audio device manager and the owner of the audio engine, through which every
    subsystem reaches the router, the processing graph and the transport.

    Built once by the data module, right after the plug-in types, with the engine muted and the graph
    suspended and no device open; the data module then opens the stored device and starts the engine.
    Afterwards it follows device changes (rate, block size, channel counts), mutes and un-mutes the
    engine and sets the block size. It presents the device's channels as hardware inputs and outputs
    (the switched-on device channels followed by virtual channels, each with a user label and a
    display name) and stores the device setup in files and in projects. Message thread only.

    A device that stops under the program (a JACK server that ends) and a stored device that cannot
    open at start-up are logged, named in deviceNotice, and tried again every second until they answer.
*/
class AudioCore  : public juce::AudioDeviceManager,
                   public juce::ChangeListener,
                   private juce::Timer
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
    MidiHandler& getMidiHandler() noexcept                           { return *midiHandler; }

    /** Moves the beat-clock listener to the MIDI input with that id, which it follows when the devices
        are made anew; -1, or an id no input has, means no clock source. */
    void setMidiClockInputDevice (int midiInputId);

    /** Follows a change of the device, its setup or the device list (only this object's messages). */
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    /** The rate and block size that processors and the graph are prepared with. */
    struct DeviceFormat
    {
        double sampleRate;
        int blockSize;
    };

    /** Used while no device is open. */
    static constexpr double noDeviceSampleRate = 48000.0;
    static constexpr int noDeviceBlockSize = 512;

    /** The device's current rate and block size, or the no-device ones for null. */
    static DeviceFormat getDeviceFormat (juce::AudioIODevice* device);

    /** Applies the block size as the chosen setup; false without a device, when the framework
        refuses it, or when the device runs at another size afterwards (a JACK server keeps its own). */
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

    ProcessingTimeTracker& getProcessingTimeTracker() noexcept      { return *processingTimeTracker; }

    /** What the user should know about the audio device: the text of a notice while a device is
        missing, empty otherwise. The user interface listens to it. */
    juce::Value deviceNotice;

    /** True while a lost or missing device is being tried again. */
    bool isWaitingForDevice() const noexcept                        { return isTimerRunning(); }

    static constexpr int deviceRetryIntervalMs = 1000;

    //==============================================================================
    // Hardware channels. Per side, channel indexes 0 to D-1 are the device's channels and D to D+V-1
    // the virtual ones; the listed channels are the switched-on device channels, then the virtual ones.

    /** The user label, else the device's own name, else "Input 9 (Virtual)" and the like; empty past
        the end of the label list. */
    juce::String getChannelName (int index, bool isInput) const;

    /** Rebuilds inputChannelNames and outputChannelNames from the listed channels. */
    void updateChannelNames();

    /** True for a switched-on device channel and for every channel past the device's (virtual ones). */
    bool isInputChannelActive (int index) const;
    bool isOutputChannelActive (int index) const;

    /** Switches a device channel on or off and applies that as the chosen setup; the last listed
        channel of a side cannot be switched off. */
    void setInputChannelActive (int index, bool active);
    void setOutputChannelActive (int index, bool active);

    /** The number of listed channels: switched-on device channels plus virtual channels. */
    int getNumInputChannels() const;
    int getNumOutputChannels() const;

    /** Adds a virtual channel labelled "Virtual " and its number; nothing when the side has
        maxChannelsPerSide channels already. */
    void addVirtualInput();
    void addVirtualOutput();

    /** The most channels one side lists, device and virtual ones together: a project or setup file
        that needs more gets this many (the rest of its routing stays unconnected). */
    static constexpr int maxChannelsPerSide = 256;

    /** Removes the last virtual channel; without virtual channels left, the device's last channel is
        switched on. */
    void removeVirtualInput();
    void removeVirtualOutput();

    void clearVirtualInputs();
    void clearVirtualOutputs();

    //==============================================================================
    // Device setup files and the project's audio hardware section.

    /** Replaces the labels with those of "DefaultAudioLabels.xml"; a missing file changes nothing. */
    void loadDefaultUserLabels();

    /** Writes an audio channel setup file (root "AudioChannels"), as "xml" whatever the extension. */
    void saveAudioChannelsSettings (const juce::File&);

    /** Applies an audio channel setup file (an XML file of any root), which may switch the device. A
        file that is not XML changes nothing and gives false. */
    bool loadAudioChannelsSettings (const juce::File&);

    /** Appends the device-properties tree to parent; in offline mode, a copy of the tree last read. */
    void writeDeviceProperties (juce::ValueTree& parent);

    /** Applies a device-properties tree: channel sets, virtual channels for a device short of
        channels (with offline mode and a warning), and with allowDeviceChange the device itself. A
        stored device other than the current one is opened only when the user agrees; the current one
        plays on until then. A silent read (or the setting "silentProjectLoad") asks nothing, warns
        about nothing and leaves offline mode off. The question is asked without waiting: the rest
        follows its answer, then onRead is called (before returning when nothing is asked). */
    void readDeviceProperties (const juce::ValueTree& parent, bool allowDeviceChange, bool silent = false,
                               std::function<void()> onRead = nullptr);

    //==============================================================================
    // The channel model, read and written by the options pages.

    /** One user label per channel index; empty for none. */
    juce::StringArray inputLabels;
    /** The display names of the listed inputs. */
    juce::StringArray inputChannelNames;
    juce::StringArray outputLabels;
    juce::StringArray outputChannelNames;

    /** While set, writeDeviceProperties repeats the tree last read instead of the live device. */
    bool offlineMode = false;
    juce::ValueTree storedDeviceProperties;

    /** The channel counts the configuration needs, written to projects. */
    int requiredOutputs = 0;
    int requiredInputs = 0;
    int numVirtualInputs = 0;
    int numVirtualOutputs = 0;

private:
    /** One side's channel model. */
    struct ChannelSide
    {
        bool isInput;
        juce::StringArray& labels;
        juce::StringArray& names;
        int& numVirtual;
        int& required;
    };

    ChannelSide getSide (bool isInput) noexcept;
    int getNumDeviceChannels (bool isInput) const;
    juce::BigInteger getActiveDeviceChannels (bool isInput) const;

    /** The device channels that the setup last chosen (by the user, a project or the stored settings)
        opened, which projects and setup files keep. A JACK device counts a channel active only while
        its port is connected, so another client that connects or disconnects a port changes the
        active channels; the chosen ones stay until the next choice or the next device. */
    juce::BigInteger getChosenDeviceChannels (bool isInput) const;

    /** The device and the chosen setup's audio part, to tell a new choice from the noted one. */
    juce::String describeChoice() const;

    /** Notes the active channels as the chosen ones when the choice or the device is new. */
    void noteChosenChannels();

    /** The indexes of the listed channels: switched-on device channels, then the virtual ones. */
    juce::Array<int> getListedChannels (bool isInput) const;
    juce::Array<int> getListedChannels (bool isInput, const juce::BigInteger& deviceChannels) const;
    bool isChannelActive (int index, bool isInput) const;
    void setChannelActive (int index, bool active, bool isInput);
    /** Adds up to count virtual channels, as many as keep the side within maxChannelsPerSide, with one
        change of the router's layout. */
    void addVirtualChannels (int count, bool isInput);

    /** A stored "RequiredInputs" or "RequiredOutputs" kept within 0 and maxChannelsPerSide; a count
        beyond is logged. */
    static int readRequiredCount (const juce::ValueTree& properties, const juce::Identifier& key, int fallback);
    void removeVirtualChannels (int count, bool isInput);
    void setRequiredChannelsOnRouter();
    void resizeLabelsForDevice (bool isInput);
    void writeChannelList (juce::ValueTree& parent, bool isInput, const juce::BigInteger& deviceChannels);
    void applyDeviceProperties (const juce::ValueTree& properties, bool allowDeviceChange, bool silent, std::function<void()> then);
    void applyStoredChannels (const juce::ValueTree& properties, bool allowDeviceChange, bool silent);

    /** Closes the device and opens the one stored in the properties; when that cannot be opened, no
        device is open (the one before does not come back) and the debug log says why. */
    void switchToStoredDevice (const juce::ValueTree& properties);

    /** Logs and shows why the device is missing and tries it again every second from now on. */
    void waitForDevice (const juce::String& typeName, const AudioDeviceSetup& setup, const juce::String& what);

    /** Opens the awaited device once its type lists it again; true when it is open. */
    bool reopenAwaitedDevice();

    /** Tries the awaited device again. */
    void timerCallback() override;

    /** The framework's types with JACK ahead of ALSA: without a stored setup the first type that lists
        a device plays, so a first start takes JACK when a server answers and ALSA otherwise. Each type is
        asked through a DeviceTypeGuard, which opens no JACK client while descriptors are short. */
    void createAudioDeviceTypes (juce::OwnedArray<juce::AudioIODeviceType>&) override;

    juce::String describeAwaitedDevice() const;

    /** Looks once more, a moment later, at a device that had stopped playing but still read as open:
        the framework announces a JACK server's end before the device marks itself closed. */
    struct StoppedDeviceCheck  : private juce::Timer
    {
        explicit StoppedDeviceCheck (AudioCore& c) : core (c) {}
        void lookAgainSoon()                { startTimer (250); }
        void timerCallback() override
        {
            stopTimer();

            if (auto* device = core.getCurrentAudioDevice(); device != nullptr && ! device->isOpen())
                core.changeListenerCallback (&core);
        }

        AudioCore& core;
    };

    DataModule& dataModule;
    StoppedDeviceCheck stoppedDeviceCheck { *this };

    std::unique_ptr<GraphProcessor> graphProcessor;
    std::unique_ptr<AudioEngine::ProcessingGraph> processingGraph;
    std::unique_ptr<AudioEngine::Router> router;
    std::unique_ptr<MidiHandler> midiHandler;
    // Shared with the router's nodes 158, 159 and 160.
    std::shared_ptr<ListenProcessor> listenProcessor;
    std::shared_ptr<AudioCueEngine> audioCueEngine;
    std::unique_ptr<ProcessingTimeTracker> processingTimeTracker;
    std::shared_ptr<LTCreader> ltcReader;
    std::unique_ptr<ProcessActivity> highPowerActivity;

    // The choice and the channels it opened, as noteChosenChannels last saw them.
    juce::String notedChoice;
    juce::BigInteger chosenInputs, chosenOutputs;

    // The device that stopped, or the stored one that did not open at start-up.
    juce::String awaitedType;
    AudioDeviceSetup awaitedSetup;

    JUCE_DECLARE_WEAK_REFERENCEABLE (AudioCore)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioCore)
};
