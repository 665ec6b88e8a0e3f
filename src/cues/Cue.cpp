#include "cues/Cue.h"

namespace
{
    // Wall-clock based, unlike the ids of processors: cue ids are drawn once and never checked.
    juce::uint32 drawCueUid()
    {
        return (juce::uint32) (juce::Time::currentTimeMillis() + juce::Random::getSystemRandom().nextInt (100000) + 100000);
    }
}

Cue::Cue (int type)
    : uid (drawCueUid()), typeId (type)
{
}

Cue::~Cue()
{
    masterReference.clear();
}

void Cue::setCueNumber (const juce::String& newNumber)
{
    cueNumber = newNumber;
    sendChangeMessage();
}

void Cue::setCueName (const juce::String& newName)
{
    cueName = newName;
    sendChangeMessage();
}

void Cue::start (DataModule&)
{
    resetToStarted();
    running = true;
}

void Cue::resetToStarted()
{
    running = true;
    done = false;
    repaintCounter = 1;
}

void Cue::setNextMark (bool shouldBeNext)
{
    isNext = shouldBeNext;
    repaintCounter = 1;
    sendChangeMessage();
}

void Cue::setCurrentMark (bool shouldBeCurrent)
{
    isCurrent = shouldBeCurrent;
    sendChangeMessage();
}
