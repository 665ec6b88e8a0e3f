#include "cues/Cue.h"
#include "cues/CueList.h"
#include "app/CueIDs.h"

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
    announceEdit();
}

void Cue::setCueName (const juce::String& newName)
{
    cueName = newName;
    sendChangeMessage();
    announceEdit();
}

void Cue::announceEdit()
{
    // A cue's own change message also marks runs and the next cue, which are no edits of the project.
    auto* root = this;

    while (root->getParent() != nullptr)
        root = root->getParent();

    if (auto* list = dynamic_cast<CueList*> (root))
        list->announceContentsEdited();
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

void Cue::writeToValueTree (juce::ValueTree& tree) const
{
    for (int i = 0; i < readTree.getNumProperties(); ++i)
    {
        const auto name = readTree.getPropertyName (i);
        tree.setProperty (name, readTree[name], nullptr);
    }

    for (const auto& child : readTree)
        tree.appendChild (child.createCopy(), nullptr);

    tree.setProperty (CueIDs::cueName, cueName, nullptr);
    tree.setProperty (CueIDs::cueNumber, cueNumber, nullptr);
    tree.setProperty (CueIDs::cueTypeId, typeId, nullptr);
    tree.setProperty (CueIDs::cueUid, (juce::int64) uid, nullptr);
}

void Cue::readFromValueTree (const juce::ValueTree& tree)
{
    readTree = tree.createCopy();
    cueName = tree.getProperty (CueIDs::cueName, cueName).toString();
    cueNumber = tree.getProperty (CueIDs::cueNumber, cueNumber).toString();
    uid = (juce::uint32) (juce::int64) tree.getProperty (CueIDs::cueUid, 0);
    sendChangeMessage();
}
