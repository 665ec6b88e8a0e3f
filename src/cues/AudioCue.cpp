#include "cues/AudioCue.h"
#include "engine/AudioCuePlayer.h"

AudioCue::AudioCue()
    : Cue (audioCueTypeId)
{
}

AudioCue::~AudioCue()
{
    if (auto* p = player.get())
        p->stop (true);
}

AudioCuePlayer* AudioCue::getPlayer() const noexcept
{
    return player.get();
}

void AudioCue::setPlayer (AudioCuePlayer* newPlayer)
{
    const juce::MessageManagerLock mmLock;

    if (newPlayer == player.get())
        return;

    player = newPlayer;

    if (newPlayer != nullptr)
    {
        newPlayer->setCue (this);
        newPlayer->loadCue();
    }
}
