#include "cues/AudioCueLevelMatrix.h"

AudioCueLevelMatrix::AudioCueLevelMatrix()
{
    channelLevels.insertMultiple (0, 1.0f, defaultNumChannels);
}

void AudioCueLevelMatrix::setMasterLevel (double newLevel)
{
    masterLevel = newLevel;
    sendChangeMessage();
}

void AudioCueLevelMatrix::setChannelLevel (int channel, float newLevel)
{
    // The number of entries is fixed when the matrix is made.
    jassert (juce::isPositiveAndBelow (channel, channelLevels.size()));

    if (juce::isPositiveAndBelow (channel, channelLevels.size()))
    {
        channelLevels.set (channel, newLevel);
        sendChangeMessage();
    }
}
