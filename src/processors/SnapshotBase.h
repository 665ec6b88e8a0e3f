#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <unordered_map>

class VmProcessorBase;

/**
    A stored state of one processor that the operator captures, names and recalls later; plug-in and
    chain snapshots implement it. Cues and editors refer to snapshots weakly. Message thread only.
*/
class SnapshotBase  : public juce::ChangeBroadcaster
{
public:
    /** Parameter index to excluded (true); an index that is absent or false is recalled. */
    using ExcludedParameters = std::unordered_map<int, bool>;

    SnapshotBase();
    ~SnapshotBase() override;

    /** Refreshes and returns whether the snapshot was taken from the processor's type. */
    virtual bool matchesProcessor (VmProcessorBase& processor) = 0;

    /** Captures the processor's present state; false when it waits for the user's answer instead. */
    virtual bool update (VmProcessorBase& processor, bool ask, bool notify) = 0;

    /** Restores the stored state into the processor. */
    virtual void recall (VmProcessorBase& processor, bool loadChunks,
                         const ExcludedParameters* excluded = nullptr) = 0;

    virtual juce::ValueTree writeToValueTree() const = 0;

    /** The stored id is taken only with readUid; otherwise the snapshot keeps its own. */
    virtual void readFromValueTree (const juce::ValueTree& tree, bool readUid) = 0;

    /** One step of a gradual recall: each parameter the steps cover moves by its step towards its stored
        value without passing it. Fading cues call it every 5 ms. */
    virtual void applyParameterValues (VmProcessorBase& processor, const juce::Array<float>& steps,
                                       const ExcludedParameters* excluded = nullptr) = 0;

    /** The per-tick steps of a fade over fadeTime milliseconds (5 ms ticks) from the processor's
        present parameter values to the stored ones, one per controllable parameter: 0 where they are
        equal; without a fade the stored value itself. A fade shorter than one tick takes one step. */
    juce::Array<float> getMorphSteps (VmProcessorBase& processor, juce::int64 fadeTime) const;

    virtual int getNumParameterValues() const = 0;

    /** 0 for an index without a stored value. */
    virtual float getParameterValue (int index) const = 0;

    juce::String name;

    /** Milliseconds since 1970 of the last capture. */
    juce::int64 updateTime = 0;

    juce::uint32 uId;

    /** The uid of the processor whose state the snapshot holds. */
    juce::uint32 snapshotIdTag = 0;

    /** Whether the stored type is the owning processor's; the panel marks a mismatching snapshot. */
    bool typeMatches = true;

protected:
    /** The name, uid and capture time, the first properties of every kind of snapshot's tree. */
    void writeCommonProperties (juce::ValueTree& tree) const;

    /** The name, capture time and processor tag; the uid only with readUid. */
    void readCommonProperties (const juce::ValueTree& tree, bool readUid);

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (SnapshotBase)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SnapshotBase)
};
