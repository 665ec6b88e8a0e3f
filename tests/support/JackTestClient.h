#pragma once

#include "engine/MidiEventQueue.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <jack/jack.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <optional>
#include <vector>

namespace velmora::test
{

/** A JACK client of the test process with audio and MIDI ports of its own: it feeds audio and MIDI into
    other clients' ports and records what arrives on its inputs.

    Its ports are "audio_in_1", "audio_out_1", "midi_in_1", "midi_out_1" and so on; the functions below
    count them from 0. Recording runs from open() until stopRecording(); startRecording() starts it
    again from nothing. Audio recording stops by itself when the time given to open() is full.

    @code
    JackTestClient client;
    ASSERT_TRUE (client.open (server.getName(), "tester", { 0, 0, 1, 1 })) << client.getError();
    client.connect (client.getMidiOutputName (0), "Velmora:from tester/midi_out_1");
    client.playMidi (0, events);
    ASSERT_TRUE (JackTestClient::waitFor ([&] { return client.getRecordedMidi().size() >= 3; }, 5000));
    @endcode
*/
class JackTestClient
{
public:
    struct Ports
    {
        int audioInputs = 0, audioOutputs = 0, midiInputs = 0, midiOutputs = 0;
    };

    struct RecordedMidi
    {
        int input = 0;              // which MIDI input it arrived on
        juce::int64 frame = 0;      // the server's frame time of the event
        juce::MidiMessage message;
    };

    JackTestClient();
    ~JackTestClient();

    //==============================================================================
    /** Opens the client on the named server with exactly that name and activates it; false, with
        getError(), when it cannot.
    */
    bool open (const juce::String& serverName, const juce::String& clientName, Ports ports,
               double maxRecordSeconds = 30.0);
    void close();
    const juce::String& getError() const noexcept           { return error; }

    juce::String getClientName() const;
    double getSampleRate() const;

    /** The server's frame time now, as libjack estimates it from the wall clock and the last cycle's
        start; 0 while closed. */
    juce::int64 getFrameTime() const;

    /** The processor time the client's process thread has used, in microseconds; 0 while closed.
        Lets a measurement of the whole process leave this client out.
    */
    double getProcessThreadCpuMicroseconds() const;

    /** Full names ("client:port") of this client's ports. */
    juce::String getAudioInputName (int index) const;
    juce::String getAudioOutputName (int index) const;
    juce::String getMidiInputName (int index) const;
    juce::String getMidiOutputName (int index) const;

    /** Connects or disconnects any two ports of the server by full name. */
    bool connect (const juce::String& source, const juce::String& destination);
    bool disconnect (const juce::String& source, const juce::String& destination);

    /** The server's port names of that type ("midi" or "audio") and direction, as jack_get_ports lists them. */
    juce::StringArray getPortNames (bool midi, bool outputs) const;

    //==============================================================================
    /** Sends the events from that MIDI output, each at its sample position counted from the start of a
        cycle shortly after now (so a position p lands at offset p modulo the period in its cycle);
        returns that cycle's frame time, or -1 when the events did not all fit in the queue.
        Like sendMidi(), it first waits a little for the output to be connected.
    */
    juce::int64 playMidi (int output, const juce::MidiBuffer& events);

    /** Sends one message from that MIDI output in its next cycle.

        A connection another client has just made carries data only from the server's next graph
        change on, so this first waits up to a second for the output to be connected in the graph
        the server runs; unconnected, the message goes nowhere after that.
    */
    bool sendMidi (int output, const juce::MidiMessage& message);

    /** Makes the cycle that holds that frame time end that much later, as a busy machine runs some
        cycles late: this client's process callback waits before it writes anything, and every client
        that hears it runs after it.
    */
    void delayCycle (juce::int64 frame, int milliseconds);

    /** Plays channel 0 of the signal on that audio output from the next cycle, once or looped;
        silence follows when it is not looped.
    */
    void playAudio (int output, const juce::AudioBuffer<float>& signal, bool loop);

    //==============================================================================
    void startRecording();
    void stopRecording();

    /** Starts recording, waits until that much of the server's time has passed and stops. */
    void recordFor (double seconds);

    /** Everything recorded on the MIDI inputs, in the order it came. */
    std::vector<RecordedMidi> getRecordedMidi();

    /** The server's frame time of the first sample of the current or last audio recording, or -1
        before its first cycle. */
    juce::int64 getRecordingStartFrame() const noexcept      { return recordingStartFrame.load(); }

    /** What one audio input recorded, as a one-channel buffer. */
    juce::AudioBuffer<float> getRecordedAudio (int input) const;

    /** The last whole period an audio input recorded: its peak and its first sample, which are both
        the level when the input carried a constant. */
    struct PeriodLevel
    {
        float peak = 0.0f, first = 0.0f;

        bool isSteadyAt (float level) const noexcept
        {
            return std::abs (peak - level) < 1.0e-4f && std::abs (first - level) < 1.0e-4f;
        }
    };

    /** None until the input has recorded a whole period. */
    std::optional<PeriodLevel> getLastPeriodLevel (int input) const;

    /** Checks the condition every few milliseconds until it holds; false when it still does not after
        the time-out.
    */
    static bool waitFor (const std::function<bool()>& condition, int timeoutMs);

    /** Waits until the server has run this client's process callback that many more times; false
        when it has not within a time-out far beyond any load.
    */
    bool waitForCycles (int count) const;

    /** Waits until a connection that another client made to that MIDI input is in the graph the
        server runs, so that whatever is sent from then on arrives; false when none comes.
    */
    bool waitUntilMidiInputConnected (int input) const;

private:
    struct Playback;
    struct AudioInput;

    // The tag of a queued message that goes out in the next cycle, whatever its timestamp.
    static constexpr int inNextCycle = 1;

    static int processCallback (jack_nframes_t numFrames, void* client);
    int process (jack_nframes_t numFrames) noexcept;
    void writeMidi (int output, jack_nframes_t numFrames, jack_nframes_t cycleStart) noexcept;
    void readMidi (int input, jack_nframes_t numFrames, jack_nframes_t cycleStart) noexcept;
    void writeAudio (int output, jack_nframes_t numFrames) noexcept;
    void readAudio (int input, jack_nframes_t numFrames) noexcept;

    bool registerPorts (const char* prefix, int count, const char* type, unsigned long flags,
                        std::vector<jack_port_t*>& ports);
    juce::String getPortName (const std::vector<jack_port_t*>& ports, int index) const;
    static bool waitUntilConnected (jack_port_t*, int timeoutMs);

    jack_client_t* client = nullptr;
    juce::String error;
    std::vector<jack_port_t*> audioIns, audioOuts, midiIns, midiOuts;

    std::vector<std::unique_ptr<MidiEventQueue>> midiToSend;
    std::vector<std::unique_ptr<AudioInput>> audioInputs;
    std::vector<std::unique_ptr<Playback>> playbacks;           // every signal handed over, kept until close
    std::unique_ptr<std::atomic<Playback*>[]> nextPlayback;
    std::vector<Playback*> currentPlayback;                     // process thread only
    std::vector<juce::int64> playbackPositions;                 // process thread only

    MidiEventQueue midiArrived { 8192 };
    std::vector<RecordedMidi> recordedMidi;
    juce::HeapBlock<juce::uint8> midiBytes;
    juce::CriticalSection recordedMidiLock;

    std::atomic<bool> recording { false };
    std::atomic<juce::int64> recordingStartFrame { -1 };
    std::atomic<juce::int64> cyclesDone { 0 }, lastCycleStart { 0 };
    std::atomic<juce::int64> delayedFrame { -1 };
    std::atomic<int> cycleDelayMs { 0 };

    JUCE_DECLARE_NON_COPYABLE (JackTestClient)
};

} // namespace velmora::test
