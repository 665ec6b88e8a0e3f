#pragma once

#include "processors/PluginSnapshot.h"

/**
    The states of all plug-ins of one chain, one plug-in snapshot per plug-in tagged with its uid. The
    chain's own settings (name, order, gains, delay) are not part of it: the chain settings container
    keeps those. Message thread only, as plug-in snapshots.
*/
class ChainSnapshot  : public SnapshotBase
{
public:
    ChainSnapshot();
    ~ChainSnapshot() override;

    /** Chain snapshots fit any chain: nothing changes. */
    bool matchesProcessor (VmProcessorBase&) override       { return typeMatches; }

    /** Replaces the held states by one snapshot of each plug-in of the chain, in chain order, without
        asking; ask and notify are not used. A processor that is not a chain leaves the snapshot empty.
    */
    bool update (VmProcessorBase& processor, bool ask, bool notify) override;

    /** Recalls every plug-in of the chain that a held state is tagged with, by uid: plug-ins without a
        state and the order of the plug-ins are left alone. The exclusion map is not used.
    */
    void recall (VmProcessorBase& processor, bool loadChunks, const ExcludedParameters* excluded = nullptr) override;

    /** A "ChainSnapshot" element whose one "PluginSnapshot" child holds the plug-in states. */
    juce::ValueTree writeToValueTree() const override;

    /** Appends the stored plug-in states to the held ones; a tree of another type is ignored. */
    void readFromValueTree (const juce::ValueTree& tree, bool readUid) override;

    /** A chain snapshot is recalled at once, never in steps. */
    void applyParameterValues (VmProcessorBase&, const juce::Array<float>&, const ExcludedParameters*) override {}
    int getNumParameterValues() const override              { return 0; }
    float getParameterValue (int) const override            { return 0.0f; }

    const juce::OwnedArray<PluginSnapshot>& getPluginSnapshots() const noexcept  { return pluginSnapshots; }

private:
    juce::OwnedArray<PluginSnapshot> pluginSnapshots;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChainSnapshot)
};
