#pragma once

#include "engine/AudioCueStream.h"
#include "engine/ProcessorWithoutExtras.h"
#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>

#include <array>
#include <memory>

class AudioCue;
class AudioCueLevelMatrix;
class Cue;

/**
    Plays one section of an audio cue's file into the audio-cue engine's 16 outputs, each output with
    its own gain. The engine owns a pool of players and lends them to cues.

    Everything runs on the message thread except processBlock, which the engine calls on the graph worker
    thread that processes it, and the file's reading and decoding, which the engine's streaming thread
    has done ahead of playback (each file's decoder on a helper of its own), so the audio thread never
    waits on a file. Files are opened through BoundedAudioFileReader: what a cue cannot play is refused
    there, and the cue is told why, as it is told of a read given up while it plays (the cue then ends)
    and of damaged samples held within the bound of CueSampleLimit, which holds all the cue adds. The two sides share only atomics: the flags, the points, the fade progress
    and the player's own copies of the gains. The level matrices themselves are held in shared pointers
    that only the message thread touches, so a deleted cue never leaves the audio thread reading a freed
    matrix, and the last reference is always dropped on the message thread.
*/
class AudioCuePlayer  : public ProcessorWithoutExtras<juce::AudioProcessor>,
                        public juce::ChangeListener,
                        public juce::ChangeBroadcaster
{
public:
    static constexpr int numOutputs = 16;

    explicit AudioCuePlayer (juce::TimeSliceThread& streamingThread);
    ~AudioCuePlayer() override;

    //==============================================================================
    /** Attaches the file of the player's cue, halting what was playing. */
    void loadCue();

    /** Resumes a paused player, or plays the cue's section from its in point. */
    void start();

    /** Stops playback and detaches the file; with releaseCue the cue loses its player too. */
    void stop (bool releaseCue);

    /** Stops the transport at once but keeps cue and file: the halt of stop cues, fades and stop-all. */
    void halt();

    /** Halts the preview: the player stays active and keeps its position for the next start. */
    void pause();

    /** Moves a player that is not playing back to the section's in point, where its progress is 0 and
        where the next start reads from what the streaming thread has read ahead. */
    void rewind();

    /** Paused, finished, or the transport playing. */
    bool isActive() const noexcept;

    bool isLoaded() const noexcept                          { return loaded; }

    /** True when the cue's file should be opened again before the player starts: none is attached (it
        could not be opened), or its reads were given up (a drive pulled and plugged back, a file
        replaced). Not when a decoder overran its deadline: it may still be stuck in its read, and each
        new reader would leave another helper behind it. */
    bool needsFile() const noexcept;
    bool isPaused() const noexcept                          { return paused.load(); }
    bool isFinished() const noexcept                        { return finished.load(); }
    bool isPlaying() const noexcept                         { return transport.isPlaying(); }

    Cue* getCue() const noexcept;

    /** Set by the cue that binds the player; a player still playing another cue is halted first. */
    void setCue (Cue* newCue);

    double getInPoint() const noexcept                      { return inPoint.load(); }
    double getOutPoint() const noexcept                     { return outPoint.load(); }
    bool isLooping() const noexcept                         { return looping.load(); }
    double getPositionSeconds() const                       { return transport.getCurrentPosition(); }
    double getLengthSeconds() const                         { return transport.getLengthInSeconds(); }
    int getFileChannels() const noexcept                    { return fileChannels.load(); }

    /** Live edits from the cue's page while the file plays: each takes effect in the next block,
        without a reload. The seek does nothing before a file is attached. */
    void setLooping (bool shouldLoop);
    void setInPoint (double seconds);
    void setOutPoint (double seconds);
    void setPositionSeconds (double seconds);

    /** True when the file's audio from the play position on is read ahead for the next numSamples. */
    bool isBuffered (int numSamples) const noexcept         { return readerSource.isBuffered (numSamples); }

    /** The formats the player reads; more can be registered before a cue loads. */
    juce::AudioFormatManager& getFormatManager() noexcept   { return formatManager; }

    //==============================================================================
    /** Starts a fade from the gains sounding now towards the target's gains. */
    void beginFade (std::shared_ptr<AudioCueLevelMatrix> target);

    /** 0 to 1; at 1 or more the target becomes the player's levels. */
    void setFadeProgress (float progress) noexcept          { fadeProgress = progress; }
    float getFadeProgress() const noexcept                  { return fadeProgress.load(); }

    /** The matrix whose gains are in force once any completed fade has been taken over. */
    std::shared_ptr<AudioCueLevelMatrix> getLevels();
    std::shared_ptr<AudioCueLevelMatrix> getFadeTarget();

    /** Takes over a fade that the audio thread has completed, the end of the section, and a file whose
        stream gave up or held damaged samples (the cue is told, once). The engine calls it on its
        message-thread tick. */
    void handlePendingAudioEvents();

    //==============================================================================
    const juce::String getName() const override             { return "AudioCuePlayer"; }
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;

    /** Audio thread: adds the player's audio, held within the bound of CueSampleLimit, into the engine's
        buffer; no locks, allocation or waits. */
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;

    bool acceptsMidi() const override                       { return false; }
    bool producesMidi() const override                      { return false; }

    void changeListenerCallback (juce::ChangeBroadcaster*) override;

private:
    static BusesProperties getPlayerBuses();
    /** One gain per output, written on the message thread and read on the audio thread. */
    struct GainSet
    {
        void copyFrom (const AudioCueLevelMatrix&) noexcept;
        void copyFrom (const GainSet&) noexcept;
        float get (int channel) const noexcept              { return gains[(size_t) channel].load (std::memory_order_relaxed); }

        std::array<std::atomic<float>, numOutputs> gains {};
    };

    // Which gains the audio thread mixes with. The low bits say what, the rest count the fades begun,
    // so that the audio thread never completes a fade newer than the one it saw running.
    enum GainMode : juce::uint32 { levelsMode = 0, fadingMode = 1, fadeCompletedMode = 2, modeMask = 3 };

    AudioCue* getAudioCue() const noexcept;
    void markCueDone();
    void useLevels (std::shared_ptr<AudioCueLevelMatrix> newLevels);
    void takeOverCompletedFade();
    void settleOutPoint (AudioCue&, double fileLengthSeconds);
    void detachSource();
    void applySection();
    void updateSection();
    void prepareTransport();
    bool tellFailure();
    void computeGains (std::array<float, numOutputs>&) noexcept;

    bool loaded = false;
    bool failureTold = false, heldSamplesTold = false;   // what the cue was told of the file attached
    std::atomic<bool> sourceAttached { false };
    std::atomic<bool> paused { false }, finished { false };
    juce::AudioFormatManager formatManager;
    AudioCueStream readerSource;          // the file as the transport's source, read ahead on the streaming thread
    juce::AudioSourceChannelInfo channelInfo;
    juce::AudioTransportSource transport;
    juce::WeakReference<Cue> cue;
    std::shared_ptr<AudioCueLevelMatrix> levels, fadeTarget;
    GainSet levelGains, fadeTargetGains;
    GainSet fadeStartLevels;              // the gains sounding when the running fade began
    std::atomic<juce::uint32> gainMode { levelsMode };
    std::atomic<double> outPoint { 0.0 }, inPoint { 0.0 };
    std::atomic<bool> looping { false };
    std::atomic<float> fadeProgress { 0.0f };
    std::atomic<int> fileChannels { 0 };
    juce::AudioBuffer<float> scratch;

    JUCE_DECLARE_WEAK_REFERENCEABLE (AudioCuePlayer)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioCuePlayer)
};
