#pragma once

#include "cues/CueAction.h"

#include <memory>

class VmProcessorBase;

/**
    A cue action on one processor, stored by its id. The processor is looked up each time the cue is
    fired and held weakly: a processor removed meanwhile simply leaves the cue without a target, and the
    cue type decides what that means.
*/
class PluginCueAction  : public CueAction
{
public:
    explicit PluginCueAction (int typeId);

    juce::uint32 getPluginId() const noexcept                { return pluginId; }
    void setPluginId (juce::uint32 newId);

    /** The processor found when the cue was last fired, while it exists. */
    std::shared_ptr<VmProcessorBase> getTarget() const       { return target.lock(); }

    Cue* clone() const override;

    /** The common values, then "PluginId". */
    void writeToValueTree (juce::ValueTree&) const override;
    void readFromValueTree (const juce::ValueTree&, bool assignNewUid = false) override;

    /** Looks the processor up, then starts as any action. */
    void start (DataModule&) override;

protected:
    /** The target when the action may change it: it exists and is not isolated. */
    std::shared_ptr<VmProcessorBase> getChangeableTarget() const;

    /** Removes the target's audio or MIDI connections, in and out, except those whose other end is
        isolated: a routing cue then applies its patch over what is left. */
    void removeTargetConnections (DataModule&, bool midi) const;

private:
    juce::uint32 pluginId = 0;
    std::weak_ptr<VmProcessorBase> target;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginCueAction)
};
