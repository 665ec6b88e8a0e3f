/*
 * Watches the project, the processors, the cue lists, the graph and the snapshots, and turns their
 * changes into work for the syncer. Small changes become a value tree queued under a kind and key;
 * structural ones ask for a project refresh or the full project. Parameter changes are polled: a
 * timer collects flagged plugins and flushes the queue, while cue and snapshot messages are
 * flushed at once. Snapshot changes pass through a counter and an async update, so that a recall
 * can cancel the change that announces it.
 */
#include "redundancy/ProjectChangeMirror.h"
#include "redundancy/SessionSyncer.h"
#include "app/DataModule.h"
#include "app/MirroringIDs.h"
#include "app/ProjectManager.h"
#include "cues/CueList.h"
#include "cues/CueListManager.h"
#include "engine/AudioCore.h"
#include "engine/GraphProcessor.h"
#include "engine/PatchContainer.h"
#include "engine/Router.h"
#include "processors/GlobalSnapshotList.h"
#include "processors/PluginContainerBase.h"
#include "processors/ProcessorManager.h"
#include "processors/VmProcessorBase.h"

ProjectChangeMirror::ProjectChangeMirror (DataModule& dm, SessionSyncer& s)
    : dataModule (dm), syncer (s)
{
    auto& projects = dataModule.getProjectManager();
    projects.addProjectDataListener (this);
    projects.addProjectFileListener (this);
    dataModule.getAudioCore().getRouter().graphStructureListeners.add (this);
    dataModule.getAudioCore().getGraphProcessor().addChangeListener (this);
    dataModule.getProcessorManager().addListener (this);
    dataModule.getProcessorManager().getChainManager().addListener (this);
    dataModule.getCueListManager().addChangeListener (this);
    dataModule.getCueListManager().addCueListListener (this);

    startTimer (parameterIntervalMs);
}

ProjectChangeMirror::~ProjectChangeMirror()
{
    stopTimer();
    cancelPendingUpdate();

    auto& processors = dataModule.getProcessorManager();

    // Only uids are kept, so each processor is looked up again; one that is no longer found is
    // skipped.
    for (auto uid : listenedProcessorIds)
        if (auto processor = processors.getProcessorById (uid))
            processor->removeListener (this);

    dataModule.getCueListManager().removeCueListListener (this);
    dataModule.getCueListManager().removeChangeListener (this);
    processors.getChainManager().removeListener (this);
    processors.removeListener (this);
    dataModule.getAudioCore().getGraphProcessor().removeChangeListener (this);
    dataModule.getAudioCore().getRouter().graphStructureListeners.remove (this);
    dataModule.getProjectManager().removeProjectFileListener (this);
    dataModule.getProjectManager().removeProjectDataListener (this);
}

bool ProjectChangeMirror::isSending()
{
    return syncer.isSending();
}

//==============================================================================
void ProjectChangeMirror::sendProcessorState (VmProcessorBase& processor)
{
    if (! isSending())
        return;

    // The whole state goes out whichever part changed, because a newer message replaces the
    // pending one of the same uid: a rename followed by a gain change leaves one message holding
    // both.
    juce::ValueTree state (MirroringIDs::processorState);
    state.setProperty ("id", (juce::int64) processor.getUid(), nullptr);
    state.setProperty ("enabled", processor.isProcessingEnabled(), nullptr);
    state.setProperty ("bypassed", processor.isBypassed(), nullptr);
    state.setProperty ("audioMute", processor.isAudioMuted(), nullptr);
    state.setProperty ("midiMute", processor.isMidiMuted(), nullptr);
    state.setProperty ("name", processor.getName(), nullptr);
    state.setProperty ("inGain", (double) processor.getInputGain(), nullptr);
    state.setProperty ("outGain", (double) processor.getOutputGain(), nullptr);
    syncer.queueMessage (MirroringIDs::processorState, juce::String (processor.getUid()), state);
}

void ProjectChangeMirror::sendNextCue()
{
    if (! isSending())
        return;

    queueNextCue();
    syncer.flushPending();
}

void ProjectChangeMirror::queueNextCue()
{
    auto* list = dataModule.getCueListManager().getArmedList();

    if (list == nullptr)
        return;

    // A missing cue travels as uid 0, so both properties are present even when no cue is next or
    // current.
    auto uidOf = [] (const Cue* cue) { return (juce::int64) (cue != nullptr ? cue->getUid() : 0); };

    juce::ValueTree next (MirroringIDs::nextCue);
    next.setProperty ("listUid", (juce::int64) list->getUid(), nullptr);
    next.setProperty ("cueUid", uidOf (list->getNextCue()), nullptr);
    next.setProperty ("currentUid", uidOf (list->getCurrentCue()), nullptr);
    // The empty key makes this one message for all lists: a newer mark replaces a pending one even
    // if another list has been armed since.
    syncer.queueMessage (MirroringIDs::nextCue, {}, next);
}

void ProjectChangeMirror::collectChangedParameters()
{
    // Returning before the loop leaves the dirty flags set, so changes flagged while not sending
    // go out with the first collection once sending starts.
    if (! isSending())
        return;

    for (auto& processor : dataModule.getProcessorManager().getPlugins())
    {
        auto* plugin = dynamic_cast<PluginContainerBase*> (processor.get());

        // The exchange clears the flag before the values are read, so a flag raised during the
        // reading survives for the next tick; clearing it afterwards could lose that change.
        if (plugin == nullptr || ! plugin->parametersDirty.exchange (false))
            continue;

        auto* instance = plugin->getHostedInstance();

        if (instance == nullptr)
            continue;

        const auto& parameters = instance->getParameters();
        juce::MemoryOutputStream values;

        // Values are written in the parameters' order as four-byte floats with no index, so the
        // position identifies the parameter: three parameters make 12 bytes, with a count of 3.
        for (auto* parameter : parameters)
            values.writeFloat (parameter->getValue());

        juce::ValueTree params (MirroringIDs::pluginParams);
        params.setProperty ("id", (juce::int64) plugin->getUid(), nullptr);
        params.setProperty ("count", parameters.size(), nullptr);
        params.setProperty ("values", values.getMemoryBlock(), nullptr);
        syncer.queueMessage (MirroringIDs::pluginParams, juce::String (plugin->getUid()), params);
    }
}

void ProjectChangeMirror::timerCallback()
{
    collectChangedParameters();
    syncer.flushPending();
}

//==============================================================================
void ProjectChangeMirror::listenTo (VmProcessorBase& processor)
{
    // The project manager's forwarded event and the processor manager's own may both arrive.
    if (listenedProcessorIds.insert (processor.getUid()).second)
        processor.addListener (this);
}

void ProjectChangeMirror::stopListeningTo (VmProcessorBase& processor)
{
    if (listenedProcessorIds.erase (processor.getUid()) > 0)
        processor.removeListener (this);
}

void ProjectChangeMirror::processorAddedToProject (juce::uint32 uid)
{
    // Listening does not depend on sending: the processor must already be watched when sending
    // starts later.
    if (auto processor = dataModule.getProcessorManager().getProcessorById (uid))
        listenTo (*processor);

    if (isSending())
        syncer.refreshProject();
}

void ProjectChangeMirror::processorRemovedFromProject (juce::uint32)
{
    if (isSending())
        syncer.refreshProject();
}

void ProjectChangeMirror::processorAdded (std::shared_ptr<VmProcessorBase> processor)
{
    if (processor != nullptr)
        listenTo (*processor);
}

void ProjectChangeMirror::processorRemoved (VmProcessorBase& processor)
{
    stopListeningTo (processor);
}

void ProjectChangeMirror::processorNameChanged (VmProcessorBase* processor)   { sendProcessorState (*processor); }
void ProjectChangeMirror::processingStateChanged (VmProcessorBase* processor) { sendProcessorState (*processor); }
void ProjectChangeMirror::processorGainChanged (VmProcessorBase* processor)   { sendProcessorState (*processor); }

void ProjectChangeMirror::processorStructureChanged (VmProcessorBase*, int)
{
    if (isSending())
        syncer.refreshProject();
}

//==============================================================================
void ProjectChangeMirror::projectLoaded (Project*)  { syncer.sendFullProject(); }

void ProjectChangeMirror::projectClosed()
{
    // A backup given the emptied project of an open would lose the show should the primary fail
    // before the load ends; the loaded project follows instead.
    if (! dataModule.getProjectManager().isOpeningProject())
        syncer.sendFullProject();
}

void ProjectChangeMirror::graphStructureChanged()
{
    if (! isSending())
        return;

    auto& router = dataModule.getAudioCore().getRouter();
    PatchContainer audio, midi;
    router.getAudioPatch (audio);
    router.getMidiPatch (midi);

    // Both patches travel in one message, so neither can arrive without the other; several routing
    // changes before a flush send the latest pair only.
    juce::ValueTree routing (MirroringIDs::routing);
    juce::ValueTree audioTree (MirroringIDs::audioPatch), midiTree (MirroringIDs::midiPatch);
    audio.writeToValueTree (audioTree);
    midi.writeToValueTree (midiTree);
    routing.appendChild (audioTree, nullptr);
    routing.appendChild (midiTree, nullptr);
    syncer.queueMessage (MirroringIDs::routing, {}, routing);
}

void ProjectChangeMirror::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // The graph processor is the other broadcaster this object registers with, so the else branch
    // stands for it.
    if (source == &dataModule.getCueListManager())
        syncer.refreshProject();
    else
        syncer.sendTransport();
}

void ProjectChangeMirror::cueListChanged (int changeType, int)
{
    // A GO that moves the next mark on tells only that a cue was fired.
    if (changeType == CueListListener::nextCueChanged || changeType == CueListListener::cueFired)
        sendNextCue();
}

//==============================================================================
// A recall reaches the list's listeners as a change followed by the recall itself: the recall travels
// as its id and takes its change back, so only edits send the whole list, once per burst.
void ProjectChangeMirror::projectGlobalSnapshotsChanged()
{
    if (syncer.isActive() && isSending())
    {
        // Counting rather than flagging keeps an edit apart from a recall: an edit and then a
        // recall before the update runs count 1, 2, then back to 1, so the list is still sent; a
        // recall alone ends at 0 and sends only its id.
        ++snapshotChangeCount;
        triggerAsyncUpdate();
    }
}

void ProjectChangeMirror::projectGlobalSnapshotRecalled (int snapshotId)
{
    if (! isSending())
        return;

    // The count can already be 0, when the change came while the syncer was inactive or the update
    // has run since; it must not go negative, as handleAsyncUpdate goes on for anything but 0.
    if (snapshotChangeCount > 0)
        --snapshotChangeCount;

    juce::ValueTree recall (MirroringIDs::globalSnapshotRecall);
    // Going through the unsigned type keeps the 32-bit pattern but makes the number non-negative:
    // -1 travels as 4294967295.
    recall.setProperty ("snapshotId", (juce::int64) (juce::uint32) snapshotId, nullptr);
    syncer.queueMessage (MirroringIDs::globalSnapshotRecall, {}, recall);
    syncer.flushPending();
}

void ProjectChangeMirror::handleAsyncUpdate()
{
    if (snapshotChangeCount == 0)
        return;

    // Reset before the checks below, so changes that cannot be sent now are dropped instead of
    // being added to a later burst.
    snapshotChangeCount = 0;
    auto* list = dataModule.getGlobalSnapshotList();

    if (list == nullptr || ! syncer.isActive() || ! isSending())
        return;

    // The list is read only now, so a burst of edits sends its final state once.
    juce::ValueTree snapshots (MirroringIDs::globalSnapshotChanged);
    list->writeToValueTree (snapshots);
    syncer.queueMessage (MirroringIDs::globalSnapshotChanged, {}, snapshots);
    syncer.flushPending();
}
