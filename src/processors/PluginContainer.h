#pragma once

#include "processors/PluginContainerBase.h"
#include "processors/PluginSnapshotList.h"
#include "processors/ProcessorWithSnapshot.h"

#include <optional>

//==============================================================================
/**
    A hosted plug-in as a processor: it runs the plug-in block by block inside the processing state
    (enable and bypass with crossfades, gains, mute, MIDI settings and thru, metering, listening),
    exposes the plug-in's parameters to controllers, keeps the plug-in's snapshots and writes itself
    into projects and chain files as a "Plugin" element.

    Created by the processor manager, free (a router node of its own) or inside a chain, and held by
    shared pointers; weakly referenceable through the processor base.
*/
class PluginContainer  : public PluginContainerBase,
                         public ProcessorWithSnapshot
{
public:
    /** Takes ownership of the instance (a loaded plug-in or a placeholder) and attaches it. */
    PluginContainer (DataModule& dataModule, std::unique_ptr<juce::AudioPluginInstance> instance);
    ~PluginContainer() override;

    /** Controllers reach at most this many of a plug-in's parameters. */
    static constexpr int maxControllableParameters = 2500;

    /** The control that shows or hides the plug-in's window. */
    static constexpr int showPluginEditorControl = 0x3020;

    /** Wires the current hosted instance: listener, controllable parameters, play head, latency,
        snapshot type matches and channel counts; then tells the processor listeners. In a chain it
        then lays the plug-in out and prepares it for the chain under the chain's lock and lets the
        chain recount its channels and latency. Run again after the hosted instance was exchanged.
    */
    void attachPluginInstance();

    /** Puts the instance in place of the hosted one and gives back the one it replaces, for the caller
        to wire the new one (attachPluginInstance) and to dispose of the old. The caller suspends the
        container first. The audio thread is kept out of the container for the exchange: a block in
        progress is waited for, up to a bound; when it does not end by then nothing is exchanged and
        the instance given is handed back instead (check getHostedInstance()).
    */
    std::unique_ptr<juce::AudioPluginInstance> exchangeHostedInstance (std::unique_ptr<juce::AudioPluginInstance> instance);

    /** The user's name, else the plug-in's descriptive name. Message thread: the hosted instance may
        be exchanged there. */
    const juce::String getName() const override;

    /** The name; in a chain the chain's name, " - " and the name. */
    juce::String getDisplayName();

    /** Audio thread: runs one block through the processing state and the plug-in. */
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using PluginContainerBase::processBlock;

    /** Suspending silences the container at once and frees the plug-in's resources; resuming prepares
        both with the audio device's rate and block size (in a prepared chain, the chain's). In a chain
        both happen under the chain's lock. */
    void setProcessingSuspended (bool shouldBeSuspended) override;

    bool hasRoutableAudioInput() override;
    bool hasRoutableAudioOutput() override;
    bool hasRoutableMidiInput() override;
    bool hasRoutableMidiOutput() override;

    /** The plug-in's descriptive name, maker, format and latency, e.g. "Reverb by Maker (VST3) ". */
    juce::String getInfoText() override;

    /** The identifier string of the plug-in's description, which names its type in files; for a
        placeholder the id the missing plug-in was saved with. */
    juce::String getTypeId() override;

    /** The descriptive name of the plug-in's type; for a placeholder the name it was saved with. */
    juce::String getTypeName();

    /** Writes "pluginTypeId", "pluginTypeName", "pluginUid", the plug-in settings and the bus layout
        into the element, which the caller creates and names. */
    void writeToValueTree (juce::ValueTree& element);

    /** Writes what writeToValueTree() writes into an element of the type given, in juce::ValueTree's
        binary form and without building the tree, less the id and time of the plug-in's present state
        (which ProjectFingerprint leaves out): a project's fingerprint hashes each plug-in so. The state
        chunk is read into the block given, which keeps its memory from one plug-in to the next. */
    void writeToStream (juce::OutputStream& out, const juce::Identifier& elementType, juce::MemoryBlock& chunk);

    SnapshotListBase& getSnapshotList() override                { return snapshotList; }

    //==============================================================================
    // Controller face

    /** The processing state, the window control and the first 2500 plug-in parameters. */
    void addParametersToTree (juce::ValueTree& tree) override;
    bool setParameterFromController (int controlId, ControllerTransformOptions& options, VmControl* source, float value) override;
    float getParameterValue (int controlId) override;
    juce::String getParameterText (int controlId, float value) override;
    juce::String getParameterShortName (int controlId) override;

    /** "plugin-UID" and the plug-in's unique id. */
    juce::String getControllableType() override;

    const juce::Array<juce::AudioProcessorParameter*>& getControllableParameters() override;

    /** The plug-in began a change gesture on a parameter: it becomes the controllers' touch-and-turn
        target. A gesture begun off the message thread is handed to it. */
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int parameterIndex) override;

    /** Whether the current view set shows the plug-in's window. */
    bool isPluginWindowOpen();

    //==============================================================================
    /** Set by the chain when the plug-in took neither the chain's layout nor the adapted one. */
    bool busLayoutUnsupported = false;

    /** Set at the end of every processed block; the plug-in window checks it before opening the
        plug-in's editor. */
    std::atomic<bool> hasProcessedBlock { false };

    /** The plug-in window shows no buttons. */
    bool useMinimalView = false;

    /** Set on the plug-ins of a project written with the old double input gain, so that they sound as
        they did: the input gain is applied once more before the plug-in. */
    bool fixGainBug = false;

private:
    void attachToChain (ProcessorChain& chain);
    void touchParameter (int parameterIndex);

    /** Audio thread: runs the hosted instance, bypassed or not, on the channels it has. */
    void runHostedInstance (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, bool bypassed) noexcept;

    /** The hosted instance's parameter (the container's own without an instance), or null. */
    juce::AudioProcessorParameter* getPluginParameter (int index) const;
    void pushToListenBus (const juce::AudioBuffer<float>& buffer) noexcept;
    void sendMidiThruOutput (juce::MidiBuffer& midi) noexcept;
    juce::ValueTree createBusesLayoutNode() const;
    void writeBusesLayoutToStream (juce::OutputStream& out) const;

    struct HostedType
    {
        juce::String typeId, typeName;
    };

    /** The hosted instance's type id and name, taken from its description once per instance. */
    const HostedType& getHostedType() const;

    /** Waits, up to the bound, until no block is inside the container; new blocks stay out meanwhile. */
    bool keepAudioThreadOut();

    /** Counts the audio thread into a block for as long as it lives. */
    struct BlockInProgress;

    juce::Array<juce::AudioProcessorParameter*> controllableParameters;
    PluginSnapshotList snapshotList { *this };

    // A free container's block is called by the graph without a lock: an exchange of the hosted
    // instance keeps blocks out with the flag and waits for the count of those inside to fall to 0.
    std::atomic<int> blocksInside { 0 };
    std::atomic<bool> keepingBlocksOut { false };
    mutable std::optional<HostedType> hostedType;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginContainer)
};
