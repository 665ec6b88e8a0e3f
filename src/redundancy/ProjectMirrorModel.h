#pragma once

#include "redundancy/SessionSyncer.h"

class DataModule;
class ProjectChangeMirror;

/**
    The program's project as the mirroring link sees it: the primary writes the project and reads
    the transport here; the backup applies every kind of message here, the values of "Transport",
    "ProcessorState" and "PluginParams" checked by MirroredStateApplier. Messages for processors,
    plug-ins, cue lists or snapshots the backup does not have, and values it cannot read, change
    nothing; nothing of the link is written to the log. A mirrored project sets "silentProjectLoad",
    so that it and every later load ask nothing on a machine no one may be watching. A project loads once
    the close before it has ended, a round of the message loop later, or after the question or file
    chooser that this machine's user has open then; the messages that come meanwhile are applied after
    it, in order.

    Message thread.
*/
class ProjectMirrorModel : public SessionSyncer::Model
{
public:
    explicit ProjectMirrorModel (DataModule& dataModule);
    ~ProjectMirrorModel() override;

    /** Starts sending the model's changes over the link (as a primary); once, after the link exists. */
    void attachToLink (SessionSyncer& syncer);

    bool isLoadingProject() override;
    juce::ValueTree writeProject() override;
    juce::ValueTree readTransport() override;
    void applyMessage (const MirroringEnvelope::Message& message) override;
    void fullProjectQueued() override;
    juce::String getProjectName() override;

    /** "ResyncBackup/<name> before resync <date> <time>.rack2" in the per-user folder. */
    juce::Result keepCopyOfProject (juce::File& copy) override;

private:
    void applyNow (const MirroringEnvelope::Message& message);
    void applyProject (const juce::ValueTree& payload);
    void applyRouting (const juce::ValueTree& payload);
    void applyPluginParams (const juce::ValueTree& payload, juce::uint32 id);
    void applyNextCue (const juce::ValueTree& payload);
    static std::optional<juce::uint32> readId (const juce::ValueTree& payload, const juce::Identifier& name);

    DataModule& dataModule;
    std::unique_ptr<ProjectChangeMirror> changeMirror;

    /** The mirrored project to load once the close before it has ended, and the messages that came
        after it meanwhile. */
    juce::ValueTree pendingProject;
    std::vector<MirroringEnvelope::Message> waitingMessages;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ProjectMirrorModel)
};
