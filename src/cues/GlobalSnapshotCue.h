#pragma once

#include "cues/CueAction.h"

class GlobalSnapshot;

/**
    Recalls a global snapshot through the global snapshot list, at once or after a morph over the fade
    time that moves the plug-ins the snapshot's filter lets through towards their stored values, one
    equal step per 5 ms tick. While it runs the cue controls those plug-ins. The snapshot is looked up
    anew at every run, so a deleted snapshot makes the cue do nothing.
*/
class GlobalSnapshotCue  : public CueAction
{
public:
    static constexpr int globalSnapshotCueTypeId = 18;

    GlobalSnapshotCue();
    ~GlobalSnapshotCue() override;

    juce::uint32 getGlobalSnapshotId() const noexcept        { return globalSnapshotId; }

    /** Targets the snapshot and takes its name as the default name; null targets none and keeps it. */
    void setGlobalSnapshot (GlobalSnapshot*);

    bool hasDuration() const override                        { return true; }
    bool canEditDuration() override                          { return true; }
    Cue* clone() const override;

    /** The common values, then "GlobalSnapshotId". */
    void writeToValueTree (juce::ValueTree&) const override;
    void readFromValueTree (const juce::ValueTree&, bool assignNewUid = false) override;

    /** Finds the snapshot and takes its plug-ins over. */
    void begin (DataModule&) override;

    bool perform (CueListManager&, DataModule&) override;

    /** The morph steps of the snapshot's plug-ins, from their present values. */
    void prepare (DataModule&) override;

private:
    juce::uint32 globalSnapshotId = 0;
    juce::WeakReference<GlobalSnapshot> snapshot;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlobalSnapshotCue)
};
