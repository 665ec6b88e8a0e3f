#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

/**
    The levels of an audio cue or of the target of an audio fade: a master gain and one gain per engine
    output. Edited on the message thread; every edit sends a change message, so that players holding
    the matrix can refresh the copies that their audio thread reads.
*/
class AudioCueLevelMatrix  : public juce::ChangeBroadcaster
{
public:
    static constexpr int defaultNumChannels = 16;

    AudioCueLevelMatrix();

    double getMasterLevel() const noexcept                   { return masterLevel; }
    void setMasterLevel (double newLevel);

    int getNumChannels() const noexcept                      { return channelLevels.size(); }

    /** 0 for a channel the matrix has no entry for. */
    float getChannelLevel (int channel) const noexcept       { return channelLevels[channel]; }
    void setChannelLevel (int channel, float newLevel);

    /** The gain that the matrix gives an output: master times the channel's level. */
    float getGain (int channel) const noexcept               { return (float) (masterLevel * getChannelLevel (channel)); }

    /** "MasterLevel" and "ChMaster0", "ChMaster1"... on a node its owner chooses. */
    void writeToValueTree (juce::ValueTree&) const;

    /** Takes each of those that is present; the number of channels stays as it is. */
    void readFromValueTree (const juce::ValueTree&);

private:
    double masterLevel = 1.0;
    juce::Array<float> channelLevels;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioCueLevelMatrix)
};
