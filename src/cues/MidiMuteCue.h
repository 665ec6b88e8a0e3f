#pragma once

#include "cues/CueAction.h"

#include <map>

/**
    Sets the MIDI mute of a list of processors, named by their uids. Processors that are gone or
    isolated are skipped; controllers get no feedback.
*/
class MidiMuteCue  : public CueAction
{
public:
    static constexpr int midiMuteCueTypeId = 25;

    /** Processor uid to MIDI mute, applied in uid order. */
    using MuteStates = std::map<juce::uint32, bool>;

    MidiMuteCue();

    const MuteStates& getMuteStates() const noexcept         { return muteStates; }
    void setMuteStates (const MuteStates& newStates);

    Cue* clone() const override;

    /** The common values, then a "MuteStates" child with one property per processor, named by its uid
        in decimal. Such names are no valid XML names, but the project stores trees in binary form. */
    void writeToValueTree (juce::ValueTree&) const override;

    /** Empties the map, then reads every property of "MuteStates" named by a decimal number. */
    void readFromValueTree (const juce::ValueTree&, bool assignNewUid = false) override;

    bool perform (CueListManager&, DataModule&) override;
    void updateDefaultName() override;

private:
    MuteStates muteStates;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiMuteCue)
};
