#pragma once

#include "cues/AudioCueLevelMatrix.h"
#include "cues/CueAction.h"

#include <memory>

class AudioCuePlayer;

/**
    A cue that plays a section of an audio file through a player borrowed from the audio-cue engine.
    It holds what the player reads: the file, the in and out points (an out point of 0 means the end of
    the file), the loop switch and the levels. The levels are shared with the player, so deleting the
    cue never frees a matrix that a player still mixes with.

    Fired, the cue borrows a free player when it has none and starts it (a file that its player could
    not open or stopped reading is opened again at each firing, so a file that comes back plays; one
    whose decoder overran its deadline is not); it runs while the file plays
    and ends when the player stops (at the out point, or stopped by a stop or fade cue, by another
    cue's StopOthers or by the cue's own stop). Message thread only, except setPlayer.
*/
class AudioCue  : public CueAction,
                  private juce::ChangeListener
{
public:
    static constexpr int audioCueTypeId = 31;

    AudioCue();

    /** Stops and releases the cue's player. */
    ~AudioCue() override;

    const juce::String& getAudioFileName() const noexcept               { return audioFileName; }
    void setAudioFileName (const juce::String& path)                    { audioFileName = path; }

    /** Chooses the file: names the cue after it and learns its length and channels through a player,
        which is released again. */
    void setAudioFile (DataModule&, const juce::String& path);

    double getInPoint() const noexcept                                  { return inPoint; }
    void setInPoint (double seconds) noexcept                           { inPoint = seconds; }

    double getOutPoint() const noexcept                                 { return outPoint; }
    void setOutPoint (double seconds) noexcept                          { outPoint = seconds; }

    /** The out point that plays: with a player that reads the file, an out point of 0 or past the end
        becomes the file's end (and is kept so). */
    double getEffectiveOutPoint();

    bool isLooping() const noexcept                                     { return looping; }
    void setLooping (bool shouldLoop) noexcept                          { looping = shouldLoop; }

    /** Firing the cue stops every other player of the engine. */
    bool stopsOthers() const noexcept                                   { return stopOthers; }
    void setStopOthers (bool shouldStop) noexcept                       { stopOthers = shouldStop; }

    /** The file's channels as the player last read them; 1 when it could not be read. */
    int getNumFileChannels() const noexcept                             { return numFileChannels; }

    /** Why the cue's file does not play as it should, in words for the user, as the player that opened
        or played it last found; empty when it plays, or was not tried. */
    const juce::String& getFileProblem() const noexcept                 { return fileProblem; }

    /** Set by the player: a new problem goes to the debug log, once, naming the cue and its file, and
        the cue's views show it (a change message); an empty text clears it. Message thread. */
    void setFileProblem (const juce::String& problem);

    const std::shared_ptr<AudioCueLevelMatrix>& getLevels() const noexcept { return levels; }

    /** Set by the player when it stops or finishes the cue, cleared when it starts it. A stopped
        player also ends the cue's run, so the engine does not start the file again. */
    bool isPlaybackDone() const noexcept                                { return playbackDone; }
    void setPlaybackDone (bool isDone) noexcept;

    AudioCuePlayer* getPlayer() const noexcept;

    /** Binds the cue to a player, which then loads the cue's file; null unbinds it. Any thread: it
        takes the message-thread lock. */
    void setPlayer (AudioCuePlayer*);

    //==============================================================================
    bool hasDuration() const override                                   { return true; }
    bool canEditDuration() override                                     { return false; }

    /** Milliseconds from the in point to the out point, negative for a section out of order; with a
        player that reads the file, an out point of 0 or past the end becomes the file's end first. */
    juce::int64 getDuration() override;

    /** Where the player is in the section. */
    float getProgress() override;

    Cue* clone() const override;
    void writeToValueTree (juce::ValueTree&) const override;
    void readFromValueTree (const juce::ValueTree&, bool assignNewUid = false) override;
    void start (DataModule&) override;

    /** Halts the player (which stays bound), then ends the run. */
    void stop() override;

    bool perform (CueListManager&, DataModule&) override;
    void updateDefaultName() override;

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    /** Keeps the out point at or below the length (seconds, 0 when negative). */
    void limitPointsTo (double length) noexcept;

    juce::String audioFileName, fileProblem;
    juce::int64 duration = 0;
    double inPoint = 0.0, outPoint = 0.0;
    int numFileChannels = 1;
    bool stopOthers = false;
    bool looping = false;
    std::atomic<bool> playbackDone { false };
    std::shared_ptr<AudioCueLevelMatrix> levels { std::make_shared<AudioCueLevelMatrix>() };
    juce::WeakReference<AudioCuePlayer> player;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioCue)
};
