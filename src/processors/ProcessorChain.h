#pragma once

#include "engine/ProcessorWithoutExtras.h"
#include "processors/ChainDelayLine.h"
#include "processors/ChainSnapshotsList.h"
#include "processors/ProcessorWithSnapshot.h"
#include "processors/RecursivePriorityMutex.h"
#include "processors/VmProcessorBase.h"

#include <functional>
#include <map>
#include <memory>

class PluginContainer;
class ProjectLoadLogger;

//==============================================================================
class PluginDigestWriter;
/**
    A signal chain: hosted plug-ins run one after another inside one router node.

    Around the plug-ins it adds an input stage (mono-to-stereo copy, input gain, input mute), an output
    stage (output delay, output gain, mute, silence while another chain is soloed in place), the
    enable/bypass crossfade, MIDI thru, the listen tap and metering. Its latency is the sum of its
    enabled plug-ins' latencies plus its output delay, which is off, set by hand, or computed so that
    every chain of a delay group comes out aligned.

    The audio thread never waits here: processBlock only try-locks the two chain locks and outputs a
    silent block while either is held. Every message-thread edit holds one of them: chainLock for
    preparing, adding and moving plug-ins, layouts and settings, removalLock for taking a plug-in out.

    It has no editor, programs or state chunk: a chain is stored through its project section. Held by
    shared pointers (the chain manager, the processor manager, its router node). Everything but
    processBlock runs on the message thread.
*/
class ProcessorChain  : public ProcessorWithoutExtras<VmProcessorBase>,
                        public vmProcessorListener,
                        public ProcessorWithSnapshot
{
public:
    enum DelayMode
    {
        delayOff       = 0,
        delayAutomatic = 1,
        delayManual    = 2
    };

    /** The settings record passed between the chain, the chain manager and the settings dialog. The
        node ids, first channels and chain count are read only when chains are added. */
    struct ChainSettings
    {
        juce::Colour colour;
        BusesLayout busLayout;
        int inputNodeId = 0;
        int outputNodeId = 0;
        int firstInputChannel = -1;
        int firstOutputChannel = -1;
        int numChains = 1;
        juce::String name;
        bool muteAffectsInput = false;
        int delayMode = delayOff;
        int delayGroup = 0;
        float manualDelayMs = 0.0f;
    };

    /** One input bus "Input" and one output bus "Output", both stereo and inactive until the chain's
        settings give it a layout; the delay line prepared for 44100 Hz. */
    explicit ProcessorChain (DataModule&);
    ~ProcessorChain() override;

    //==============================================================================
    /** The plug-ins in processing order. */
    const juce::Array<std::shared_ptr<PluginContainer>>& getProcessors() const noexcept  { return processors; }
    int getNumProcessors() const noexcept                   { return processors.size(); }

    RecursivePriorityMutex& getChainLock() noexcept         { return chainLock; }
    RecursivePriorityMutex& getRemovalLock() noexcept       { return removalLock; }

    int getViewOrder() const noexcept                       { return viewOrder; }
    void setViewOrder (int newViewOrder) noexcept           { viewOrder = newViewOrder; }

    int getNumWorkChannels() const noexcept                 { return numWorkChannels; }

    /** The channels of the work buffer that every plug-in is handed: the chain's own, or the work
        channel count when that is larger. */
    int getWorkBufferChannels() const;
    bool isMonoInputToStereo() const noexcept               { return monoInputToStereo.load(); }
    bool isChainReady() const noexcept                      { return isReady.load(); }

    //==============================================================================
    // Editing the plug-in list (message thread).

    /** Inserts the plug-in at the index (below 0 or beyond the end appends); nothing happens for a
        null plug-in or one that is already in the chain. */
    void addProcessor (std::shared_ptr<PluginContainer> plugin, int index);

    /** Appends a plug-in made for this chain (a duplicate). It is laid out and prepared before the
        chain's lock is taken, since the audio thread reaches no plug-in outside the list, so the chain
        keeps playing while a slow plug-in gets ready; the lock is held for the list edit only. As the
        chain's first plug-in, or when it widens the chain, it goes addProcessor's way. */
    void appendDuplicate (std::shared_ptr<PluginContainer> plugin);

    /** Takes the plug-in out of the list under removalLock; the caller decides what becomes of it. */
    void removeProcessor (std::shared_ptr<PluginContainer> plugin);

    /** Moves the plug-in to the index (outside the list: last), or with copy duplicates it into this
        chain through the processor manager. */
    void moveProcessor (int newIndex, std::shared_ptr<PluginContainer> plugin, bool copy);

    /** Has the processor manager delete every plug-in, the last first. */
    void removeAllProcessors();

    /** Shows the plug-in menu at the anchor; the chosen type becomes a new plug-in inserted at the index
        (below 0: appended). Nothing happens when the menu is dismissed or the plug-in cannot be made. */
    void userAddPluginFromMenu (int insertIndex, juce::Component& anchor);

    /** The plug-in after the given one, wrapping; 0 for an empty chain. */
    juce::uint32 getNextProcessorId (juce::uint32 uid) const;

    /** The plug-in before the given one; 0 for the first, an unknown id or an empty chain. */
    juce::uint32 getPreviousProcessorId (juce::uint32 uid) const;

    /** Isolates every plug-in and then the chain, with controller feedback. */
    void setIsolateAll (bool isolate);

    //==============================================================================
    // Layouts (message thread).

    /** Gives one plug-in the chain's layout; plug-ins after the first take the chain's main output as
        their main input. */
    void configurePluginLayout (PluginContainer& plugin);

    /** The same for a plug-in that is, or will be, first in the chain or not. */
    void configurePluginLayout (PluginContainer& plugin, bool isFirst);

    /** Recomputes the work channel count from the chain and its plug-ins and prepares again. */
    void updateChannelCount();

    /** Changes the chain's own buses and offers the layout to every plug-in; silent meanwhile. */
    void setChainBusesLayout (const BusesLayout& layout);

    //==============================================================================
    // Settings and delay compensation (message thread).

    void getChainSettings (ChainSettings& settings) const;

    /** With onlyChanges, values equal to the chain's present ones are left alone. */
    void applyChainSettings (const ChainSettings& settings, bool notify, bool onlyChanges);

    /** Recomputes the plug-ins' latency and the reported latency, and re-aligns an automatic group. */
    void updateLatency();

    void setDelayMode (int mode);
    int getDelayMode() const noexcept                       { return delayMode; }
    int getDelayGroup() const noexcept                      { return delayGroup; }
    float getManualDelayMs() const noexcept                 { return manualDelayMs; }
    int getPluginLatency() const noexcept                   { return pluginLatency; }
    int getDelaySamples() const noexcept                    { return delayLine.getDelaySamples(); }
    int getDelayCapacity() const noexcept                   { return delayLine.getCapacity(); }
    bool isDelayActive() const noexcept                     { return delayActive.load(); }

    /** Stores the manual delay; in manual mode converts it to samples and reports the latency. */
    void setManualDelayMs (float milliseconds);

    /** Moves the chain to another delay group, re-aligning the old one (and the new one in automatic
        mode). */
    void setDelayGroup (int group);

    /** Called by the group alignment: the delay that brings this chain to the group's latency. */
    void applyGroupLatency (int groupLatency);

    //==============================================================================
    // Solo in place (message thread; the chain manager sets these on every chain).

    void setSoloedInPlace (bool shouldBeSoloed) noexcept    { soloed = shouldBeSoloed; }
    bool isSoloedInPlace() const noexcept                   { return soloed.load(); }
    void setMutedBySolo (bool shouldBeMuted) noexcept       { mutedBySolo = shouldBeMuted; }
    bool isMutedBySolo() const noexcept                     { return mutedBySolo.load(); }

    //==============================================================================
    // Persistence (message thread).

    /** Fills the element (which the caller creates and names) with the chain's stored section:
        "ChainSettings", "ChainPlugins" and "ChainSnapshotList". With pluginDigests (for a project's
        fingerprint) each plug-in's element is the node standing for it. */
    void writeToValueTree (juce::ValueTree& element, PluginDigestWriter* pluginDigests = nullptr);

    /** Reads a stored section; with restore also the stored id, name, view position and plug-in ids. */
    void readFromValueTree (const juce::ValueTree& element, bool restore, ProjectLoadLogger* logger);

    /** Replaces the plug-ins and settings by a stored section's, keeping id, name and view position;
        the section's plug-ins are made before the present ones are removed. */
    void replaceFromValueTree (const juce::ValueTree& element);

    /** Whether the element holds a chain's stored settings, as every written section does. */
    static bool isChainSection (const juce::ValueTree& element);

    /** The chain id stored in a section, 0 when it holds none. */
    static juce::uint32 getStoredChainId (const juce::ValueTree& element);

    /** The chain snapshots, which capture and recall all plug-ins of the chain at once. */
    SnapshotListBase& getSnapshotList() override            { return snapshotList; }

    //==============================================================================
    // juce::AudioProcessor

    const juce::String getName() const override             { return VmProcessorBase::getName(); }
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;

    /** Audio thread. */
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;

    bool canAddBus (bool) const override                    { return true; }
    bool canRemoveBus (bool) const override                 { return true; }
    bool acceptsMidi() const override                       { return true; }
    bool producesMidi() const override                      { return true; }

    /** Stores the play head and hands it to every plug-in. */
    void setPlayHead (juce::AudioPlayHead*) override;
    juce::AudioPlayHead* getChainPlayHead() const noexcept  { return playHead; }

    /** Added input buses are side-chain inputs. */
    bool canApplyBusCountChange (bool isInput, bool isAdding, BusProperties&) override;

    //==============================================================================
    // VmProcessorBase

    bool hasRoutableAudioInput() override                   { return true; }
    bool hasRoutableAudioOutput() override                  { return true; }
    bool hasRoutableMidiInput() override                    { return true; }
    bool hasRoutableMidiOutput() override                   { return true; }
    int getProcessorType() override                         { return processorChain; }

    /** The base's controls and "PFL/Solo". */
    void addParametersToTree (juce::ValueTree& tree) override;
    bool setParameterFromController (int controlId, ControllerTransformOptions& options, VmControl* source, float value) override;
    juce::String getInfoText() override                     { return "Chain"; }
    juce::String getParameterText (int, float) override     { return {}; }
    juce::String getControllableType() override             { return "ProcessorChain"; }

    /** The chain itself, or the first of its plug-ins that answers to the id. */
    VmControllable* findControllable (const juce::String& id) override;

    /** A plug-in's display name holds its chain's name. */
    void nameChanged() override;

    //==============================================================================
    // vmProcessorListener, registered on every plug-in of the chain

    /** Nothing: a plug-in's new latency arrives through updateLatency. */
    void processorChanged (VmProcessorBase*) override       {}

    /** A plug-in was enabled, disabled or bypassed: its latency may count differently now. */
    void processingStateChanged (VmProcessorBase*) override;

private:
    void processInputStage (juce::AudioBuffer<float>& work, juce::MidiBuffer& midi) noexcept;
    void processPlugins (juce::AudioBuffer<float>& work, juce::MidiBuffer& midi) noexcept;
    void processOutputStage (juce::AudioBuffer<float>& work, juce::MidiBuffer& midi) noexcept;
    void processUnlocked (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) noexcept;
    void applyMute (juce::AudioBuffer<float>& work) noexcept;

    void readStoredSettings (const juce::ValueTree& element, bool restore);
    /** Stored plug-in uids mapped to the new uids of the copies made from them. */
    using UidMap = std::map<juce::uint32, juce::uint32>;

    /** Loads the section's plug-ins in order and hands each one that loads to useLoaded before the
        next is made. */
    void loadStoredPlugins (const juce::ValueTree& element, bool restore, ProjectLoadLogger* logger, UidMap& newUids,
                            const std::function<void (std::shared_ptr<PluginContainer>)>& useLoaded);

    /** Reads the section's snapshots, tagged with the plug-ins' new uids, and tells the listeners that
        the chain was read. */
    void readStoredSnapshots (const juce::ValueTree& element, const UidMap& newUids);

    /** A copy of a stored chain snapshot list whose plug-in states are tagged with the new uids. */
    static juce::ValueTree retagSnapshots (const juce::ValueTree& snapshotList, const UidMap& newUids);

    int computeChannelCount() const;
    int sumPluginLatency() const;
    void setNumWorkChannels (int numChannels);
    void alignGroup (int group);
    void convertManualDelay();
    void reportLatency();
    void notifyChanged();
    void notifyStructureChanged (int kind);

    juce::Array<std::shared_ptr<PluginContainer>> processors;
    RecursivePriorityMutex chainLock;
    RecursivePriorityMutex removalLock;
    std::atomic<bool> isReady { true };
    std::atomic<bool> mutedBySolo { false };
    std::atomic<bool> soloed { false };
    ChainDelayLine delayLine;
    int numWorkChannels = 1;
    int delayMode = delayOff;
    std::atomic<bool> delayActive { false };
    int delayGroup = 0;
    float manualDelayMs = 0.0f;
    int pluginLatency = 0;
    int viewOrder = 0;
    std::atomic<bool> monoInputToStereo { false };
    ChainSnapshotsList snapshotList { *this };

    juce::AudioBuffer<float> workBuffer;
    int preparedBlockSize = 0;
    juce::AudioPlayHead* playHead = nullptr;

    // Audio thread only: whether the mute fade already took its step in the current block.
    bool muteFadeStepped = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProcessorChain)
};
