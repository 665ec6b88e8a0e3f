/*
 * Runs one plug-in per container on the audio thread while the message thread wires, swaps,
 * suspends and saves it. A block passes through MIDI settings, input gain, the plug-in, a
 * crossfade with the dry signal, output gain and mute, in that order. The two threads share the
 * hosted instance: in a chain the chain's lock separates them, and for an exchange the block count
 * and the keep-out flag do so as well. After an exchange attachPluginInstance must run again,
 * since the parameter list, latency and layout belong to one instance. Saving has two parallel
 * forms, a value tree and a byte stream, that must stay equal in content and order.
 */
#include "processors/PluginContainer.h"
#include "app/DataModule.h"
#include "app/ProgramWindow.h"
#include "app/ProjectIDs.h"
#include "app/TreeBinaryWriter.h"
#include "controllers/ControllerManager.h"
#include "controllers/ControllerTransformOptions.h"
#include "engine/AudioCore.h"
#include "engine/MessageThreadCheck.h"
#include "processors/ChainManager.h"
#include "processors/DummyPlugin.h"
#include "processors/MidiProperties.h"
#include "processors/PluginSettingsContainer.h"
#include "processors/ProcessorChain.h"
#include "processors/ProcessorManager.h"

#include <thread>

namespace
{
    constexpr int maxManufacturerLength = 10;
    constexpr int parameterNameLength = 30;
    constexpr int parameterShortNameLength = 32;
    // Ids up to this one (12287) are looked up among the plug-in's parameters. Higher ids, such as
    // showPluginEditorControl at 0x3020, are the container's own controls.
    constexpr int lastPluginParameterId = 0x2FFF;

    // As long as the engine's watchdog gives a block before it counts the audio thread as stuck.
    constexpr double blockWaitMs = 2000.0;

    const juce::String audioUnitFormatName ("AudioUnit");
    const juce::String pluginWindowGroupName ("Plugin Window");
    const juce::String showPluginEditorName ("Show/Hide Plugin Editor");
    const juce::String pluginParametersGroupName ("Plugin Parameters");
    const juce::String controllableTypePrefix ("plugin-UID");
    const juce::String noPluginType ("no plugin");

    // Shared by the tree writer and the stream writer of the bus layout, so that both name the
    // nodes alike.
    const juce::Identifier inputBusId ("inputBus");
    const juce::Identifier outputBusId ("outputBus");
    const juce::Identifier indexId ("index");
}

PluginContainer::PluginContainer (DataModule& dm, std::unique_ptr<juce::AudioPluginInstance> instance)
    : PluginContainerBase (dm, std::move (instance))
{
    attachPluginInstance();
}

PluginContainer::~PluginContainer() = default;

void PluginContainer::attachPluginInstance()
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (hostedInstance == nullptr)
        return;

    // exchangeHostedInstance takes the listener off the instance it replaces, so gestures arrive
    // only from the instance in place.
    hostedInstance->addListener (this);

    // Taken once for this instance: getName() and the type then answer without asking the format.
    getHostedType();

    // The list holds plain pointers into the instance. After an exchange it still points into the
    // old one until this has run, so the old instance must live at least that long.
    controllableParameters = getParameters();
    controllableParameters.addArray (hostedInstance->getParameters());

    hostedInstance->setPlayHead (getPlayHead());
    setLatencySamples (hostedInstance->getLatencySamples());

    for (auto* snapshot : snapshotList.getSnapshots())
        snapshot->matchesProcessor (*this);

    numChannelsChanged();
    // Listeners hear of the change before attachToChain runs, so in a chain they must not expect
    // the final layout or chain latency yet.
    callListeners ([this] (vmProcessorListener& l) { l.processorChanged (this); });
    callListeners ([this] (vmProcessorListener& l) { l.processorChannelsChanged (this); });
    callListeners ([this] (vmProcessorListener& l) { l.processorStructureChanged (this, 0); });

    // A free container is finished here; only a chain member needs a layout and preparation that
    // fit its neighbours.
    if (auto chain = findLiveParentChain())
        attachToChain (*chain);
}

struct PluginContainer::BlockInProgress
{
    // The default sequentially consistent ordering matters: keepAudioThreadOut relies on this
    // increment and its own flag store being seen in one common order. With a weaker ordering both
    // sides could miss each other.
    explicit BlockInProgress (std::atomic<int>& c) noexcept : count (c)    { count.fetch_add (1); }
    ~BlockInProgress()                                                      { count.fetch_sub (1); }

    std::atomic<int>& count;
};

// Leaves the flag set whether it succeeds or not. The caller has to clear it once it is done with
// the instance, or the container stays silent.
bool PluginContainer::keepAudioThreadOut()
{
    // Both sides write before they read (the flag here, the count in the block), so either the block
    // sees the flag or this sees the block.
    keepingBlocksOut.store (true);
    const auto until = juce::Time::getMillisecondCounterHiRes() + blockWaitMs;

    while (blocksInside.load() > 0)
    {
        // Looked at only while a block is still inside, so a block that ends just at the bound
        // still counts as success.
        if (juce::Time::getMillisecondCounterHiRes() > until)
            return false;

        // The message thread spins here instead of waiting on a signal, because the audio thread
        // must not have to wake anyone. In a chain the chain's lock is held meanwhile.
        std::this_thread::yield();
    }

    return true;
}

std::unique_ptr<juce::AudioPluginInstance> PluginContainer::exchangeHostedInstance (std::unique_ptr<juce::AudioPluginInstance> instance)
{
    JUCE_ASSERT_MESSAGE_THREAD
    jassert (isSuspended() && instance != nullptr);

    // In a chain the chain's lock keeps its processing out; free, the block count does.
    auto chain = findLiveParentChain();
    // Starts out owning nothing, so a free container passes through the same code without a lock.
    // In a chain it is held until the function returns, after the flag has been cleared.
    std::unique_lock<RecursivePriorityMutex> lock;

    if (chain != nullptr)
        lock = std::unique_lock<RecursivePriorityMutex> (chain->getChainLock());

    const auto out = keepAudioThreadOut();

    if (out)
    {
        // Done before the swap, while hostedInstance still names the old one; afterwards its
        // gestures no longer reach this container.
        if (hostedInstance != nullptr)
            hostedInstance->removeListener (this);

        // After the swap the parameter holds the old instance, and without it still the new one.
        // The single return below therefore hands back the right instance in both cases.
        std::swap (hostedInstance, instance);
        // The cached type described the old instance. Kept, it would be written into projects
        // under the new plug-in.
        hostedType.reset();
        // The plug-in window waits for a processed block before opening an editor, and the new
        // instance has not run one yet.
        hasProcessedBlock = false;
    }
    else
    {
        juce::Logger::writeToLog ("PluginContainer: the audio thread stayed inside " + getName().quoted()
                                    + "; its plugin is not exchanged");
    }

    // Reached on success and on timeout alike, so a failed exchange lets the old plug-in sound
    // again.
    keepingBlocksOut.store (false);
    return instance;
}

void PluginContainer::attachToChain (ProcessorChain& chain)
{
    {
        // The chain's processing keeps out of the plug-in while it is laid out and prepared again.
        const std::scoped_lock lock (chain.getChainLock());

        // A container that comes in suspended, as one does after an exchange, stays so; resuming
        // it is left to whoever suspended it. Only a suspension made here is undone below.
        const auto wasSuspended = isSuspended();

        if (! wasSuspended)
        {
            // Takes the chain's lock a second time on this thread, which works only because the
            // mutex is recursive.
            setProcessingSuspended (true);
            releaseResources();
        }

        setParentChain (&chain);
        setChainId (chain.getUid());
        setRateAndBufferSizeDetails (chain.getSampleRate(), chain.getBlockSize());

        // Lays out the whole chain, not just this plug-in, so the others' layouts are set again
        // too. This is one reason the chain's processing has to be locked out.
        for (auto& plugin : chain.getProcessors())
            chain.configurePluginLayout (*plugin);

        // A rate of 0 means the chain is not prepared yet, so there are no values to prepare with.
        if (chain.getSampleRate() > 0.0)
            prepareToPlay (chain.getSampleRate(), chain.getBlockSize());

        setPlayHead (chain.getChainPlayHead());

        if (! wasSuspended)
            setProcessingSuspended (false);

        chain.updateChannelCount();
        chain.updateLatency();
    }

    // The chain's group alignment may have changed other chains' latencies meanwhile.
    chain.updateLatency();
}

const juce::String PluginContainer::getName() const
{
    const auto name = VmProcessorBase::getName();

    if (name.isNotEmpty() || hostedInstance == nullptr)
        return name;

    return getHostedType().typeName;
}

juce::String PluginContainer::getDisplayName()
{
    // The chain is found by its id. If none matches, the plain name is returned; with a match the
    // result reads like "Drums - Reverb".
    if (isInChain())
        for (const auto& chain : getDataModule().getProcessorManager().getChainManager().getChains())
            if (chain->getUid() == getChainId())
                return chain->getName() + " - " + getName();

    return getName();
}

//==============================================================================
// Audio thread: takes no lock of its own (only the MIDI keyboard state's, in the MIDI steps) and
// never allocates, logs or waits.
void PluginContainer::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // Must come before the flag is read below. Counted in later, this block could pass the check
    // while an exchange still sees 0 and swaps the instance under it. As a local object it also
    // counts the block out on the early return.
    const BlockInProgress inProgress (blocksInside);
    auto& auxMidi = getAuxMidiFifo();

    // Emptied even when the block is then silenced, so that events do not pile up during a
    // suspension and arrive in a burst on resuming.
    while (auxMidi.popInto (midi, 0)) {}

    if (keepingBlocksOut.load() || isSuspended() || hostedInstance == nullptr)
    {
        if (! buffer.hasBeenCleared())
            buffer.clear();

        return;
    }

    auto& state = getProcessingState();
    auto& stateFade = getStateFade();
    // Bypassed and disabled both lead to the dry signal, but differ once no fade runs: a bypassed
    // plug-in still gets processBlockBypassed, a disabled one is not called at all.
    const auto skip = state.bypassed.load() || ! state.enabled.load();
    const auto fading = stateFade.isRunning();

    // The dry copy is taken before the input gain.
    if (fading)
        copyIntoDryBuffer (buffer);

    // Sees the MIDI before the settings act on it, so messages that mute or the filter will drop
    // are included.
    updateMidiActivity (midi);

    auto& midiProperties = getMidiProperties();

    // Comes before processMidi because that step inserts the queued note-offs. The other way round
    // they would go out one block late.
    if (midiProperties.notesOffPending.load())
        releaseHeldNotes();

    midiProperties.processMidi (midi);

    if (midiProperties.midiThru.load())
    {
        auto& thru = getMidiThruBuffer();
        // Still holds what the last swap in sendMidiThruOutput left here, the plug-in's own
        // output. The copy is made now because the plug-in may overwrite the block's MIDI; a
        // length of -1 takes all events.
        thru.clear();
        thru.addEvents (midi, 0, -1, 0);
    }

    state.applyInputGain (buffer);
    updateInputLevels (buffer);

    // The suspension is asked for again since the message thread may have set it after the check
    // at the top. During a fade a disabled plug-in still runs, as the fade needs its sound.
    if ((state.enabled.load() || fading) && ! isSuspended())
    {
        // While fading the plug-in processes normally even if it is being bypassed: the crossfade
        // needs the processed signal as one of its two sides.
        const auto bypassed = skip && ! fading;

        // The gain has already been applied once above, so an input gain of 0.5 reaches the
        // plug-in as 0.25.
        if (fixGainBug && ! bypassed)
            buffer.applyGain (state.inputGain.load());

        runHostedInstance (buffer, midi, bypassed);
        // Listening taps the plug-in's output here, ahead of the crossfade, the output gain and
        // the mute.
        pushToListenBus (buffer);
    }

    if (fading)
    {
        // Fades from the first signal to the second: from processed to dry when the plug-in is
        // being skipped, from dry to processed when it comes back. The result lands in buffer,
        // which is also one of the sources.
        if (skip)
            stateFade.applyCrossfadeStep (buffer, dryBuffer, buffer);
        else
            stateFade.applyCrossfadeStep (dryBuffer, buffer, buffer);
    }

    state.applyOutputGain (buffer);
    // Measured before the mute below, so the meters keep moving while the output is muted.
    updateOutputLevels (buffer);

    if (! state.muteAffectsInput.load())
    {
        // A running fade goes first. Clearing at once because audioMute is already set would cut
        // the fade off with a click.
        if (getMuteFade().isRunning())
            getMuteFade().applyMuteFadeStep (buffer);
        else if (state.audioMute.load() && ! buffer.hasBeenCleared())
            buffer.clear();
    }

    sendMidiThruOutput (midi);
    // Silenced blocks returned earlier, so this says that a block went through the full
    // processing.
    hasProcessedBlock = true;
}

void PluginContainer::runHostedInstance (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, bool bypassed) noexcept
{
    auto run = [this, &midi, bypassed] (juce::AudioBuffer<float>& audio)
    {
        if (bypassed)
            hostedInstance->processBlockBypassed (audio, midi);
        else
            hostedInstance->processBlock (audio, midi);
    };

    // A chain hands each plug-in its whole work buffer. The instance gets a view of its own channels,
    // so that the others pass it unchanged whatever its format's host does with channels a plug-in
    // lacks (the VST3 host clears them). Below 32 channels the view allocates nothing.
    const auto ownChannels = juce::jmax (hostedInstance->getTotalNumInputChannels(),
                                         hostedInstance->getTotalNumOutputChannels());

    // A buffer narrower than the plug-in's layout would be read and written past its end: the block
    // is silenced instead.
    if (ownChannels > buffer.getNumChannels())
    {
        buffer.clear();
        return;
    }

    if (ownChannels == buffer.getNumChannels())
    {
        // An exact fit needs no view, which also spares a plug-in of 32 or more channels the
        // allocation a view would make.
        run (buffer);
        return;
    }

    // The view refers to the same samples and copies none. With a stereo plug-in in an 8-channel
    // chain it covers channels 0 and 1, and channels 2 to 7 keep their content.
    juce::AudioBuffer<float> own (buffer.getArrayOfWritePointers(), ownChannels, buffer.getNumSamples());
    run (own);
}

void PluginContainer::pushToListenBus (const juce::AudioBuffer<float>& buffer) noexcept
{
    if (isListened())
        getDataModule().getAudioCore().getListenProcessor().pushListenBuffer (buffer, getNumOutputLevels());
}

void PluginContainer::sendMidiThruOutput (juce::MidiBuffer& midi) noexcept
{
    auto& midiProperties = getMidiProperties();
    auto& thru = getMidiThruBuffer();
    const auto thruOn = midiProperties.midiThru.load();

    // For this one block the emptied thru buffer is swapped in, so neither the old thru events nor
    // the plug-in's output go out. With the flag cleared, later blocks take the branch below and
    // keep the plug-in's own MIDI.
    if (midiProperties.thruSwitchedOff.load())
    {
        thru.clear();
        releaseHeldNotes();
        midiProperties.thruSwitchedOff = false;
    }
    else if (! thruOn)
    {
        return;   // the plug-in's own MIDI output stays
    }

    // With thru on the block's output is the filtered input; the plug-in's own output is dropped.
    midi.swapWith (thru);
}

//==============================================================================
void PluginContainer::setProcessingSuspended (bool shouldBeSuspended)
{
    // In a chain the plug-in runs inside the chain's processing: it is released and prepared while the
    // chain keeps out of it, and at the chain's rate and block size once the chain is prepared.
    auto chain = findLiveParentChain();
    std::unique_lock<RecursivePriorityMutex> lock;

    if (chain != nullptr)
        lock = std::unique_lock<RecursivePriorityMutex> (chain->getChainLock());

    if (shouldBeSuspended)
    {
        // The container's flag is set before the instance gives up its resources, so blocks that
        // start from now on are silenced and do not reach a released plug-in.
        suspendProcessing (true);

        if (hostedInstance != nullptr)
        {
            hostedInstance->suspendProcessing (true);
            hostedInstance->releaseResources();
        }

        return;
    }

    // Preparation comes before the flags are cleared, so no block is let through to an unprepared
    // plug-in. A chain without a rate yet falls back to the audio device's values.
    if (chain != nullptr && chain->getSampleRate() > 0.0)
        prepareToPlay (chain->getSampleRate(), chain->getBlockSize());
    else
        prepareForCurrentDevice();

    suspendProcessing (false);

    if (hostedInstance != nullptr)
        hostedInstance->suspendProcessing (false);
}

// Inside a chain the plug-in is no router node of its own, so these four offer no connections
// there, whatever buses it has.
bool PluginContainer::hasRoutableAudioInput()   { return getTotalNumInputChannels() > 0 && ! inChain; }
bool PluginContainer::hasRoutableAudioOutput()  { return getTotalNumOutputChannels() > 0 && ! inChain; }
bool PluginContainer::hasRoutableMidiInput()    { return acceptsMidi() && ! inChain; }
bool PluginContainer::hasRoutableMidiOutput()   { return producesMidi() && ! inChain; }

juce::String PluginContainer::getInfoText()
{
    if (hostedInstance == nullptr)
        return {};

    const auto description = hostedInstance->getPluginDescription();

    auto maker = description.manufacturerName;

    // "Example Audio Labs" becomes "Example Au."; a name of exactly 10 characters stays whole.
    if (maker.length() > maxManufacturerLength)
        maker = maker.substring (0, maxManufacturerLength) + ".";

    const auto format = description.pluginFormatName == audioUnitFormatName ? juce::String ("AU")
                                                                            : description.pluginFormatName;

    auto text = description.descriptiveName + " by " + maker + " (" + format + ") ";
    const auto sampleRate = hostedInstance->getSampleRate();

    // Left out while the rate is 0, which also avoids dividing by it. For example, 512 samples at
    // 48000 Hz give 512 / 48000 * 1000 = 10.67, shown as "10.7ms".
    if (sampleRate > 0.0)
        text << " Latency: " << juce::String (hostedInstance->getLatencySamples() / sampleRate * 1000.0, 1) << "ms";

    return text;
}

juce::String PluginContainer::getTypeId()
{
    // The placeholder answers with the saved id, so a project saved while the plug-in is missing
    // still refers to the real one. Without an instance the cast gives null and the cached type's
    // empty string is returned.
    if (auto* placeholder = dynamic_cast<DummyPlugin*> (hostedInstance.get()))
        return placeholder->getTypeId();

    return getHostedType().typeId;
}

juce::String PluginContainer::getTypeName()
{
    if (auto* placeholder = dynamic_cast<DummyPlugin*> (hostedInstance.get()))
        return placeholder->getTypeName();

    return getHostedType().typeName;
}

const PluginContainer::HostedType& PluginContainer::getHostedType() const
{
    // A format makes the whole description afresh for every call (a VST3 one asks the factory), and
    // every write of the project names the type of each plug-in more than once: it is taken once per
    // hosted instance, and an exchange forgets it with the instance it replaces. Both are the message
    // thread's: the exchange runs there, and the audio thread, kept out of it, never reads the type.
    JUCE_ASSERT_MESSAGE_THREAD

    if (! hostedType.has_value())
    {
        // Filled even without an instance, so empty strings are cached then; the reset in
        // exchangeHostedInstance makes room for the real type.
        hostedType.emplace();

        if (hostedInstance != nullptr)
        {
            const auto description = hostedInstance->getPluginDescription();
            hostedType->typeId = description.createIdentifierString();
            hostedType->typeName = description.descriptiveName;
        }
    }

    return *hostedType;
}

//==============================================================================
void PluginContainer::writeToValueTree (juce::ValueTree& element)
{
    element.setProperty (ProjectIDs::pluginTypeId, getTypeId(), nullptr);
    element.setProperty (ProjectIDs::pluginTypeName, getTypeName(), nullptr);
    element.setProperty (ProjectIDs::pluginUid, (juce::int64) getUid(), nullptr);

    PluginSettingsContainer settings;
    settings.captureFromProcessor (*this);
    settings.writeToValueTree (element);

    // Appended after the settings' nodes. writeToStream depends on this order.
    element.appendChild (createBusesLayoutNode(), nullptr);
}

// A property or child added to writeToValueTree has to be added here at the same position. Counts
// stand in front of the items they count, so they must be raised too, or a reader takes the
// following bytes for something else.
void PluginContainer::writeToStream (juce::OutputStream& out, const juce::Identifier& elementType, juce::MemoryBlock& chunk)
{
    // What writeToValueTree() writes, node for node, with PluginSettingsContainer's part in its order.
    TreeBinaryWriter::startNode (out, elementType, 3);
    TreeBinaryWriter::writeTextProperty (out, ProjectIDs::pluginTypeId, getTypeId());
    TreeBinaryWriter::writeTextProperty (out, ProjectIDs::pluginTypeName, getTypeName());
    TreeBinaryWriter::writeProperty (out, ProjectIDs::pluginUid, (juce::int64) getUid());
    // The three are the processor settings, the plug-in node and the bus layout.
    TreeBinaryWriter::writeNumChildren (out, 3);

    processorSettingsContainer::writeToStream (*this, out);

    TreeBinaryWriter::startNode (out, ProjectIDs::plugin, 1);
    TreeBinaryWriter::writeProperty (out, ProjectIDs::useMinimalView, useMinimalView);
    // The present state and the snapshot list. The list is still built as a tree and then
    // streamed, while the state is written directly.
    TreeBinaryWriter::writeNumChildren (out, 2);
    PluginSnapshot::writePresentStateToStream (*this, out, chunk);
    snapshotList.writeToValueTree().writeToStream (out);

    writeBusesLayoutToStream (out);
}

void PluginContainer::writeBusesLayoutToStream (juce::OutputStream& out) const
{
    // What createBusesLayoutNode() makes, node for node.
    const auto layout = getBusesLayout();

    auto writeSide = [&out] (const juce::Array<juce::AudioChannelSet>& buses, const juce::Identifier& sideType,
                             const juce::Identifier& busType)
    {
        TreeBinaryWriter::startNode (out, sideType, 0);
        TreeBinaryWriter::writeNumChildren (out, buses.size());

        for (int i = 0; i < buses.size(); ++i)
        {
            const auto& set = buses.getReference (i);
            // The binary form keeps the order of properties, so these three must follow the order
            // in which createBusesLayoutNode sets them.
            TreeBinaryWriter::startNode (out, busType, 3);
            TreeBinaryWriter::writeProperty (out, ProjectIDs::channelCount, set.size());
            TreeBinaryWriter::writeProperty (out, indexId, i);
            TreeBinaryWriter::writeTextProperty (out, ProjectIDs::busLayoutName, set.isDisabled() ? juce::String() : set.getSpeakerArrangementAsString());
            TreeBinaryWriter::writeNumChildren (out, 0);
        }
    };

    TreeBinaryWriter::startNode (out, ProjectIDs::bussesLayout, 0);
    TreeBinaryWriter::writeNumChildren (out, 2);
    writeSide (layout.inputBuses, ProjectIDs::inputBusses, inputBusId);
    writeSide (layout.outputBuses, ProjectIDs::outputBusses, outputBusId);
}

juce::ValueTree PluginContainer::createBusesLayoutNode() const
{
    const auto layout = getBusesLayout();
    juce::ValueTree busesNode (ProjectIDs::bussesLayout);

    auto writeSide = [&busesNode] (const juce::Array<juce::AudioChannelSet>& buses, const juce::Identifier& sideType,
                                   const juce::Identifier& busType)
    {
        juce::ValueTree side (sideType);

        for (int i = 0; i < buses.size(); ++i)
        {
            const auto& set = buses.getReference (i);
            juce::ValueTree bus (busType);
            // A stereo bus at position 0 gets a channel count of 2, index 0 and the layout name "L
            // R"; a disabled bus gets 0 channels and an empty name.
            bus.setProperty (ProjectIDs::channelCount, set.size(), nullptr);
            bus.setProperty (indexId, i, nullptr);
            bus.setProperty (ProjectIDs::busLayoutName, set.isDisabled() ? juce::String() : set.getSpeakerArrangementAsString(), nullptr);
            side.appendChild (bus, nullptr);
        }

        busesNode.appendChild (side, nullptr);
    };

    writeSide (layout.inputBuses, ProjectIDs::inputBusses, inputBusId);
    writeSide (layout.outputBuses, ProjectIDs::outputBusses, outputBusId);
    return busesNode;
}

bool PluginContainer::isPluginWindowOpen()
{
    auto* window = getDataModule().getProgramWindow();
    // Without a program window no plug-in window can be showing, so the answer is false.
    return window != nullptr && window->isPluginWindowOpen (getUid());
}

//==============================================================================
juce::AudioProcessorParameter* PluginContainer::getPluginParameter (int index) const
{
    const auto& parameters = hostedInstance != nullptr ? hostedInstance->getParameters() : getParameters();
    // Null for a negative or too large index, so callers can pass a controller's id unchecked but
    // have to test the result.
    return juce::isPositiveAndBelow (index, parameters.size()) ? parameters.getUnchecked (index) : nullptr;
}

void PluginContainer::addParametersToTree (juce::ValueTree& tree)
{
    VmProcessorBase::addParametersToTree (tree);

    // Group nodes carry -1 because they only hold others and stand for no control.
    auto windowGroup = createControllerMapNode (*this, -1, pluginWindowGroupName);
    windowGroup.appendChild (createControllerMapNode (*this, showPluginEditorControl, showPluginEditorName), nullptr);
    tree.appendChild (windowGroup, nullptr);

    auto parameterGroup = createControllerMapNode (*this, -1, pluginParametersGroupName);

    if (hostedInstance != nullptr)
    {
        // A plug-in with 4000 parameters gets ids 0 to 2499 listed. That keeps them clear of the
        // container's controls from 0x3000 on.
        const auto numListed = juce::jmin (controllableParameters.size(), maxControllableParameters);

        for (int i = 0; i < numListed; ++i)
            parameterGroup.appendChild (createControllerMapNode (*this, i, controllableParameters.getUnchecked (i)->getName (parameterNameLength)),
                                        nullptr);
    }

    tree.appendChild (parameterGroup, nullptr);
}

bool PluginContainer::setParameterFromController (int controlId, ControllerTransformOptions& options, VmControl* source, float value)
{
    // The processing state's own controls are tried first; what the base handles goes no further.
    if (VmProcessorBase::setParameterFromController (controlId, options, source, value))
        return true;

    if (controlId == showPluginEditorControl)
    {
        getDataModule().setPluginWindowVisible (getUid(), getSwitchState (isPluginWindowOpen(), options, value));
        return true;
    }

    if (auto* parameter = getPluginParameter (controlId))
    {
        // The transform works from the present value and may overshoot, while plug-in parameters
        // take only 0 to 1: a result of 1.2 is stored as 1.
        const auto newValue = juce::jlimit (0.0f, 1.0f, options.processValue (value, parameter->getValue()));
        // setValue does not notify the parameter's listeners, so the controllers are told
        // separately below, with the source of the change passed along.
        parameter->setValue (newValue);
        sendUpdateToControlls (controlId, newValue, source);
    }

    return true;
}

float PluginContainer::getParameterValue (int controlId)
{
    // With 40 parameters, ids 0 to 39 are answered by the plug-in, while 40 and above, or negative
    // ones, go to the base class.
    if (hostedInstance != nullptr && juce::isPositiveAndBelow (controlId, hostedInstance->getParameters().size()))
        return hostedInstance->getParameters().getUnchecked (controlId)->getValue();

    return VmProcessorBase::getParameterValue (controlId);
}

// The value passed in is ignored: the text describes the parameter's current value.
juce::String PluginContainer::getParameterText (int controlId, float)
{
    if (controlId > lastPluginParameterId || hostedInstance == nullptr)
        return {};

    auto* parameter = getPluginParameter (controlId);
    return parameter != nullptr ? parameter->getCurrentValueAsText() : juce::String();
}

juce::String PluginContainer::getParameterShortName (int controlId)
{
    if (controlId > lastPluginParameterId)
        return VmProcessorBase::getParameterShortName (controlId);

    auto* parameter = getPluginParameter (controlId);
    return parameter != nullptr ? parameter->getName (parameterShortNameLength) : juce::String();
}

juce::String PluginContainer::getControllableType()
{
    if (hostedInstance == nullptr)
        return noPluginType;

    // Depends on the plug-in's type alone, so two instances of one plug-in share it; a unique id
    // of 1234 gives "plugin-UID1234".
    return controllableTypePrefix + juce::String (hostedInstance->getPluginDescription().uniqueId);
}

const juce::Array<juce::AudioProcessorParameter*>& PluginContainer::getControllableParameters()
{
    return hostedInstance != nullptr ? controllableParameters : VmProcessorBase::getControllableParameters();
}

void PluginContainer::audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int parameterIndex)
{
    // The touch-and-turn target is message-thread state.
    if (MessageThreadCheck::isMessageThread())
    {
        touchParameter (parameterIndex);
        return;
    }

    // Carries the uid instead of this, because the container may be gone when the message runs;
    // the lookup then finds nothing and the gesture is dropped. The Ptr keeps the data module
    // alive until then.
    juce::MessageManager::callAsync ([dataModule = DataModule::Ptr (&getDataModule()), uid = getUid(), parameterIndex]
    {
        if (auto plugin = dataModule->getProcessorManager().getPluginById (uid))
            plugin->touchParameter (parameterIndex);
    });
}

void PluginContainer::touchParameter (int parameterIndex)
{
    // The value is read now, so for a gesture handed over from another thread it is the value on
    // arrival, not the one at the start of the gesture.
    if (auto* controllerManager = getControllerManager())
        controllerManager->parameterTouched (this, parameterIndex, getParameterValue (parameterIndex));
}
