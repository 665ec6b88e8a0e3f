/*
 * Holds the state that processors have in common (enable, bypass, mutes, isolate, gains, solo,
 * selection) and connects it to listeners and hardware controllers. A setter stores its value,
 * tells the listeners and, if asked, sends the value to the mapped controls. Controller input
 * enters through setParameterFromController, is turned into a switch state or gain and ends in the
 * same announcements. Enable, bypass and audio mute also start a fade before their flag changes.
 * Bus layout changes run with processing suspended and prepare the processor again before it
 * resumes.
 */
#include "processors/VmProcessorBase.h"
#include "processors/MidiProperties.h"

#include "app/DataModule.h"
#include "app/ProgramWindow.h"
#include "controllers/ControllerManager.h"
#include "controllers/ControllerTransformOptions.h"
#include "controllers/VmController.h"
#include "engine/AudioCore.h"
#include "processors/ProcessorChain.h"
#include "processors/ProcessorDialogs.h"
#include "processors/ProcessorManager.h"
#include "app/Project.h"
#include "app/ProjectManager.h"

namespace
{
    // Room for one block's incoming MIDI, so copying it for MIDI thru does not allocate.
    constexpr size_t midiThruCapacityBytes = 4096;

    const juce::String processingStateGroupName ("Processing State");
    const juce::String controllableIdPrefix ("Processor");

    // One row per control offered in the parameter tree. The suffix follows the processor's name
    // in the short name and is empty for controls without one.
    struct ControlDescription
    {
        int id;
        const char* name;
        const char* shortNameSuffix;
    };

    // In the order of the parameter tree.
    const ControlDescription processorControls[] =
    {
        { VmProcessorBase::selectControl,           "Select",               "" },
        { VmProcessorBase::enableProcessingControl, "Enable Processing",    "" },
        { VmProcessorBase::bypassProcessingControl, "Bypass Processing",    "" },
        { VmProcessorBase::audioMuteControl,        "Audio Mute",           "Mute" },
        { VmProcessorBase::midiMuteControl,         "Midi Mute",            "" },
        { VmProcessorBase::isolateControl,          "Isolate",              "" },
        { VmProcessorBase::inputGainControl,        "Input Gain",           "Input" },
        { VmProcessorBase::outputGainControl,       "Output Gain",          "Output" }
    };

    // Null for an id without a row. soloControl has none, so code that looks controls up here has
    // to treat it separately.
    const ControlDescription* findControl (int controlId)
    {
        for (const auto& control : processorControls)
            if (control.id == controlId)
                return &control;

        return nullptr;
    }
}

//==============================================================================
VmProcessorBase::VmProcessorBase (DataModule& dm, const BusesProperties& buses)
    : juce::AudioProcessor (buses),
      VmControllable (&dm.getControllerManager()),
      midiProperties (std::make_unique<MidiProperties>()),
      processingState (std::make_unique<ProcessingState>()),
      dataModule (dm)
{
}

VmProcessorBase::VmProcessorBase (DataModule& dm)
    : VmProcessorBase (dm, getDefaultBuses())
{
}

// Both buses are stereo but start disabled, as the last argument says; they carry no channels
// until something enables them.
juce::AudioProcessor::BusesProperties VmProcessorBase::getDefaultBuses()
{
    return BusesProperties().withInput ("Input", juce::AudioChannelSet::stereo(), false)
                            .withOutput ("Output", juce::AudioChannelSet::stereo(), false);
}

VmProcessorBase::~VmProcessorBase()
{
    // Views, cues and snapshot code holding weak references must see the processor gone first.
    masterReference.clear();
}

// The setting is kept twice, here and in the processing state, so it should be changed only
// through this method to keep the two equal.
void VmProcessorBase::setMuteAffectsInput (bool shouldAffectInput) noexcept
{
    muteAffectsInput = shouldAffectInput;
    processingState->muteAffectsInput = shouldAffectInput;
}

// Without notify the name is only stored: neither the listeners nor nameChanged() hear of it.
void VmProcessorBase::setName (const juce::String& newName, bool notify)
{
    name = newName;

    if (! notify)
        return;

    callProcessorListeners (&vmProcessorListener::processorNameChanged);
    nameChanged();
}

//==============================================================================
void VmProcessorBase::setProcessingEnabled (bool shouldBeEnabled, bool notifyControllers)
{
    // An unchanged value ends here, without a new fade, note release or announcement.
    // applyBooleanControl relies on its own feedback for that case.
    if (processingState->enabled.load() == shouldBeEnabled)
        return;

    // Only a request: the notes still held are released when releaseHeldNotes() runs, which clears
    // the flag again.
    if (! shouldBeEnabled)
        midiProperties->notesOffPending = true;

    // Enable and bypass share one fade, started only if the other flag is not already keeping the
    // processor out. Disabling an active processor starts it with true; bypassing that disabled
    // processor afterwards starts none.
    if (! processingState->bypassed.load())
        stateFade.start (! shouldBeEnabled, getBlockSize());

    processingState->enabled = shouldBeEnabled;
    announceStateChange (enableProcessingControl, shouldBeEnabled, notifyControllers);
}

void VmProcessorBase::setBypassed (bool shouldBeBypassed, bool notifyControllers)
{
    if (processingState->bypassed.load() == shouldBeBypassed)
        return;

    if (shouldBeBypassed)
        midiProperties->notesOffPending = true;

    // The counterpart of the check in setProcessingEnabled: a disabled processor has nothing to
    // fade when its bypass changes.
    if (processingState->enabled.load())
        stateFade.start (shouldBeBypassed, getBlockSize());

    processingState->bypassed = shouldBeBypassed;
    announceStateChange (bypassProcessingControl, shouldBeBypassed, notifyControllers);
}

void VmProcessorBase::setAudioMuted (bool shouldBeMuted, bool notifyControllers)
{
    if (processingState->audioMute.load() == shouldBeMuted)
        return;

    // The mute has a fade of its own, started whether or not the processor is enabled or bypassed.
    muteFade.start (shouldBeMuted, getBlockSize());

    processingState->audioMute = shouldBeMuted;
    announceStateChange (audioMuteControl, shouldBeMuted, notifyControllers);
}

void VmProcessorBase::setMidiMuted (bool shouldBeMuted, bool notifyControllers, bool exclusive)
{
    // There is no early return for an unchanged value, so repeating an exclusive call still brings
    // the other processors into the opposite state.
    midiProperties->midiMute = shouldBeMuted;
    callProcessorListeners (&vmProcessorListener::processingStateChanged);

    // The others first, so this processor's feedback comes after the exclusive step.
    if (exclusive)
        applyExclusiveMidiMute (shouldBeMuted);

    if (notifyControllers)
        sendUpdateToControlls (midiMuteControl, shouldBeMuted);
}

// Gives every other processor of the same group the opposite state: muting this one unmutes the
// others, and unmuting it mutes them. The group is the plugins of the same chain, or, for a
// processor outside chains, all others outside chains.
void VmProcessorBase::applyExclusiveMidiMute (bool shouldBeMuted)
{
    auto& processorManager = dataModule.getProcessorManager();

    // A processor the manager does not know by its id leaves the others alone.
    if (processorManager.getProcessorById (uid) == nullptr)
        return;

    auto giveOppositeState = [shouldBeMuted] (VmProcessorBase& other)
    {
        // Written directly instead of through setMidiMuted, so the others cannot start an
        // exclusive step in turn. Their controls are always updated, even if this processor's are
        // not.
        other.midiProperties->midiMute = ! shouldBeMuted;
        other.announceStateChange (midiMuteControl, ! shouldBeMuted, true);
    };

    if (isInChain())
    {
        const auto& chains = processorManager.getChainManager().getChains();
        // The chain id alone is not enough: if no listed chain has it, the plugins sharing that id
        // stay as they are.
        const auto chainIsListed = std::any_of (chains.begin(), chains.end(),
                                                [this] (const auto& chain) { return chain->getUid() == chainId; });

        if (! chainIsListed)
            return;

        for (const auto& plugin : processorManager.getPlugins())
            if (plugin->getChainId() == chainId && plugin->getUid() != uid)
                giveOppositeState (*plugin);

        return;
    }

    // Plugins inside chains are skipped here, so an exclusive mute at this level does not reach
    // into a chain.
    for (const auto& processor : processorManager.getProcessors())
        if (! processor->isInChain() && processor->getUid() != uid)
            giveOppositeState (*processor);
}

void VmProcessorBase::setIsolated (bool shouldBeIsolated, bool notifyControllers)
{
    processingState->isolate = shouldBeIsolated;
    announceStateChange (isolateControl, shouldBeIsolated, notifyControllers);
}

// Flips the present state and always updates the controls. Ids that are not switches here, such as
// the gains, select and solo, do nothing.
void VmProcessorBase::toggleState (int controlId, bool exclusiveMidiMute)
{
    switch (controlId)
    {
        case enableProcessingControl:  setProcessingEnabled (! isProcessingEnabled(), true); break;
        case bypassProcessingControl:  setBypassed (! isBypassed(), true); break;
        case audioMuteControl:         setAudioMuted (! isAudioMuted(), true); break;
        case midiMuteControl:          setMidiMuted (! isMidiMuted(), true, exclusiveMidiMute); break;
        case isolateControl:           setIsolated (! isIsolated(), true); break;
        default:                       break;
    }
}

void VmProcessorBase::setInputGain (float gain, bool notifyControllers)
{
    processingState->inputGain = gain;
    announceGainChange (inputGainControl, gain, notifyControllers);
}

void VmProcessorBase::setOutputGain (float gain, bool notifyControllers)
{
    processingState->outputGain = gain;
    announceGainChange (outputGainControl, gain, notifyControllers);
}

void VmProcessorBase::announceStateChange (int controlId, bool state, bool notifyControllers)
{
    callProcessorListeners (&vmProcessorListener::processingStateChanged);

    if (notifyControllers)
        sendUpdateToControlls (controlId, state);
}

void VmProcessorBase::announceGainChange (int controlId, float gain, bool notifyControllers, VmControl* source)
{
    callProcessorListeners (&vmProcessorListener::processorGainChanged);

    // Gains are stored unscaled and scaled only on the way to a control; applyGainControl divides
    // by the same factor on the way in.
    if (notifyControllers)
        sendUpdateToControlls (controlId, gain * gainToControllerValue, source);
}

bool VmProcessorBase::isProcessingEnabled() const noexcept  { return processingState->enabled.load(); }
bool VmProcessorBase::isBypassed() const noexcept           { return processingState->bypassed.load(); }
bool VmProcessorBase::isAudioMuted() const noexcept         { return processingState->audioMute.load(); }
bool VmProcessorBase::isMidiMuted() const noexcept          { return midiProperties->midiMute.load(); }
bool VmProcessorBase::isIsolated() const noexcept           { return processingState->isolate; }
float VmProcessorBase::getInputGain() const noexcept        { return processingState->inputGain.load(); }
float VmProcessorBase::getOutputGain() const noexcept       { return processingState->outputGain.load(); }

void VmProcessorBase::setSelected (bool shouldBeSelected)
{
    // Stored before the refresh below, since getControlState and the select-mode check read it.
    // Without a controller manager or active map the selection still changes and only the refresh
    // is left out.
    selected = shouldBeSelected;

    auto* manager = getControllerManager();
    auto* map = manager != nullptr ? manager->getActiveMap() : nullptr;

    if (map == nullptr)
        return;

    // Assignments that act only while the processor is selected show its values again (or not).
    for (auto* assignment : map->getAssignmentsForControllable (getControllableId()))
        assignment->sendCurrentValue (nullptr);

    // Select-mode assignments follow the selection: surfaces that show names show the new ones.
    for (auto* controller : manager->getControllers())
        controller->controllerMapChanged (map);
}

// The project setting decides the path. In solo-in-place mode the chain manager handles it, and
// only for a chain; otherwise this processor alone is put on listen. The announcement follows in
// both cases.
void VmProcessorBase::setSolo (bool solo, bool notifyControllers)
{
    if (! isSoloInPlaceMode())
        listenAlone (solo);
    else if (auto* chain = dynamic_cast<ProcessorChain*> (this))
        dataModule.getProcessorManager().getChainManager().setSoloInPlace (*chain, solo);

    announceStateChange (soloControl, solo, notifyControllers);
}

bool VmProcessorBase::isSoloed() const
{
    if (isSoloInPlaceMode())
        if (auto* chain = dynamic_cast<const ProcessorChain*> (this); chain != nullptr && chain->isSoloedInPlace())
            return true;

    // Also reached in solo-in-place mode, when this is no chain or the chain is not soloed, so the
    // listen flag counts in both modes.
    return listened.load();
}

bool VmProcessorBase::isSoloInPlaceMode() const
{
    return dataModule.getProjectManager().getProject().useSIPmode;
}

void VmProcessorBase::listenAlone (bool solo)
{
    // Through the PFL bus only one processor is heard at a time.
    for (const auto& processor : dataModule.getProcessorManager().getProcessors())
    {
        // True for at most this one processor. With ids 1, 2 and 3, soloing 2 gives false, true,
        // false; ending the solo gives false for all, whichever was listened to before.
        const auto listen = solo && processor->getUid() == uid;
        processor->listened = listen;
        processor->listeners.call ([&processor] (vmProcessorListener& l) { l.processorChanged (processor.get()); });
        processor->sendUpdateToControlls (soloControl, listen);
    }
}

// Audio thread: never locks (except the keyboard state's own lock), allocates, logs or waits.
void VmProcessorBase::releaseHeldNotes() noexcept
{
    // Cleared before the release, so a request that arrives while notes are being released stays
    // pending instead of being wiped out.
    midiProperties->notesOffPending = false;
    midiProperties->releaseHeldNotes();
}

void VmProcessorBase::showRenameDialog()
{
    askForNewName (this);
}

// Works from the weak reference alone, as the processor may be deleted while the prompt is open. A
// null reference ends the walk.
void VmProcessorBase::askForNewName (juce::WeakReference<VmProcessorBase> processor)
{
    if (processor == nullptr)
        return;

    // "Next" walks on through the processors one prompt after the other, until OK or Cancel ends it or
    // there is no next processor; a processor removed meanwhile ends it too.
    ProcessorDialogs::getCurrent().askForProcessorName (processor->getName(),
        [processor] (ProcessorDialogs::RenameAnswer answer, const juce::String& newName)
        {
            if (answer == ProcessorDialogs::RenameAnswer::cancel || processor == nullptr)
                return;

            // "Next" accepts the name as OK does; only Cancel leaves this processor's name
            // unchanged.
            processor->setName (newName, true);

            if (answer != ProcessorDialogs::RenameAnswer::next)
                return;

            auto& processors = processor->dataModule.getProcessorManager();

            // An id of 0 means there is no next processor.
            if (const auto nextId = processors.getNextProcessorId (processor->getUid()); nextId != 0)
                askForNewName (processors.getProcessorById (nextId).get());
        });
}

void VmProcessorBase::addListener (vmProcessorListener* listener)
{
    listeners.add (listener);
}

void VmProcessorBase::removeListener (vmProcessorListener* listener)
{
    listeners.remove (listener);
}

// Two full rounds: every listener gets the general processorChanged before any gets the specific
// callback.
void VmProcessorBase::callProcessorListeners (void (vmProcessorListener::*specific) (VmProcessorBase*))
{
    listeners.call ([this] (vmProcessorListener& l) { l.processorChanged (this); });
    listeners.call ([this, specific] (vmProcessorListener& l) { (l.*specific) (this); });
}

//==============================================================================
void VmProcessorBase::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    // Comes first so that getBlockSize(), which the fades are started with, gives the new size.
    setRateAndBufferSizeDetails (sampleRate, maximumExpectedSamplesPerBlock);
    midiThruBuffer.ensureSize (midiThruCapacityBytes);
    setNumChannels (getTotalNumInputChannels(), getTotalNumOutputChannels());
}

// JUCE calls this when the channel counts change, and changeLayoutSuspended calls it as well, so
// listeners must cope with hearing of one change more than once.
void VmProcessorBase::numChannelsChanged()
{
    setNumChannels (getTotalNumInputChannels(), getTotalNumOutputChannels());
    listeners.call ([this] (vmProcessorListener& l) { l.processorChannelsChanged (this); });
}

void VmProcessorBase::setProcessingSuspended (bool shouldBeSuspended)
{
    suspendProcessing (shouldBeSuspended);
}

//==============================================================================
void VmProcessorBase::addParametersToTree (juce::ValueTree& tree)
{
    // The group node gets -1 in place of a control id, as it is only a heading for the controls
    // below it.
    auto group = createControllerMapNode (*this, -1, processingStateGroupName);

    for (const auto& control : processorControls)
        group.appendChild (createControllerMapNode (*this, control.id, control.name), nullptr);

    tree.appendChild (group, nullptr);
}

juce::String VmProcessorBase::getControllableId()
{
    // Built again on each call, so it follows the current uid: 12 gives "Processor12".
    controllableId = controllableIdPrefix + juce::String (uid);
    return controllableId;
}

bool VmProcessorBase::setParameterFromController (int controlId, ControllerTransformOptions& options, VmControl* source, float value)
{
    // Select-mode input for an unselected processor counts as handled although nothing changes.
    // The select control is exempt, or such an assignment could never select the processor.
    if (options.selectMode && controlId != selectControl && ! selected)
        return true;

    switch (controlId)
    {
        case enableProcessingControl:
        case bypassProcessingControl:
        case audioMuteControl:
        case midiMuteControl:
        case isolateControl:
            applyBooleanControl (controlId, options, value);
            return true;

        case inputGainControl:
        case outputGainControl:
            applyGainControl (controlId, options, source, value);
            return true;

        case selectControl:
            // The value is not looked at: any input on this control selects the processor. Without
            // a program window nothing happens, yet the input counts as handled.
            if (auto* window = dataModule.getProgramWindow())
                window->selectProcessor (uid);

            return true;

        default:
            // False tells the caller that the id is not handled here, which includes soloControl.
            return false;
    }
}

bool VmProcessorBase::getControlState (int controlId) const
{
    switch (controlId)
    {
        case enableProcessingControl:   return isProcessingEnabled();
        case bypassProcessingControl:   return isBypassed();
        case audioMuteControl:          return isAudioMuted();
        case midiMuteControl:           return isMidiMuted();
        case isolateControl:            return isIsolated();
        case selectControl:             return selected;
        // Gains and unknown ids have no on/off state and read as off.
        default:                        return false;
    }
}

bool VmProcessorBase::getSwitchState (bool current, ControllerTransformOptions& options, float value)
{
    // A toggle flips only on exactly MaxOpValue: if that is 127, pressing (127) flips and
    // releasing (0) keeps the state. Otherwise every value above MinInpValue means on.
    const auto state = options.isEffectiveToggle() ? (value == options.MaxOpValue ? ! current : current)
                                                   : value > options.MinInpValue;

    // Reversal applies to the result in both modes. For the same toggle, pressing then gives the
    // current state and releasing gives the opposite, so it flips on release.
    return options.isEffectiveReverse() ? ! state : state;
}

void VmProcessorBase::applyBooleanControl (int controlId, ControllerTransformOptions& options, float value)
{
    // Read before the switch below changes it, because the check at the end compares the old state
    // with the new one. The setters return early on an equal state and would send no feedback.
    const auto current = getControlState (controlId);
    const auto state = getSwitchState (current, options, value);

    switch (controlId)
    {
        case enableProcessingControl:   setProcessingEnabled (state, true); break;
        case bypassProcessingControl:   setBypassed (state, true); break;
        case audioMuteControl:          setAudioMuted (state, true); break;

        // Stored directly: a controller never mutes exclusively.
        case midiMuteControl:
            midiProperties->midiMute = state;
            announceStateChange (midiMuteControl, state, true);
            break;

        case isolateControl:
            processingState->isolate = state;
            announceStateChange (isolateControl, state, true);
            break;

        default:
            // Reached only if setParameterFromController passes on an id that this switch has no
            // case for.
            jassertfalse;
            break;
    }

    // A control that sent a value which changed nothing shows the true state again.
    if (! options.isEffectiveToggle() && state == current)
        sendUpdateToControlls (controlId, state);
}

void VmProcessorBase::applyGainControl (int controlId, ControllerTransformOptions& options, VmControl* source, float value)
{
    // A reference, so the store below changes the processor's own gain and not a copy.
    auto& gain = controlId == inputGainControl ? processingState->inputGain : processingState->outputGain;
    // The options work in controller units, so the present gain is scaled up before it goes in and
    // the result is scaled back before it is stored.
    const auto newGain = options.processValue (value, gain.load() * gainToControllerValue) / gainToControllerValue;

    gain = newGain;

    // Every control on the gain follows. The moving one is named as the source: it is echoed once it
    // has sent input, which its own flag says when the feedback is handed on, after a reload too.
    announceGainChange (controlId, newGain, true, source);
}

float VmProcessorBase::getParameterValue (int controlId)
{
    switch (controlId)
    {
        case inputGainControl:      return getInputGain() * gainToControllerValue;
        case outputGainControl:     return getOutputGain() * gainToControllerValue;
        // -1 stands for "no value here", for solo as well as for unknown ids. Switches report 1 or
        // 0, so they cannot be confused with it.
        case soloControl:           return -1.0f;
        default:                    break;
    }

    if (findControl (controlId) == nullptr)
        return -1.0f;

    return getControlState (controlId) ? 1.0f : 0.0f;
}

juce::String VmProcessorBase::getParameterText (int, float)
{
    return {};
}

juce::String VmProcessorBase::getParameterShortName (int controlId)
{
    const auto* control = findControl (controlId);
    // For a processor named "Reverb" the input gain gives "Reverb Input". A control without a
    // suffix gives the name followed by the space.
    return getName() + " " + (control != nullptr ? control->shortNameSuffix : "");
}

//==============================================================================
bool VmProcessorBase::setBusChannelCountByIndex (int numChannels, int busIndex, bool isInput)
{
    // An index without a bus gives a null bus, which setBusChannelCount turns into a false result.
    return setBusChannelCount (numChannels, getBus (isInput, busIndex), isInput);
}

bool VmProcessorBase::setBusChannelCount (int numChannels, Bus* bus, bool)
{
    return changeLayoutSuspended ([numChannels, bus]
    {
        // The wanted count is capped at what the bus supports, itself searched up to
        // maxBusChannels: asking for 8 on a bus that takes at most 2 sets 2, and the call can
        // still succeed.
        return bus != nullptr && bus->setNumberOfChannels (juce::jmin (numChannels, bus->getMaxSupportedChannels (maxBusChannels)));
    });
}

// Runs a layout change while the audio callback is kept out. The follow-up steps run even if the
// change fails, and the result only reports what the change returned.
bool VmProcessorBase::changeLayoutSuspended (const std::function<bool()>& change)
{
    // Remembered so that a processor the caller had already suspended stays suspended afterwards.
    const auto wasSuspended = isSuspended();

    if (! wasSuspended)
        suspendProcessing (true);

    const auto result = change();

    // The order matters: the new channel counts are taken over first, then the processor is
    // prepared with them, and connections to channels that no longer exist are dropped before
    // audio resumes.
    numChannelsChanged();
    prepareForCurrentDevice();
    dataModule.getAudioCore().getRouter().removeInvalidConnections();

    if (! wasSuspended)
        suspendProcessing (false);

    return result;
}

void VmProcessorBase::prepareForCurrentDevice()
{
    const auto format = AudioCore::getDeviceFormat (dataModule.getAudioCore().getCurrentAudioDevice());
    // A virtual call, so a derived processor's own preparation runs with the device's rate and
    // block size.
    prepareToPlay (format.sampleRate, format.blockSize);
}

const juce::Array<juce::AudioProcessorParameter*>& VmProcessorBase::getControllableParameters()
{
    return getParameters();
}
