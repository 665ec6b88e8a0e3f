#pragma once

#include "cues/PluginCueAction.h"

/**
    Sets a processor's processing, bypass, audio-mute and MIDI-mute states at once. An isolated or
    missing processor is left alone.
*/
class PluginStateCue  : public PluginCueAction
{
public:
    static constexpr int pluginStateCueTypeId = 21;

    PluginStateCue();

    struct States
    {
        bool enableProcessing = true, bypass = false, audioMute = false, midiMute = false;
    };

    const States& getStates() const noexcept                 { return states; }
    void setStates (const States&);

    Cue* clone() const override;

    /** The processor's values, then "enableProcessing", "bypass", "audioMute" and "midiMute"; a state
        missing on reading is on, except processing, which is enabled. */
    void writeToValueTree (juce::ValueTree&) const override;
    void readFromValueTree (const juce::ValueTree&, bool assignNewUid = false) override;

    bool perform (CueListManager&, DataModule&) override;
    void updateDefaultName() override;

private:
    States states;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginStateCue)
};
