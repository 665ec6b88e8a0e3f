#pragma once

#include "cues/PluginCueAction.h"
#include "engine/PatchContainer.h"

/**
    Replaces a processor's audio connections with a stored patch and sets its audio mute. Connections
    to or from isolated processors stay, as every automated recall leaves them; an isolated or missing
    processor is left alone.
*/
class AudioRouteCue  : public PluginCueAction,
                       private juce::ChangeListener
{
public:
    static constexpr int audioRouteCueTypeId = 19;

    AudioRouteCue();
    ~AudioRouteCue() override;

    /** The connections the cue recalls; an edit of it is a change of the cue. */
    PatchContainer& getAudioPatch() noexcept                 { return audioPatch; }

    bool getAudioMute() const noexcept                       { return audioMute; }
    void setAudioMute (bool shouldMute);

    Cue* clone() const override;

    /** The processor's values, "audioMute", then a child "audioPatch". */
    void writeToValueTree (juce::ValueTree&) const override;
    void readFromValueTree (const juce::ValueTree&, bool assignNewUid = false) override;

    bool perform (CueListManager&, DataModule&) override;

    /** "Change routing on " and the processor's name while it is known, else "Re-Route Audio". */
    void updateDefaultName() override;

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    bool audioMute = false;
    PatchContainer audioPatch;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioRouteCue)
};
