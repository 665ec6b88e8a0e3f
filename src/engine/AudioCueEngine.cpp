#include "engine/AudioCueEngine.h"

namespace
{
    constexpr int tickIntervalMs = 5;
}

juce::AudioProcessor::BusesProperties AudioCueEngine::getEngineBuses()
{
    return BusesProperties()
               .withOutput ("Output", juce::AudioChannelSet::discreteChannels (AudioCueEngine::numOutputs), true);
}

AudioCueEngine::AudioCueEngine (DataModule& dm)
    : EngineProcessor (dm, getEngineBuses())
{
    streamingThread.startThread();

    for (int i = 0; i < initialNumPlayers; ++i)
        addPlayer();
}

AudioCueEngine::~AudioCueEngine()
{
    stopTimer();
    // The thread leaves within a few ms even in the middle of a read; the long bound only keeps a
    // starved machine from having it killed, which can leave a lock of the C library held for good.
    streamingThread.stopThread (5000);

    for (int i = numPlayers.load(); --i >= 0;)
        players[(size_t) i].reset();
}

AudioCuePlayer* AudioCueEngine::getPlayer (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, numPlayers.load()) ? players[(size_t) index].get() : nullptr;
}

AudioCuePlayer* AudioCueEngine::addPlayer()
{
    const auto index = numPlayers.load();
    jassert (index < maxNumPlayers);

    auto& player = players[(size_t) index];
    player = std::make_unique<AudioCuePlayer> (streamingThread);
    player->addChangeListener (this);
    numPlayers = index + 1;   // published after the player exists, for the audio thread
    return player.get();
}

AudioCuePlayer* AudioCueEngine::getFreePlayer()
{
    const auto count = numPlayers.load();

    // A player handed on is always released from the cue it had, so that no two cues share one: a cue
    // whose file could not be opened keeps an unloaded player, and that player handed to the next cue
    // while still bound would leave the first cue, fired again once its file is back, waiting for the
    // other cue's play to end. Unloaded players that no cue holds go first, so such a cue keeps its own.
    using Test = bool (*) (const AudioCuePlayer&);

    for (auto isFree : { Test ([] (const AudioCuePlayer& p) { return ! p.isLoaded() && p.getCue() == nullptr; }),
                         Test ([] (const AudioCuePlayer& p) { return ! p.isLoaded(); }),
                         Test ([] (const AudioCuePlayer& p) { return ! p.isActive(); }) })
    {
        for (int i = 0; i < count; ++i)
        {
            if (auto& player = players[(size_t) i]; isFree (*player))
            {
                player->stop (true);
                return player.get();
            }
        }
    }

    if (count >= maxNumPlayers)
        return nullptr;

    auto* player = addPlayer();

    if (getSampleRate() > 0.0)
        player->prepareToPlay (getSampleRate(), getBlockSize());

    return player;
}

void AudioCueEngine::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    EngineProcessor::prepareToPlay (sampleRate, maximumExpectedSamplesPerBlock);
    setPlayConfigDetails (0, numOutputs, sampleRate, maximumExpectedSamplesPerBlock);

    for (int i = 0; i < numPlayers.load(); ++i)
        players[(size_t) i]->prepareToPlay (sampleRate, maximumExpectedSamplesPerBlock);
}

void AudioCueEngine::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // Audio thread: the buffer arrives cleared (the engine has no inputs) and every active player adds.
    const auto count = numPlayers.load();

    for (int i = 0; i < count; ++i)
        if (auto& player = players[(size_t) i]; player->isActive())
            player->processBlock (buffer, midi);
}

bool AudioCueEngine::isAnyPlayerActive() const noexcept
{
    const auto count = numPlayers.load();

    for (int i = 0; i < count; ++i)
        if (players[(size_t) i]->isActive())
            return true;

    return false;
}

void AudioCueEngine::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // A player's transport started or stopped.
    if (! isTimerRunning() && static_cast<AudioCuePlayer*> (source)->isActive())
        startTimer (tickIntervalMs);
}

void AudioCueEngine::timerCallback()
{
    for (int i = 0; i < numPlayers.load(); ++i)
        players[(size_t) i]->handlePendingAudioEvents();

    if (! isAnyPlayerActive())
        stopTimer();
}
