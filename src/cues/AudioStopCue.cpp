/*
 * Looks its target up by id each time it is needed and keeps no pointer, so a target deleted
 * between two firings is simply not found. What it stops depends on the target's class: an audio
 * cue has its player halted, while a group is walked recursively before it is stopped itself.
 */
#include "cues/AudioStopCue.h"
#include "cues/AudioCue.h"
#include "cues/CueGroup.h"
#include "engine/AudioCuePlayer.h"
#include "app/CueIDs.h"

AudioStopCue::AudioStopCue()
    : CueAction (audioStopCueTypeId)
{
    AudioStopCue::updateDefaultName();
}

void AudioStopCue::setTargetCue (juce::uint32 targetUid)
{
    targetCue = targetUid;
    updateDefaultName();
    // updateDefaultName has already sent the change message through setDefaultName, so only the
    // edit of the project is left to announce.
    announceEdit();
}

Cue* AudioStopCue::findTarget() const
{
    auto* list = getTopGroup();
    return list != nullptr ? list->findCueById (targetCue) : nullptr;
}

void AudioStopCue::updateDefaultName()
{
    if (auto* target = findTarget())
        setDefaultName ("Stop " + target->getDisplayName());
    else
        setDefaultName ("Stop Audio Cue");
}

Cue* AudioStopCue::clone() const
{
    return cloneAs<AudioStopCue> (*this);
}

void AudioStopCue::writeToValueTree (juce::ValueTree& tree) const
{
    CueAction::writeToValueTree (tree);
    tree.setProperty (CueIDs::targetCue, (juce::int64) targetCue, nullptr);
}

void AudioStopCue::readFromValueTree (const juce::ValueTree& tree, bool assignNewUid)
{
    CueAction::readFromValueTree (tree, assignNewUid);
    targetCue = (juce::uint32) (juce::int64) tree.getProperty (CueIDs::targetCue, 0);
    updateDefaultName();
}

bool AudioStopCue::perform (CueListManager&, DataModule&)
{
    ++repaintCounter;
    auto* target = findTarget();

    // A target that was not found is null and fails both casts: the cue then finishes at once and
    // stops nothing.
    if (auto* audioCue = dynamic_cast<AudioCue*> (target))
    {
        if (auto* player = audioCue->getPlayer())
            player->halt();
    }
    else if (auto* group = dynamic_cast<CueGroup*> (target))
    {
        stopAudioCuesInGroup (group);
        group->stop();
    }

    return true;
}

void AudioStopCue::stopAudioCuesInGroup (CueGroup* group)
{
    if (group == nullptr)
        return;

    for (int i = 0; i < group->getNumChildren(); ++i)
    {
        auto* child = group->getChild (i);

        if (auto* audioCue = dynamic_cast<AudioCue*> (child))
            audioCue->stop();
        else if (auto* nested = dynamic_cast<CueGroup*> (child))
            stopAudioCuesInGroup (nested);
    }
}
