#pragma once

#include "app/ProjectDataListener.h"
#include "app/ProjectFileListener.h"
#include "cues/CueListListener.h"
#include "engine/GraphStructureListener.h"
#include "processors/ProcessorAddRemoveListener.h"
#include "processors/vmProcessorListener.h"

#include <juce_events/juce_events.h>

#include <set>

class DataModule;
class SessionSyncer;
class VmProcessorBase;

/**
    The primary's side of mirroring: it hears the model's changes and queues them on the mirroring link
    for the backup.

    Whole-project events (a load, a close, a processor added, removed or rebuilt, a cue list edited)
    ask for a debounced full project; routing, processor states and the transport go as their own
    messages at the next flush; global snapshots go at once, a recall as its id and an edit as the
    whole list. Where the show stands goes at once whenever a cue is fired or the next mark moves
    (a GO moves it without telling of that), and after every full project, which does not hold it.
    Once a second it takes the changed-parameters flag of every plug-in and queues the values of
    those that changed.

    It attaches itself to the model when built and detaches when destroyed; the data module builds it
    after the redundancy module and destroys it first. Nothing is queued unless the link is a connected
    primary that is not loading a project.

    Message thread.
*/
class ProjectChangeMirror : private ProjectDataListener,
                            private ProjectFileListener,
                            private AudioEngine::GraphStructureListener,
                            private ProcessorAddRemoveListener,
                            private vmProcessorListener,
                            private CueListListener,
                            private juce::ChangeListener,
                            private juce::AsyncUpdater,
                            private juce::Timer
{
public:
    static constexpr int parameterIntervalMs = 1000;

    ProjectChangeMirror (DataModule& dataModule, SessionSyncer& syncer);
    ~ProjectChangeMirror() override;

    /** Queues the processor's state ("ProcessorState"). */
    void sendProcessorState (VmProcessorBase& processor);

    /** Sends where the show stands ("NextCue": the armed cue list, its next cue and its current cue) at
        once, not with the next second's flush: a primary that fails right after a GO has told its
        backup. Nothing without an armed list. */
    void sendNextCue();

    /** Queues "NextCue" without sending it; the full project just queued lacks where the show stands. */
    void queueNextCue();

    /** Queues "PluginParams" for every plug-in whose parameters changed since the last call. */
    void collectChangedParameters();

private:
    bool isSending();
    void listenTo (VmProcessorBase& processor);
    void stopListeningTo (VmProcessorBase& processor);

    // ProjectDataListener
    void processorAddedToProject (juce::uint32 uid) override;
    void processorRemovedFromProject (juce::uint32 uid) override;
    void projectGlobalSnapshotsChanged() override;
    void projectGlobalSnapshotRecalled (int snapshotId) override;

    // ProjectFileListener
    void projectLoaded (Project*) override;
    void projectClosed() override;

    void graphStructureChanged() override;

    // ProcessorAddRemoveListener
    void processorAdded (std::shared_ptr<VmProcessorBase> processor) override;
    void processorRemoved (VmProcessorBase& processor) override;

    // vmProcessorListener
    void processorChanged (VmProcessorBase*) override {}
    void processorNameChanged (VmProcessorBase* processor) override;
    void processingStateChanged (VmProcessorBase* processor) override;
    void processorGainChanged (VmProcessorBase* processor) override;
    void processorStructureChanged (VmProcessorBase* processor, int kind) override;

    void cueListChanged (int changeType, int value) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void handleAsyncUpdate() override;
    void timerCallback() override;

    DataModule& dataModule;
    SessionSyncer& syncer;
    std::set<juce::uint32> listenedProcessorIds;
    int snapshotChangeCount = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProjectChangeMirror)
};
