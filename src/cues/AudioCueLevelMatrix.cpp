#include "cues/AudioCueLevelMatrix.h"
#include "app/CueIDs.h"

#include <cmath>
#include <limits>

namespace
{
    juce::Identifier channelLevelId (int channel)
    {
        return "ChMaster" + juce::String (channel);
    }

    /** A file may hold any number, "nan" and "inf" included, and a double beyond every float: such a
        level would reach the audio as a gain that is no number, and leaves the level as it is. */
    double readLevel (const juce::ValueTree& tree, const juce::Identifier& name, double current)
    {
        const auto stored = (double) tree.getProperty (name, current);
        return std::abs (stored) <= (double) std::numeric_limits<float>::max() ? stored : current;
    }
}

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

void AudioCueLevelMatrix::writeToValueTree (juce::ValueTree& tree) const
{
    tree.setProperty (CueIDs::masterLevel, masterLevel, nullptr);

    for (int i = 0; i < channelLevels.size(); ++i)
        tree.setProperty (channelLevelId (i), (double) channelLevels[i], nullptr);
}

void AudioCueLevelMatrix::readFromValueTree (const juce::ValueTree& tree)
{
    masterLevel = readLevel (tree, CueIDs::masterLevel, masterLevel);

    for (int i = 0; i < channelLevels.size(); ++i)
        channelLevels.set (i, (float) readLevel (tree, channelLevelId (i), (double) channelLevels[i]));

    sendChangeMessage();
}
