#pragma once

#include "engine/PatchContainer.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

class DataModule;
class GlobalSnapshotList;

/**
    One stored state of the whole rig, owned and ordered by the global snapshot list, through which
    every recall goes. Weakly referenceable, so that cues, triggers and rows can hold it without owning
    it. Message thread only.
*/
class GlobalSnapshot  : public juce::ChangeBroadcaster
{
public:
    /** A new snapshot with a random id; the project's last-state snapshot belongs to no list. */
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

    /** Captures the present routing and transport. */
    void update();

    /** Applies what the snapshot holds; one that never captured anything changes nothing. */
    void recall();

    /** Writes the snapshot into the tree, whose type the caller chose. */
    void writeToValueTree (juce::ValueTree&) const;
    void readFromValueTree (const juce::ValueTree&);

private:
    struct Transport
    {
        double tempo = 120.0;
        bool playing = false, midiClockActive = false;
        int numerator = 4, denominator = 4;
    };

    DataModule& dataModule;
    juce::uint32 id;
    juce::String name;
    juce::int64 updateTime;
    bool active = false;
    bool hasData = false;
    PatchContainer audioPatch, midiPatch;
    Transport transport;
    GlobalSnapshotList* const owner;

    JUCE_DECLARE_WEAK_REFERENCEABLE (GlobalSnapshot)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlobalSnapshot)
};
