#pragma once

#include "engine/AudioCuePlayer.h"
#include "engine/EngineProcessor.h"

#include <array>

/**
    The engine processor that audio cues play through: a pool of players mixed into 16 outputs, which
    the user routes like any node.

    The pool starts with 16 players and grows on demand up to 64; it never shrinks. Its storage is
    fixed, and a new player is published before the count that the audio thread reads, so the audio
    thread never sees storage move.

    The audio thread cannot post messages, so players only raise flags there; a 5 ms message-thread
    tick (the cue engine's rate) lets them act on the end of a section and on completed fades. Those
    flags only come up while a player is active, so the tick runs only then: a player's change
    message starts it, and the tick stops itself once no player is active.
*/
class AudioCueEngine  : public EngineProcessor,
                        private juce::ChangeListener,
                        private juce::Timer
{
public:
    static constexpr int initialNumPlayers = 16;
    static constexpr int maxNumPlayers = 64;
    static constexpr int numOutputs = AudioCuePlayer::numOutputs;

    explicit AudioCueEngine (DataModule&);
    ~AudioCueEngine() override;

    /** The first unloaded player that no cue holds, else the first unloaded one, else the first idle
        one, else a new one; null when all 64 are busy. A player handed on is released from the cue it
        had, so no two cues ever hold one player. Message thread. */
    AudioCuePlayer* getFreePlayer();

    int getNumPlayers() const noexcept                      { return numPlayers.load(); }
    AudioCuePlayer* getPlayer (int index) const noexcept;

    juce::AudioThumbnailCache& getThumbnailCache() noexcept { return thumbnailCache; }

    /** True while the message-thread tick runs (while a player is active); for tests. */
    bool isTicking() const noexcept                         { return isTimerRunning(); }

    //==============================================================================
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;

    /** Audio thread: mixes the active players; no locks, allocation, logging or waiting of its own. */
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;

    bool hasRoutableAudioInput() override                   { return false; }
    bool hasRoutableAudioOutput() override                  { return true; }
    juce::String getControllableType() override             { return "AudioCueEngine"; }
    juce::String getParameterText (int, float) override     { return {}; }
    juce::String getParameterShortName (int) override       { return {}; }

private:
    static BusesProperties getEngineBuses();
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void timerCallback() override;
    bool isAnyPlayerActive() const noexcept;
    AudioCuePlayer* addPlayer();

    juce::TimeSliceThread streamingThread { "AudioFileStreamingThread" };
    std::array<std::unique_ptr<AudioCuePlayer>, maxNumPlayers> players;
    std::atomic<int> numPlayers { 0 };
    juce::AudioThumbnailCache thumbnailCache { 50 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioCueEngine)
};
