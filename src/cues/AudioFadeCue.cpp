/*
 * Runs a fade in 5 ms steps. start looks the target up once; the first perform hands this cue's
 * matrix to the target's player, and each step of a timed fade passes on the position as a
 * fraction of the fade time. The player is asked for anew at each step, because the target's
 * binding can change during the run.
 */
#include "cues/AudioFadeCue.h"
#include "cues/AudioCue.h"
#include "cues/CueGroup.h"
#include "engine/AudioCuePlayer.h"
#include "app/CueIDs.h"

namespace
{
    constexpr juce::int64 tickMs = 5;
}

AudioFadeCue::AudioFadeCue()
    : CueAction (audioFadeCueTypeId)
{
}

void AudioFadeCue::setTargetCue (juce::uint32 targetUid)
{
    targetCue = targetUid;
    settingChanged();
}

void AudioFadeCue::setFadeAndStop (bool shouldStop)
{
    fadeAndStop = shouldStop;

    // Shown nowhere but by the toggle that sets it: the edit is announced, no view is refreshed.
    announceEdit();
}

void AudioFadeCue::updateDefaultName()
{
    setDefaultName ("Fade Audio Cue");
}

Cue* AudioFadeCue::clone() const
{
    return cloneAs<AudioFadeCue> (*this);
}

void AudioFadeCue::writeToValueTree (juce::ValueTree& tree) const
{
    CueAction::writeToValueTree (tree);
    // A var has no unsigned 32-bit type, so the id travels as 64 bits: as an int, 3000000000 would
    // turn negative.
    tree.setProperty (CueIDs::targetCue, (juce::int64) targetCue, nullptr);
    tree.setProperty (CueIDs::fadeAndStop, fadeAndStop, nullptr);
    levels->writeToValueTree (tree);
}

void AudioFadeCue::readFromValueTree (const juce::ValueTree& tree, bool assignNewUid)
{
    CueAction::readFromValueTree (tree, assignNewUid);
    targetCue = (juce::uint32) (juce::int64) tree.getProperty (CueIDs::targetCue, 0);
    fadeAndStop = tree.getProperty (CueIDs::fadeAndStop, false);
    levels->readFromValueTree (tree);
    updateDefaultName();
}

void AudioFadeCue::start (DataModule& dataModule)
{
    CueAction::start (dataModule);

    targetRef = nullptr;
    target = nullptr;

    if (auto* list = getTopGroup())
    {
        if (auto* found = dynamic_cast<AudioCue*> (list->findCueById (targetCue)))
        {
            targetRef = found;
            target = found;
        }
    }
}

void AudioFadeCue::stopTarget()
{
    if (targetRef != nullptr)
        if (auto* player = target->getPlayer())
            player->halt();
}

bool AudioFadeCue::perform (CueListManager&, DataModule&)
{
    ++repaintCounter;

    const auto fadeTime = getFadeTime();
    // The raw pointer keeps its old value when the target is deleted, so it tells a lost target
    // from one never found. Only targetRef says whether it may be followed.
    const bool hadTarget = target != nullptr;
    auto* player = targetRef != nullptr ? target->getPlayer() : nullptr;

    if (actionElapsed == 0 && player != nullptr)
        player->beginFade (levels);

    // No fade time: the levels hold at once.
    if (fadeTime <= 0)
    {
        if (player != nullptr)
            player->setFadeProgress (1.0f);

        if (fadeAndStop)
            stopTarget();

        return true;
    }

    // With a fade time of 20, four steps pass on 0.25, 0.5, 0.75 and 1.0. The fifth finds 20 no
    // longer below 20 and goes on to the stop.
    if (actionElapsed < fadeTime)
    {
        actionElapsed += tickMs;

        // A target deleted during the fade ends it; a target never found leaves the fade to run idle.
        if (hadTarget && targetRef == nullptr)
            return true;

        if (player != nullptr)
            player->setFadeProgress ((float) actionElapsed.load() / (float) fadeTime);

        return false;
    }

    if (fadeAndStop)
        stopTarget();

    return true;
}
