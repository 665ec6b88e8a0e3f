/*
 * Keeps one master gain and sixteen output gains, which start at 1 and are stored as given,
 * without clamping. Edits and tree reads alike store their values first and then send a change
 * message, so a listener finds the new levels when it looks.
 */
#include "cues/AudioCueLevelMatrix.h"
#include "app/CueIDs.h"
#include "app/StoredNumber.h"

namespace
{
    juce::Identifier channelLevelId (int channel)
    {
        return "ChMaster" + juce::String (channel);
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

    // The assertion is absent from release builds, and Array::set appends when the index is past
    // the end: without this test, setting channel 20 would add a seventeenth entry.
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
    // A level that is no number leaves the level as it is.
    masterLevel = StoredNumber::read (tree.getProperty (CueIDs::masterLevel, masterLevel), masterLevel);

    for (int i = 0; i < channelLevels.size(); ++i)
        channelLevels.set (i, (float) StoredNumber::read (tree.getProperty (channelLevelId (i), (double) channelLevels[i]),
                                                          channelLevels[i]));

    sendChangeMessage();
}
