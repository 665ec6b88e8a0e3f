#pragma once

#include "cues/PluginCueAction.h"
#include "processors/SnapshotBase.h"

class PluginContainer;
class PluginSnapshot;

/**
    Recalls one plug-in snapshot into its plug-in, at once or after a morph over the fade time: each
    5 ms tick moves the parameters an equal step towards the stored values, and the end recalls the
    snapshot with its chunk. While it runs the cue controls the plug-in: firing it ends the run of the
    cue that controlled the plug-in before, and recalling another snapshot of the plug-in ends the
    morph without the final recall. Plug-in and snapshot are looked up anew at every run.
*/
class PluginSnapshotCue  : public PluginCueAction
{
public:
    static constexpr int pluginSnapshotCueTypeId = 17;

    PluginSnapshotCue();
    ~PluginSnapshotCue() override;

    juce::uint32 getSnapshotId() const noexcept              { return snapshotId; }

    /** Targets the snapshot (null: none) and names the cue after it and its plug-in. */
    void setSnapshot (PluginSnapshot*);

    /** The snapshot found by setSnapshot or the last begin, while it exists; null before either. */
    SnapshotBase* getResolvedSnapshot() const noexcept       { return snapshot.get(); }

    /** Whether the snapshot's plug-in state chunk is loaded, which a morph cannot move. */
    bool loadChunks = true;

    /** Parameters (by index) that the morph and the recall leave alone. */
    SnapshotBase::ExcludedParameters excludedParameters;

    /** The per-tick steps of the run, worked out at GO and again when the action begins. */
    const juce::Array<float>& getSteps() const noexcept      { return steps; }

    bool hasDuration() const override                        { return true; }
    Cue* clone() const override;

    /** The processor's values, "SnapshotId", "version", "LoadChunks" and the "SnapshotFilter" child. */
    void writeToValueTree (juce::ValueTree&) const override;

    /** Forgets the snapshot found before. A file of the first version with an excluded parameter
        always loads the chunk. */
    void readFromValueTree (const juce::ValueTree&, bool assignNewUid = false) override;

    /** Finds plug-in and snapshot and takes the plug-in over. */
    void begin (DataModule&) override;

    bool perform (CueListManager&, DataModule&) override;

    /** "Recall", the snapshot's name, "on" and the plug-in's, once both are known. */
    void updateDefaultName() override;

    void prepare (DataModule&) override;

private:
    /** Recalls the snapshot (chunk as asked) and gives up control of the plug-in. */
    void finish (PluginContainer&, bool withRecall);

    juce::uint32 snapshotId = 0;
    juce::WeakReference<SnapshotBase> snapshot;
    std::weak_ptr<PluginContainer> plugin;
    juce::Array<float> steps;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginSnapshotCue)
};
