#pragma once

#include "cues/AudioCueLevelMatrix.h"
#include "cues/Cue.h"

#include <memory>

class AudioCuePlayer;

/**
    A cue that plays a section of an audio file through a player borrowed from the audio-cue engine.
    It holds what the player reads: the file, the in and out points (an out point of 0 means the end of
    the file), the loop switch and the levels. The levels are shared with the player, so deleting the
    cue never frees a matrix that a player still mixes with. Message thread only.
*/
class AudioCue  : public Cue
{
public:
    static constexpr int audioCueTypeId = 31;

    AudioCue();

    /** Stops and releases the cue's player. */
    ~AudioCue() override;

    const juce::String& getAudioFileName() const noexcept               { return audioFileName; }
    void setAudioFileName (const juce::String& path)                    { audioFileName = path; }

    double getInPoint() const noexcept                                  { return inPoint; }
    void setInPoint (double seconds) noexcept                           { inPoint = seconds; }

    double getOutPoint() const noexcept                                 { return outPoint; }
    void setOutPoint (double seconds) noexcept                          { outPoint = seconds; }

    bool isLooping() const noexcept                                     { return looping; }
    void setLooping (bool shouldLoop) noexcept                          { looping = shouldLoop; }

    const std::shared_ptr<AudioCueLevelMatrix>& getLevels() const noexcept { return levels; }

    /** Set by the player when it stops or finishes the cue, cleared when it starts it. */
    bool isPlaybackDone() const noexcept                                { return playbackDone; }
    void setPlaybackDone (bool isDone) noexcept                         { playbackDone = isDone; }

    AudioCuePlayer* getPlayer() const noexcept;

    /** Binds the cue to a player, which then loads the cue's file; null unbinds it. Any thread: it
        takes the message-thread lock. */
    void setPlayer (AudioCuePlayer*);

private:
    juce::String audioFileName;
    double inPoint = 0.0, outPoint = 0.0;
    bool looping = false;
    bool playbackDone = false;
    std::shared_ptr<AudioCueLevelMatrix> levels { std::make_shared<AudioCueLevelMatrix>() };
    juce::WeakReference<AudioCuePlayer> player;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioCue)
};
