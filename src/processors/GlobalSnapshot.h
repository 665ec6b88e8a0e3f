#pragma once

#include "engine/PatchContainer.h"
#include "processors/ChainSettingsContainer.h"
#include "processors/PluginSettingsContainer.h"
#include "processors/SnapshotFilter.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

class Cue;
class DataModule;
class GlobalSnapshotList;

/**
    One stored state of the whole rig: every chain's and plug-in's settings, the audio and MIDI patch,
    tempo and transport, the workspace with its view set and the active controller map. Owned and
    ordered by the global snapshot list, through which every recall goes; the project's last state is a
    snapshot of no list. Weakly referenceable, so that cues, triggers and rows can hold it without owning
    it. Message thread only.
*/
class GlobalSnapshot  : public juce::ChangeBroadcaster
{
public:
    /** A new snapshot with a random id, an empty filter and an empty workspace record. */
    GlobalSnapshot (DataModule&, GlobalSnapshotList* owner);
    ~GlobalSnapshot() override;

    juce::uint32 getId() const noexcept                      { return id; }

    const juce::String& getName() const noexcept             { return name; }
    void setName (const juce::String& newName)               { name = newName; }

    /** Milliseconds since 1970 of the last capture. */
    juce::int64 getUpdateTime() const noexcept               { return updateTime; }

    /** Kept by the list: true while this is its active snapshot. */
    bool isActive() const noexcept                           { return active; }
    void setActive (bool isNowActive) noexcept               { active = isNowActive; }

    GlobalSnapshotList* getOwner() const noexcept            { return owner; }

    /** Edits reach the owning list's listeners. */
    SnapshotFilter& getFilter() noexcept                     { return *filter; }
    const SnapshotFilter& getFilter() const noexcept         { return *filter; }

    /** Captures the present state of the rig, then sends a change message. Without entries the chains'
        and plug-ins' settings are left as they are: a project's fingerprint takes its last state so,
        since those repeat the chains' and plug-ins' own sections, captured at the same moment. */
    void update (bool withEntries = true);

    /** Applies the stored state category by category through the filter; isolated processors are left
        alone. The active snapshot and the list's listeners are the list's business. */
    void recall();

    /** Makes the cue (or nothing) the controlling cue of every plug-in the snapshot covers and its filter
        lets through; a given cue ends the run of another cue that controlled such a plug-in. */
    void setControllingCue (Cue* cue);

    /** Works out, for every plug-in the filter lets through and the processor manager has, the
        per-tick steps of a morph over fadeTime milliseconds from its present parameters to the stored
        ones. */
    void prepareMorph (juce::int64 fadeTime);

    /** One tick of the morph on those plug-ins that exist and are not isolated; stored values are not
        passed. */
    void applyMorphStep();

    /** Drops the entries of processors the processor manager no longer has. */
    void purgeMissingEntries();

    /** Drops the chain and plug-in entries of the uid. */
    void removeProcessorEntries (juce::uint32 uid);

    /** Whether an entry of the uid is held (chain or plug-in). */
    bool hasEntryFor (juce::uint32 uid) const;

    /** Whether anything of the processor is held: an entry of its own, or its place in a stored chain's
        plug-in order. */
    bool holdsDataFor (juce::uint32 uid) const;

    /** How the chain and plug-in entries are written: in full, as a project file holds them, or as
        the small nodes that stand for them in a project's fingerprint (ProjectFingerprint::digestOf),
        worked out once and kept until the entries change. */
    enum class EntryForm { full, digest };

    /** The element "GlobalSnapshot" content; the caller creates and appends the node. */
    void writeToValueTree (juce::ValueTree&, EntryForm = EntryForm::full) const;

    /** An invalid node changes nothing. */
    void readFromValueTree (const juce::ValueTree&);

    /** The record written as the child "Workspace": empty until the user interface's workspace host
        first captures the windows into it. */
    const juce::ValueTree& getWorkspaceRecord() const noexcept   { return workspace; }

    int getControllerMapId() const noexcept                  { return controllerMapId; }

private:
    struct ChainEntry
    {
        juce::uint32 uid;
        ChainSettingsContainer settings;
    };

    struct PluginEntry
    {
        juce::uint32 uid;
        PluginSettingsContainer settings;
        juce::Array<float> stepValues;
    };

    bool letsThrough (juce::uint32 uid) const;

    /** Every change of the entries (or of what they hold) goes through here: the kept digests go. */
    void entriesChanged() noexcept;

    void recallTransport();
    void recallWorkspaceAndViewSet();
    void recallControllerMap();

    DataModule& dataModule;
    std::unique_ptr<SnapshotFilter> filter;
    juce::uint32 id;
    juce::String name;
    juce::int64 updateTime;
    bool active = false;
    GlobalSnapshotList* const owner;
    juce::ValueTree workspace;
    PatchContainer midiPatch, audioPatch;
    bool playing = false, midiClockActive = false;
    double tempo = 0.0;
    int timeSigNum = 0, timeSigDenum = 0;
    std::vector<std::unique_ptr<ChainEntry>> chainEntries;
    std::vector<std::unique_ptr<PluginEntry>> pluginEntries;
    int controllerMapId = 0;
    mutable juce::ValueTree chainEntriesDigest, pluginEntriesDigest;

    JUCE_DECLARE_WEAK_REFERENCEABLE (GlobalSnapshot)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlobalSnapshot)
};
