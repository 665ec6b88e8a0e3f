#pragma once

#include "engine/MidiBeatClockListener.h"
#include "engine/TempoTapper.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <atomic>

/**
    The audio device's callback, and the transport and play head of the whole program.

    Every block either clears the outputs (while the engine is muted) or plays the processing graph
    through the framework's player; while the transport plays, the position then moves on by the
    block. The device's output buffers hold silence until a block is finished and copied in whole: the
    framework's player works in place and first copies the device input into its buffers, and a
    server that reads a late block's outputs must hear silence, never that input. Hosted plug-ins see the transport through getPosition(), on any audio or worker thread.

    The transport fields are single atomics that readers read directly. Writers take transportLock
    (recursive, priority-inheriting) and announce every change with an asynchronous change message.
    Tempo taps (TempoTapper) and MIDI beat clock (MidiBeatClockListener) end up here as well.
*/
class GraphProcessor  : public juce::AudioProcessorPlayer,
                        public juce::AudioPlayHead,
                        public TempoTapper,
                        public MidiBeatClockListener
{
public:
    GraphProcessor();
    ~GraphProcessor() override;

    void audioDeviceIOCallbackWithContext (const float* const* inputChannelData, int numInputChannels,
                                           float* const* outputChannelData, int numOutputChannels,
                                           int numSamples, const juce::AudioIODeviceCallbackContext&) override;

    /** Also makes room for a block of the device's outputs, which the graph is played into. */
    void audioDeviceAboutToStart (juce::AudioIODevice*) override;

    juce::Optional<PositionInfo> getPosition() const override;

    //==============================================================================
    void stop();
    void play();

    /** Back to 0, or to the beat clock's offset while clock following is on. */
    void rewind();

    /** Stores any finite tempo above 0; another changes nothing. A change message follows in every
        case. */
    void setTempo (double bpm);

    /** Stores all three only when the tempo is usable (as setTempo); the time signature unchecked. */
    void setTempoAndTimeSignature (int numerator, int denominator, double bpm);

    /** Values below 1 change nothing; a change message follows in every case. */
    void setTimeSignatureNumerator (int numerator);
    void setTimeSignatureDenominator (int denominator);

    /** One tap of the tempo tapper, with "MaxTapCount" and "UseAllTaps" read from the settings. */
    void tapTempo();

    /** Message thread: what the beat clock reports. A repeated state only takes the tempo. */
    void handleBeatClock (MBCtransportState, double bpm);

    //==============================================================================
    std::atomic<bool> engineMuted { false };
    std::atomic<juce::int64> samplePosition { 0 };
    std::atomic<double> sampleRate { 44100.0 };
    std::atomic<bool> playing { false };
    std::atomic<double> tempoBpm { 120.0 };
    std::atomic<int> timeSigNumerator { 4 };
    std::atomic<int> timeSigDenominator { 4 };

    /** Taken by every writer of the transport; never by the audio thread. */
    juce::CriticalSection transportLock;

private:
    void storeTempo (double bpm);
    void playGraph (const float* const* inputChannelData, int numInputChannels, float* const* outputChannelData,
                    int numOutputChannels, int numSamples, const juce::AudioIODeviceCallbackContext&);

    juce::AudioBuffer<float> blockOutput;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GraphProcessor)
};
