#pragma once

#include "cues/PluginCueAction.h"
#include "engine/PatchContainer.h"
#include "processors/MidiProperties.h"

/**
    Gives one processor a stored set of MIDI settings and MIDI connections. Five switches choose what
    is recalled: the patch (with the input channels and MIDI thru), the mute, the modifiers, the filter
    and the key zone. Connections to and from isolated processors are left as they are; a missing or
    isolated target makes the cue end without changes.
*/
class MidiRouteCue  : public PluginCueAction
{
public:
    static constexpr int midiRouteCueTypeId = 24;

    MidiRouteCue();

    /** The settings and connections the cue recalls; editors change them in place. */
    VmProcessorBase::MidiProperties& getMidiProps() noexcept { return midiProps; }
    PatchContainer& getMidiPatch() noexcept                  { return midiPatch; }

    bool getRecallPatch() const noexcept                     { return recallPatch; }
    bool getRecallMute() const noexcept                      { return recallMute; }
    bool getRecallModifiers() const noexcept                 { return recallModifiers; }
    bool getRecallFilters() const noexcept                   { return recallFilters; }
    bool getRecallZones() const noexcept                     { return recallZones; }

    void setRecallPatch (bool shouldRecall);
    void setRecallMute (bool shouldRecall);
    void setRecallModifiers (bool shouldRecall);
    void setRecallFilters (bool shouldRecall);
    void setRecallZones (bool shouldRecall);

    Cue* clone() const override;

    /** The processor's values, "MidiProps" and "MidiPatch" children, then the five switches. */
    void writeToValueTree (juce::ValueTree&) const override;
    void readFromValueTree (const juce::ValueTree&, bool assignNewUid = false) override;

    bool perform (CueListManager&, DataModule&) override;
    void updateDefaultName() override;

private:
    void setSwitch (bool& value, bool shouldRecall);

    /** Replaces the processor's MIDI connections by the stored patch, keeping those that lead to or
        come from isolated processors. */
    void recallConnections (DataModule&);

    VmProcessorBase::MidiProperties midiProps;
    PatchContainer midiPatch;
    bool recallPatch = true, recallMute = true, recallModifiers = true, recallFilters = true, recallZones = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiRouteCue)
};
