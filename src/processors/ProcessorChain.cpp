/*
 * Runs a list of plug-ins in series as one processor, with its own gains, mute, delay and fades. A
 * block is copied into workBuffer, passes the input stage, the plug-ins and the output stage, and
 * is copied back. Changes to the list or the bus layout lead to new plug-in layouts, a new working
 * channel count and, for the list, a new latency sum. Latency feeds the delay, which is either set
 * by hand or aligned with a group of chains. Loading reads the settings first, then the plug-ins,
 * then the snapshots that refer to them.
 */
#include "processors/ProcessorChain.h"

#include "app/DataModule.h"
#include "app/PluginDigestWriter.h"
#include "app/PluginSnapshotIDs.h"
#include "app/ProjectIDs.h"
#include "controllers/ControllerTransformOptions.h"
#include "engine/AudioCore.h"
#include "processors/ChainManager.h"
#include "processors/ChainSettingsContainer.h"
#include "processors/MidiProperties.h"
#include "processors/PluginContainer.h"
#include "processors/ProcessorDialogs.h"
#include "processors/ProcessorManager.h"

#include <cmath>
#include <mutex>

namespace
{
    const juce::Identifier chainViewOrderAttribute ("ChainViewOrder");
    const juce::Identifier chainSettingsElement ("ChainSettings");
    const juce::Identifier chainPluginsElement ("ChainPlugins");
    const juce::Identifier pluginElement ("Plugin");

    const juce::String sideChainBusName ("Side Chain");
    const juce::String soloControlName ("PFL/Solo");

    // The delay line holds at most this much, and is prepared for this rate until the chain is.
    constexpr float maxDelaySeconds = 1.0f;
    constexpr int initialDelaySampleRate = 44100;

    // Kinds of processorStructureChanged.
    constexpr int pluginsAddedOrMoved = 2;
    constexpr int chainRead = 3;

    // A JUCE buffer remembers that it was cleared, so a block that is already silent is not
    // written again.
    void clearUnlessClear (juce::AudioBuffer<float>& buffer) noexcept
    {
        if (! buffer.hasBeenCleared())
            buffer.clear();
    }

    // The wider side counts because JUCE processes in place: one buffer carries the inputs in and
    // the outputs out, so it needs room for whichever is larger.
    int totalChannels (const juce::AudioProcessor& processor)
    {
        return juce::jmax (processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels());
    }
}

//==============================================================================
ProcessorChain::ProcessorChain (DataModule& dm)
    : ProcessorWithoutExtras (dm)
{
    delayLine.setNumChannels (numWorkChannels);
    delayLine.prepareDelayBuffer (initialDelaySampleRate, 0, maxDelaySeconds);
}

ProcessorChain::~ProcessorChain()
{
    // Plug-ins are shared and may outlive the chain, so they must not keep a pointer to it as a
    // listener.
    for (auto& plugin : processors)
        plugin->removeListener (this);
}

//==============================================================================
void ProcessorChain::prepareToPlay (double sampleRate, int blockSize)
{
    // The lock has to be re-entrant: addProcessor holds it while updateChannelCount takes it again
    // and then calls this method, which takes it a third time.
    const std::scoped_lock lock (chainLock);

    delayLine.setNumChannels (numWorkChannels);
    delayLine.prepareDelayBuffer ((int) sampleRate, delayLine.getDelaySamples(), maxDelaySeconds);

    const auto channels = getWorkBufferChannels();

    // Preparing again with the same sizes keeps the allocation. If a 300-sample block has shrunk a
    // buffer prepared for 512, this branch is skipped and the setSize after it only widens the
    // view back to 512.
    if (preparedBlockSize != blockSize || workBuffer.getNumChannels() != channels)
    {
        workBuffer.setSize (channels, blockSize);
        workBuffer.clear();
    }

    // A shorter block earlier may have left the buffer shorter than its allocation.
    workBuffer.setSize (channels, blockSize, false, false, true);
    preparedBlockSize = blockSize;

    VmProcessorBase::prepareToPlay (sampleRate, blockSize);

    for (auto& plugin : processors)
    {
        plugin->prepareToPlay (sampleRate, blockSize);
        plugin->setPlayHead (playHead);
    }
}

int ProcessorChain::getWorkBufferChannels() const
{
    // numWorkChannels can exceed the chain's own buses, since computeChannelCount also counts the
    // plug-ins and the instances they host.
    return juce::jmax (getTotalNumInputChannels(), getTotalNumOutputChannels(), numWorkChannels);
}

void ProcessorChain::releaseResources()
{
    const std::scoped_lock lock (chainLock);

    for (auto& plugin : processors)
        plugin->releaseResources();
}

void ProcessorChain::setPlayHead (juce::AudioPlayHead* newPlayHead)
{
    // Kept as well as passed on, because plug-ins added later and each prepareToPlay take it from
    // here.
    playHead = newPlayHead;

    for (auto& plugin : processors)
        plugin->setPlayHead (newPlayHead);
}

bool ProcessorChain::canApplyBusCountChange (bool isInput, bool isAdding, BusProperties& properties)
{
    const auto result = juce::AudioProcessor::canApplyBusCountChange (isInput, isAdding, properties);

    if (isInput && isAdding)
        properties.busName = sideChainBusName;

    return result;
}

//==============================================================================
// Audio thread from here to the end of processOutputStage: never locks (only try-locks), allocates,
// logs or waits. Plug-ins are used through the list's own pointers: the message thread changes the
// list only while holding a lock that keeps this code out, so no plug-in is ever freed here.

void ProcessorChain::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // setChainBusesLayout lowers this flag before it waits for the chain lock and raises it as its
    // last step, so blocks are silent for the whole change of layout.
    if (! isReady.load())
    {
        clearUnlessClear (buffer);
        return;
    }

    std::unique_lock chain (chainLock, std::try_to_lock);

    if (! chain.owns_lock())
    {
        clearUnlessClear (buffer);
        return;
    }

    // removeProcessor holds only this lock, not chainLock, so both must be won before the list may
    // be walked.
    std::unique_lock removal (removalLock, std::try_to_lock);

    // A block longer than the prepared size would make the work buffer grow, which means
    // allocating on the audio thread, so it is silenced instead. At the prepared size or below,
    // the existing allocation is enough.
    if (! removal.owns_lock() || buffer.getNumSamples() > preparedBlockSize)
    {
        clearUnlessClear (buffer);
        return;
    }

    processUnlocked (buffer, midi);
}

// The caller must hold both locks and have checked the block length. The plug-ins work on a copy,
// so that the caller's buffer keeps the dry input for the bypass and the crossfade until the
// result is copied back at the end.
void ProcessorChain::processUnlocked (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) noexcept
{
    const auto numSamples = buffer.getNumSamples();

    // A shorter block is processed at its own length: the allocation is kept, only the view shrinks.
    workBuffer.setSize (workBuffer.getNumChannels(), numSamples, false, false, true);

    const auto n = juce::jmin (buffer.getNumChannels(), workBuffer.getNumChannels());

    for (int channel = 0; channel < n; ++channel)
        workBuffer.copyFrom (channel, 0, buffer, channel, 0, numSamples);

    // Channels the caller did not supply would otherwise still hold the previous block's output
    // and feed it to the plug-ins.
    for (int channel = n; channel < workBuffer.getNumChannels(); ++channel)
        workBuffer.clear (channel, 0, numSamples);

    // What other parts queued for this chain (MIDI send cues) joins the block's MIDI, as in a plug-in.
    auto& auxMidi = getAuxMidiFifo();

    while (auxMidi.popInto (midi, 0)) {}

    updateMidiActivity (midi);

    auto& midiProperties = getMidiProperties();

    if (midiProperties.notesOffPending.load())
        releaseHeldNotes();

    midiProperties.processMidi (midi);

    auto& thruBuffer = getMidiThruBuffer();

    // The copy is taken after the chain's own MIDI processing but before the plug-ins can change
    // or consume the events. A length of -1 takes the events to the end of the block.
    if (midiProperties.midiThru.load())
    {
        thruBuffer.clear();
        thruBuffer.addEvents (midi, 0, -1, 0);
    }

    // applyMute sets this in whichever stage it steps the fade; it is reset per block so that the
    // solo check in processOutputStage sees only this block's step.
    muteFadeStepped = false;
    processInputStage (workBuffer, midi);

    const auto& state = getProcessingState();
    auto& stateFade = getStateFade();
    // Both are read once, so that running the plug-ins and choosing the signal further down agree
    // even if the message thread flips a switch in mid-block.
    const auto enabled = state.enabled.load();
    const auto fading = stateFade.isRunning();

    // A bypassed chain still runs its plug-ins, since only the enabled switch is tested here. A
    // disabled one runs them just as long as the fade still needs the processed signal.
    if (enabled || fading)
        processPlugins (workBuffer, midi);

    // Here the processed signal is the target, so during a fade the dry input leaves and the work
    // buffer enters. In the next branch the chain is disabled or bypassed and the roles are
    // swapped. With no fade left there, the dry input replaces the work buffer outright.
    if (enabled && ! state.bypassed.load())
    {
        if (fading)
            stateFade.applyCrossfadeStep (buffer, workBuffer, workBuffer);
    }
    else if (fading)
    {
        stateFade.applyCrossfadeStep (workBuffer, buffer, workBuffer);
    }
    else
    {
        // This also discards the input gain, which was applied to the work buffer only. Delay,
        // output gain and mute still act on the dry signal in the output stage.
        for (int channel = 0; channel < n; ++channel)
            workBuffer.copyFrom (channel, 0, buffer, channel, 0, numSamples);
    }

    // With thru on, the MIDI kept from before the plug-ins replaces what they put out. After thru
    // is switched off, one more block takes this path with the thru buffer emptied first;
    // resetting the flag makes that happen once per switch.
    if (midiProperties.midiThru.load() || midiProperties.thruSwitchedOff.load())
    {
        if (midiProperties.thruSwitchedOff.load())
        {
            thruBuffer.clear();
            midiProperties.releaseHeldNotes();
            midiProperties.thruSwitchedOff = false;
        }

        midi.swapWith (thruBuffer);
    }

    processOutputStage (workBuffer, midi);

    for (int channel = 0; channel < n; ++channel)
        buffer.copyFrom (channel, 0, workBuffer, channel, 0, numSamples);

    // Channels beyond the work buffer still hold the caller's input, which would otherwise pass
    // through unprocessed.
    for (int channel = n; channel < buffer.getNumChannels(); ++channel)
        buffer.clear (channel, 0, numSamples);
}

void ProcessorChain::processPlugins (juce::AudioBuffer<float>& work, juce::MidiBuffer& midi) noexcept
{
    const auto numPlugins = processors.size();
    const auto stereoWork = work.getNumChannels() >= 2;

    for (int i = 0; i < numPlugins; ++i)
    {
        // getReference avoids the shared_ptr copy that the array's index operator would make, so
        // no reference count is touched on the audio thread.
        auto& plugin = *processors.getReference (i);
        plugin.processBlock (work, midi);

        if (! stereoWork)
            continue;

        const auto outputs = plugin.mainOutputChannels.load();

        // A mono plug-in's output feeds both channels of a wider plug-in after it, or of a stereo output.
        const auto widen = i + 1 < numPlugins
                               ? outputs >= 1 && outputs < processors.getReference (i + 1)->mainInputChannels.load()
                               : monoInputToStereo.load() && outputs == 1;

        // For example, after a plug-in with 1 output and before one with 2 main inputs, channel 0
        // is copied to channel 1. Without it the second input would get whatever channel 1
        // happened to hold.
        if (widen)
            work.copyFrom (1, 0, work, 0, 0, work.getNumSamples());
    }

    // The listen signal is taken before the state crossfade and the output stage, so the chain's
    // delay, output gain and output mute do not affect it.
    if (isListened())
        getDataModule().getAudioCore().getListenProcessor().pushListenBuffer (work, getNumOutputLevels());
}

void ProcessorChain::processInputStage (juce::AudioBuffer<float>& work, juce::MidiBuffer&) noexcept
{
    // The mono input is doubled before the gain, mute and level steps so that these treat both
    // channels alike. A buffer flagged clear is silent in both channels already, so the copy is
    // skipped.
    if (monoInputToStereo.load() && work.getNumChannels() > 1 && ! work.hasBeenCleared())
        work.copyFrom (1, 0, work, 0, 0, work.getNumSamples());

    auto& state = getProcessingState();
    state.applyInputGain (work);

    // The mute acts in one stage or the other. Here it silences what the plug-ins receive, so
    // reverb tails and the like ring out; in the output stage it cuts those off too.
    if (state.muteAffectsInput.load())
        applyMute (work);

    updateInputLevels (work);
}

void ProcessorChain::processOutputStage (juce::AudioBuffer<float>& work, juce::MidiBuffer&) noexcept
{
    // The delay comes before the output gain and mute, so changes to those are heard at once and
    // not a delay time later.
    if (delayActive.load())
        delayLine.process (work);

    auto& state = getProcessingState();
    state.applyOutputGain (work);

    if (! state.muteAffectsInput.load())
        applyMute (work);

    // A solo fade already stepped by the mute check of this block is not applied twice.
    if (mutedBySolo.load())
    {
        auto& muteFade = getMuteFade();

        // With no fade running, the solo silence is complete. A running fade is stepped here only
        // if applyMute has not done so; a second step would scale the signal twice and use up two
        // of the fade's blocks in one.
        if (! muteFade.isRunning())
            clearUnlessClear (work);
        else if (! muteFadeStepped)
            muteFade.applyMuteFadeStep (work);
    }

    updateOutputLevels (work);
}

void ProcessorChain::applyMute (juce::AudioBuffer<float>& work) noexcept
{
    auto& muteFade = getMuteFade();

    // A running fade takes precedence over the mute switch: while fading out, the switch may
    // already be set although the signal has to stay audible until the last step.
    if (muteFade.isRunning())
    {
        muteFade.applyMuteFadeStep (work);
        muteFadeStepped = true;
    }
    else if (getProcessingState().audioMute.load())
    {
        clearUnlessClear (work);
    }
}

//==============================================================================
void ProcessorChain::updateLatency()
{
    // The sum is refreshed before anything else, because reportLatency adds it and
    // applyGroupLatency subtracts it.
    pluginLatency = sumPluginLatency();
    reportLatency();

    if (delayMode == delayAutomatic)
        alignGroup (delayGroup);

    notifyChanged();
}

int ProcessorChain::sumPluginLatency() const
{
    // Bypassed plug-ins still run and delay; disabled ones do not.
    auto sum = 0;

    for (auto& plugin : processors)
        if (plugin->isProcessingEnabled())
            sum += plugin->getLatencySamples();

    return sum;
}

void ProcessorChain::reportLatency()
{
    // With 256 samples of plug-in latency and a delay of 100, the chain reports 356. With the
    // delay off it reports 256, even though the delay line keeps its length.
    setLatencySamples (pluginLatency + (delayMode != delayOff ? delayLine.getDelaySamples() : 0));
}

void ProcessorChain::alignGroup (int group)
{
    auto& chainManager = getDataModule().getProcessorManager().getChainManager();
    chainManager.alignDelayGroup (chainManager.getChains(), group);
}

void ProcessorChain::applyGroupLatency (int groupLatency)
{
    // The delay fills the gap up to the group's latency: for a group at 512 and plug-ins at 128 it
    // becomes 384, and the chain reports 512. This relies on the group value being no smaller than
    // pluginLatency. updateLatency must not be called from here, since it would align the group
    // again.
    delayLine.setDelaySamples (groupLatency - pluginLatency);
    setLatencySamples (pluginLatency + delayLine.getDelaySamples());
    notifyChanged();
}

void ProcessorChain::convertManualDelay()
{
    // nearbyint rounds a half to the even neighbour.
    const auto samples = std::nearbyint ((double) manualDelayMs / 1000.0 * getSampleRate());
    // 10 ms at 44100 Hz gives 441 samples. The upper limit is applied while the value is still a
    // double, so a very long delay cannot overflow the conversion to int. Before the chain has a
    // sample rate the result is 0.
    delayLine.setDelaySamples (samples < 0.0 ? 0 : (int) juce::jmin (samples, (double) delayLine.getCapacity()));
    reportLatency();
}

void ProcessorChain::setDelayMode (int mode)
{
    const auto oldMode = delayMode;
    delayMode = mode;

    // The old group no longer counts this chain.
    if (oldMode == delayAutomatic)
        alignGroup (delayGroup);

    switch (mode)
    {
        case delayManual:
            // The length is converted before delayActive is raised, so the audio thread does not
            // start the delay with a length left by another mode.
            convertManualDelay();
            delayActive = true;
            updateLatency();
            break;

        case delayAutomatic:
            alignGroup (delayGroup);
            delayActive = true;
            updateLatency();
            break;

        default:
            delayActive = false;
            updateLatency();
            reportLatency();
            break;
    }

    notifyChanged();
}

void ProcessorChain::setManualDelayMs (float milliseconds)
{
    manualDelayMs = milliseconds;

    // In the other modes the value is only stored; setDelayMode converts it when manual mode is
    // chosen.
    if (delayMode == delayManual)
        convertManualDelay();

    notifyChanged();
}

void ProcessorChain::setDelayGroup (int group)
{
    const auto oldGroup = delayGroup;
    // The new group is stored before the old one is aligned, so that the alignment no longer finds
    // this chain in it.
    delayGroup = group;
    alignGroup (oldGroup);

    if (delayMode == delayAutomatic)
    {
        alignGroup (group);
        notifyChanged();
    }
}

//==============================================================================
void ProcessorChain::processingStateChanged (VmProcessorBase*)
{
    // Switching a plug-in on or off changes the latency sum, which counts enabled plug-ins only.
    updateLatency();
    notifyChanged();
}

void ProcessorChain::notifyChanged()
{
    callListeners ([this] (vmProcessorListener& l) { l.processorChanged (this); });
}

void ProcessorChain::notifyStructureChanged (int kind)
{
    callListeners ([this, kind] (vmProcessorListener& l) { l.processorStructureChanged (this, kind); });
}

void ProcessorChain::nameChanged()
{
    for (auto& plugin : processors)
        plugin->callProcessorListeners (&vmProcessorListener::processorNameChanged);
}

VmControllable* ProcessorChain::findControllable (const juce::String& id)
{
    if (getControllableId() == id)
        return this;

    for (auto& plugin : processors)
        if (auto* found = plugin->findControllable (id))
            return found;

    return nullptr;
}

void ProcessorChain::addParametersToTree (juce::ValueTree& tree)
{
    VmProcessorBase::addParametersToTree (tree);

    // Relies on the base class having just appended its group as the last child; the solo control
    // is added to that same group.
    auto group = tree.getChild (tree.getNumChildren() - 1);
    group.appendChild (createControllerMapNode (*this, soloControl, soloControlName), nullptr);
}

bool ProcessorChain::setParameterFromController (int controlId, ControllerTransformOptions& options, VmControl* source, float value)
{
    if (controlId != soloControl)
        return VmProcessorBase::setParameterFromController (controlId, options, source, value);

    // In select mode a chain that is not selected ignores the value but still returns true, as it
    // does for a value it has used.
    if (options.selectMode && ! isSelected())
        return true;

    setSolo (getSwitchState (isSoloedInPlace() || isListened(), options, value), false);
    return true;
}

//==============================================================================
juce::uint32 ProcessorChain::getNextProcessorId (juce::uint32 uid) const
{
    if (processors.isEmpty())
        return 0;

    if (uid == 0)
        return processors.getFirst()->getUid();

    int index = 0;

    // The search wraps round: in a chain of three, the third plug-in is followed by the first. A
    // uid that is not found leaves the index at 0 and so gives the second plug-in, or the only
    // one.
    for (int i = 0; i < processors.size(); ++i)
        if (processors.getReference (i)->getUid() == uid)
            index = i;

    return processors.getReference ((index + 1) % processors.size())->getUid();
}

juce::uint32 ProcessorChain::getPreviousProcessorId (juce::uint32 uid) const
{
    if (processors.isEmpty())
        return 0;

    if (uid == 0)
        return processors.getLast()->getUid();

    // Unlike getNextProcessorId this does not wrap: the first plug-in and an unknown uid both give
    // 0.
    for (int i = 1; i < processors.size(); ++i)
        if (processors.getReference (i)->getUid() == uid)
            return processors.getReference (i - 1)->getUid();

    return 0;
}

void ProcessorChain::setIsolateAll (bool isolate)
{
    for (auto& plugin : processors)
        plugin->setIsolated (isolate, true);

    setIsolated (isolate, true);
}

//==============================================================================
void ProcessorChain::addProcessor (std::shared_ptr<PluginContainer> plugin, int index)
{
    // Held to the end, so the chain's blocks are silent while the plug-in is configured and
    // prepared. appendDuplicate exists to avoid that for a plug-in that is ready to play.
    const std::scoped_lock lock (chainLock);

    if (plugin == nullptr || processors.contains (plugin))
        return;

    plugin->setProcessingSuspended (true);
    plugin->releaseResources();

    processors.insert (index < 0 ? -1 : index, plugin);
    // A plug-in moved here from another chain was marked as going when it left that chain.
    plugin->markInUse();

    plugin->setParentChain (this);
    plugin->setChainId (getUid());
    plugin->setRateAndBufferSizeDetails (getSampleRate(), getBlockSize());

    // The whole list is configured again, not just the new plug-in: one inserted at the front
    // takes over the chain's input layout, and the former first plug-in must now accept the
    // chain's main output format.
    for (auto& each : processors)
        configurePluginLayout (*each);

    if (getSampleRate() > 0.0)
        plugin->prepareToPlay (getSampleRate(), getBlockSize());

    plugin->setPlayHead (playHead);
    plugin->addListener (this);

    // This may widen the work buffer and delay line, and it prepares the whole chain again. The
    // latency is summed only afterwards, because a plug-in may settle its latency when it is
    // prepared.
    updateChannelCount();
    plugin->setProcessingSuspended (false);
    updateLatency();

    notifyChanged();
    notifyStructureChanged (pluginsAddedOrMoved);
}

void ProcessorChain::appendDuplicate (std::shared_ptr<PluginContainer> plugin)
{
    if (plugin == nullptr || processors.contains (plugin))
        return;

    // The first plug-in needs the chain's own input layout, which addProcessor gives it.
    if (processors.isEmpty())
    {
        addProcessor (plugin, -1);
        return;
    }

    plugin->setParentChain (this);
    plugin->setChainId (getUid());
    plugin->setRateAndBufferSizeDetails (getSampleRate(), getBlockSize());
    // The position is passed explicitly because the plug-in is not in the list yet. With one
    // plug-in present, the overload that works it out would see a list of size 1 and treat this
    // one as the first.
    configurePluginLayout (*plugin, false);
    plugin->setPlayHead (playHead);

    const auto* instance = plugin->getHostedInstance();
    const auto widest = juce::jmax (totalChannels (*plugin), instance != nullptr ? totalChannels (*instance) : 0);

    // A wider plug-in needs a larger work buffer and delay line, which can only be changed with
    // the audio kept out, so it takes the longer route through addProcessor.
    if (widest > numWorkChannels)
    {
        addProcessor (plugin, -1);
        return;
    }

    // The list's room is made first: under the lock, which silences the chain's blocks, only the
    // pointer is appended.
    processors.ensureStorageAllocated (processors.size() + 1);

    {
        const std::scoped_lock lock (chainLock);
        processors.add (plugin);
        plugin->markInUse();
    }

    plugin->addListener (this);
    updateLatency();

    notifyChanged();
    notifyStructureChanged (pluginsAddedOrMoved);
}

void ProcessorChain::removeProcessor (std::shared_ptr<PluginContainer> plugin)
{
    // The plug-in is taken by value, and a parameter outlives the function's locals. Its last
    // reference is therefore not dropped while this lock is held.
    const std::scoped_lock lock (removalLock);

    if (plugin == nullptr)
        return;

    plugin->markBeingDeleted();
    plugin->removeListener (this);
    plugin->releaseResources();
    processors.removeAllInstancesOf (plugin);

    // Removing the first plug-in makes the next one first, and that one then needs the chain's
    // input layout instead of its main output format.
    for (auto& each : processors)
        configurePluginLayout (*each);

    const auto channels = computeChannelCount();

    if (channels != numWorkChannels)
    {
        setNumWorkChannels (channels);

        // A buffer with no samples has not been prepared yet and is left for prepareToPlay.
        // preparedBlockSize is used rather than the current length, which a shorter block may have
        // reduced.
        if (workBuffer.getNumSamples() > 0 && workBuffer.getNumChannels() != channels)
        {
            workBuffer.setSize (channels, preparedBlockSize);
            workBuffer.clear();
        }
    }

    updateLatency();
    notifyChanged();
}

void ProcessorChain::moveProcessor (int newIndex, std::shared_ptr<PluginContainer> plugin, bool copy)
{
    if (plugin == nullptr)
        return;

    // A copy is made and prepared outside the lock (the duplicate is appended ready to play), so
    // the chain does not fall silent while a slow plug-in is created.
    if (copy)
    {
        if (auto duplicate = getDataModule().getProcessorManager().duplicatePlugin (plugin->getUid(), getUid()))
            duplicate->callListeners ([&duplicate] (vmProcessorListener& l) { l.processorChannelsChanged (duplicate.get()); });

        return;
    }

    const std::scoped_lock lock (chainLock);
    const auto from = juce::jmax (0, processors.indexOf (plugin));

    // An index outside the list means the end: with three plug-ins, both -1 and 5 move the plug-in
    // to position 2.
    if (newIndex != from)
        processors.move (from, juce::isPositiveAndBelow (newIndex, processors.size()) ? newIndex : processors.size() - 1);

    for (auto& each : processors)
        configurePluginLayout (*each);

    notifyStructureChanged (pluginsAddedOrMoved);
    notifyChanged();
}

void ProcessorChain::userAddPluginFromMenu (int insertIndex, juce::Component& anchor)
{
    // The position is fixed when the menu opens. If the chain has become shorter by the time the
    // choice arrives, JUCE's insert appends for an index past the end.
    const auto index = insertIndex < 0 ? processors.size() : insertIndex;

    // The chain is found again by its id when the choice arrives: it may have been removed meanwhile.
    auto addChosen = [dataModule = DataModule::Ptr (&getDataModule()), chainId = getUid(), index]
                     (const juce::PluginDescription& type)
    {
        auto& processorManager = dataModule->getProcessorManager();

        if (auto chain = processorManager.getChainManager().getChainById (chainId))
        {
            if (auto plugin = processorManager.createPlugin (type, 0, chain.get(), false))
                chain->addProcessor (plugin, index);
            else    // A choice that silently does nothing would hide a cause the user can mend.
                processorManager.showLoadErrorIfShortOfDescriptors (type);
        }
    };

    ProcessorDialogs::getCurrent().choosePluginType (getDataModule().getPluginTypeManager(), anchor.getScreenBounds(),
                                                     std::move (addChosen));
}

void ProcessorChain::removeAllProcessors()
{
    auto& processorManager = getDataModule().getProcessorManager();

    // The loop ends only because the manager's removal takes the plug-in out of this list; a
    // removal that left it there would repeat for ever.
    while (! processors.isEmpty())
        processorManager.removeProcessor (processors.getLast());
}

//==============================================================================
void ProcessorChain::configurePluginLayout (PluginContainer& plugin)
{
    // A plug-in alone in the list, or one configured while the list is empty, counts as the first.
    configurePluginLayout (plugin, processors.size() <= 1 || processors.getFirst().get() == &plugin);
}

void ProcessorChain::configurePluginLayout (PluginContainer& plugin, bool isFirst)
{
    // Callers such as addProcessor may have suspended the plug-in already; the earlier state is
    // remembered so that their suspension is not lifted here.
    const auto wasSuspended = plugin.isSuspended();

    if (! wasSuspended)
        plugin.suspendProcessing (true);

    auto layout = getBusesLayout();

    // A later plug-in is fed by the one before it, so its main input takes the chain's main output
    // format. In a chain with mono input and stereo output, the first plug-in is offered 1 in and
    // 2 out, the later ones 2 in and 2 out. Further input buses, such as a side chain, stay as the
    // chain has them.
    if (! isFirst)
    {
        const auto mainOutput = layout.outputBuses.isEmpty() ? juce::AudioChannelSet::disabled()
                                                             : layout.outputBuses.getReference (0);

        if (layout.inputBuses.isEmpty())
            layout.inputBuses.add (mainOutput);
        else
            layout.inputBuses.set (0, mainOutput);
    }

    const auto hostsInstance = plugin.getHostedInstance() != nullptr;

    // JUCE expects a processor to be released while its bus layout changes, so it is prepared
    // again afterwards if the chain has a sample rate.
    if (hostsInstance)
        plugin.releaseResources();

    plugin.applyBusesLayout (layout);

    if (hostsInstance && getSampleRate() > 0.0)
        plugin.prepareToPlay (getSampleRate(), getBlockSize());

    if (! wasSuspended)
        plugin.suspendProcessing (false);
}

int ProcessorChain::computeChannelCount() const
{
    auto channels = juce::jmax (1, totalChannels (*this));

    for (auto& plugin : processors)
    {
        channels = juce::jmax (channels, totalChannels (*plugin));

        // The hosted instance is counted apart from its container because it may have more
        // channels, and the shared buffer must hold them too.
        if (auto* instance = plugin->getHostedInstance())
            channels = juce::jmax (channels, totalChannels (*instance));
    }

    return channels;
}

void ProcessorChain::setNumWorkChannels (int numChannels)
{
    numWorkChannels = numChannels;
    delayLine.setNumChannels (numChannels);
    // The delay line is prepared again with its own rate, length and limit, so only its width
    // changes.
    delayLine.prepareDelayBuffer (delayLine.getSampleRate(), delayLine.getDelaySamples(), delayLine.getMaxSeconds());
}

void ProcessorChain::updateChannelCount()
{
    const std::scoped_lock lock (chainLock);

    setNumWorkChannels (computeChannelCount());
    prepareToPlay (getSampleRate(), getBlockSize());
}

void ProcessorChain::setChainBusesLayout (const BusesLayout& layout)
{
    isReady = false;
    const std::scoped_lock lock (chainLock);

    for (const auto isInput : { true, false })
    {
        const auto wanted = (isInput ? layout.inputBuses : layout.outputBuses).size();

        // setBusesLayout expects as many buses as the layout lists, so the counts are matched
        // first. Each loop also stops when a bus is refused, which keeps it from running for ever.
        while (getBusCount (isInput) < wanted && addBus (isInput)) {}
        while (getBusCount (isInput) > wanted && removeBus (isInput)) {}
    }

    setBusesLayout (layout);
    getDataModule().getAudioCore().getRouter().removeInvalidConnections();

    for (auto& plugin : processors)
    {
        plugin->setProcessingSuspended (true);
        plugin->releaseResources();

        auto offered = layout;

        // A plug-in that rejects the chain's layout is offered an adapted one. If that is rejected
        // as well, it keeps the layout it had and is flagged through busLayoutUnsupported.
        if (! plugin->checkBusesLayoutSupported (offered))
            offered = plugin->fitBusesLayoutToPlugin (layout);

        const auto accepted = plugin->checkBusesLayoutSupported (offered);

        if (accepted)
            plugin->applyBusesLayout (offered);

        plugin->busLayoutUnsupported = ! accepted;
        plugin->prepareToPlay (getSampleRate(), getBlockSize());
        plugin->setRateAndBufferSizeDetails (getSampleRate(), getBlockSize());
        plugin->setProcessingSuspended (false);
    }

    monoInputToStereo = getMainBusNumInputChannels() == 1 && getMainBusNumOutputChannels() > 1;

    updateChannelCount();
    callListeners ([this] (vmProcessorListener& l) { l.processorChannelsChanged (this); });
    isReady = true;
}

//==============================================================================
void ProcessorChain::getChainSettings (ChainSettings& settings) const
{
    settings.colour = getColour();
    settings.name = getName();
    settings.busLayout = getBusesLayout();
    settings.delayMode = delayMode;
    settings.manualDelayMs = manualDelayMs;
    settings.delayGroup = delayGroup;
    settings.muteAffectsInput = getMuteAffectsInput();
}

void ProcessorChain::applyChainSettings (const ChainSettings& settings, bool notify, bool onlyChanges)
{
    const std::scoped_lock lock (chainLock);

    // With onlyChanges set, equal values are skipped. This matters most for the bus layout, whose
    // setter releases and prepares every plug-in.
    auto changed = [onlyChanges] (const auto& present, const auto& wanted) { return ! onlyChanges || present != wanted; };

    if (changed (getName(), settings.name))
        setName (settings.name, true);

    setColour (settings.colour);

    const auto present = getBusesLayout();

    if (changed (present.inputBuses, settings.busLayout.inputBuses) || changed (present.outputBuses, settings.busLayout.outputBuses))
        setChainBusesLayout (settings.busLayout);

    // The delay time and group are set before the mode, so that setDelayMode already works with
    // the new values. Going from off to manual with 20 ms, the first call only stores the time and
    // the mode change converts it.
    if (changed (manualDelayMs, settings.manualDelayMs))
        setManualDelayMs (settings.manualDelayMs);

    if (changed (delayGroup, settings.delayGroup))
        setDelayGroup (settings.delayGroup);

    if (changed (delayMode, settings.delayMode))
        setDelayMode (settings.delayMode);

    if (changed (getMuteAffectsInput(), settings.muteAffectsInput))
        setMuteAffectsInput (settings.muteAffectsInput);

    if (notify)
        notifyChanged();
}

//==============================================================================
void ProcessorChain::writeToValueTree (juce::ValueTree& element, PluginDigestWriter* pluginDigests)
{
    ChainSettingsContainer settings;
    settings.captureFromProcessor (*this);

    juce::ValueTree settingsElement (chainSettingsElement);
    settings.writeToValueTree (settingsElement);
    element.appendChild (settingsElement, nullptr);

    element.setProperty (chainViewOrderAttribute, viewOrder, nullptr);

    juce::ValueTree plugins (chainPluginsElement);

    for (auto& plugin : processors)
    {
        // With a digest writer, each plug-in is represented by its digest under the same element
        // name, and its full state is not written.
        if (pluginDigests != nullptr)
        {
            plugins.appendChild (pluginDigests->digestOf (*plugin, pluginElement), nullptr);
            continue;
        }

        juce::ValueTree pluginTree (pluginElement);
        plugin->writeToValueTree (pluginTree);
        plugins.appendChild (pluginTree, nullptr);
    }

    element.appendChild (plugins, nullptr);
    element.appendChild (snapshotList.writeToValueTree(), nullptr);
}

void ProcessorChain::readFromValueTree (const juce::ValueTree& element, bool restore, ProjectLoadLogger* logger)
{
    if (! element.isValid())
        return;

    // The settings come first: the load log names a missing plug-in's chain.
    readStoredSettings (element, restore);

    // Each plug-in is added, and so prepared, before the next one is made: a plug-in that crashes the
    // program as it is prepared is then the last step of the load log, which the next start offers to
    // skip.
    UidMap newUids;
    // Counts only the plug-ins that loaded: if the second of three fails, the third is added at
    // position 1 and no gap is left.
    int position = 0;
    loadStoredPlugins (element, restore, logger, newUids, [this, &position] (std::shared_ptr<PluginContainer> plugin)
    {
        addProcessor (std::move (plugin), position++);
    });

    readStoredSnapshots (element, newUids);
}

void ProcessorChain::replaceFromValueTree (const juce::ValueTree& element)
{
    // The new plug-ins exist before the old ones go, so the chain is never left half built.
    UidMap newUids;
    juce::Array<std::shared_ptr<PluginContainer>> loaded;
    loadStoredPlugins (element, false, nullptr, newUids, [&loaded] (std::shared_ptr<PluginContainer> plugin) { loaded.add (std::move (plugin)); });

    // The old plug-ins go before the settings are read, since a new bus layout would otherwise be
    // applied to them first. The settings in turn come before the new plug-ins, which are then
    // configured for the new layout.
    removeAllProcessors();
    readStoredSettings (element, false);

    for (int i = 0; i < loaded.size(); ++i)
        addProcessor (loaded.getReference (i), i);

    readStoredSnapshots (element, newUids);
}

void ProcessorChain::readStoredSettings (const juce::ValueTree& element, bool restore)
{
    // A missing attribute leaves the present view order, and without restore the stored one is not
    // read at all.
    if (restore)
        viewOrder = element.getProperty (chainViewOrderAttribute, viewOrder);

    if (auto settingsElement = element.getChildWithName (chainSettingsElement); settingsElement.isValid())
    {
        ChainSettingsContainer settings;
        settings.readFromValueTree (settingsElement);
        settings.restoreToProcessor (*this, restore);
    }
}

void ProcessorChain::loadStoredPlugins (const juce::ValueTree& element, bool restore, ProjectLoadLogger* logger, UidMap& newUids,
                                        const std::function<void (std::shared_ptr<PluginContainer>)>& useLoaded)
{
    auto& processorManager = getDataModule().getProcessorManager();

    // Plug-ins that cannot be loaded are left out; the others keep their order.
    for (const auto& pluginTree : element.getChildWithName (chainPluginsElement))
    {
        if (auto plugin = processorManager.loadPluginFromValueTree (pluginTree, false, restore, this, logger))
        {
            // Notes which uid the plug-in has now for the one it was stored under. The conversion
            // goes through int64 because a uid above 2147483647 does not fit an int. It must come
            // before the next call, which moves the pointer away.
            newUids[(juce::uint32) (juce::int64) pluginTree[ProjectIDs::pluginUid]] = plugin->getUid();
            useLoaded (std::move (plugin));
        }
    }
}

void ProcessorChain::readStoredSnapshots (const juce::ValueTree& element, const UidMap& newUids)
{
    // The chain's snapshots name its plug-ins by uid: a copy's plug-ins have new ones.
    snapshotList.readFromValueTree (retagSnapshots (element.getChildWithName (PluginSnapshotIDs::chainSnapshotList), newUids), true);

    notifyChanged();
    notifyStructureChanged (chainRead);
}

juce::ValueTree ProcessorChain::retagSnapshots (const juce::ValueTree& snapshotList, const UidMap& newUids)
{
    // A ValueTree is a handle to shared data, so without the copy the caller's tree would be
    // altered. For the same reason, setting a property on a loop variable further down changes the
    // copy itself.
    auto copy = snapshotList.createCopy();

    for (auto chainSnapshot : copy)
    {
        for (auto state : chainSnapshot.getChildWithName (PluginSnapshotIDs::pluginSnapshot))
        {
            const auto found = newUids.find ((juce::uint32) (juce::int64) state[PluginSnapshotIDs::snapshotIdTag]);

            // If a plug-in stored as 12 was loaded as 40, its states tagged 12 become 40. Each
            // state is looked up once, so a new uid that equals another old one is not mapped
            // again. A uid that is not in the map stays as it is.
            if (found != newUids.end())
                state.setProperty (PluginSnapshotIDs::snapshotIdTag, (juce::int64) found->second, nullptr);
        }
    }

    return copy;
}

bool ProcessorChain::isChainSection (const juce::ValueTree& element)
{
    return element.getChildWithName (chainSettingsElement).isValid();
}

juce::uint32 ProcessorChain::getStoredChainId (const juce::ValueTree& element)
{
    const auto settingsElement = element.getChildWithName (chainSettingsElement);

    // 0 tells the caller that the element has no chain settings and so no stored id.
    if (! settingsElement.isValid())
        return 0;

    ChainSettingsContainer settings;
    settings.readFromValueTree (settingsElement);
    return settings.uid;
}
