/*
 * The class joins two threads: the test's thread, which calls the public methods, and JACK's
 * process thread, which runs process() once a cycle. MIDI to send waits in one queue per output
 * and a signal to play is handed over as an atomic pointer, while recorded MIDI comes back through
 * a queue and recorded audio through buffers sized beforehand. The cyclesDone counter, raised at
 * the end of each cycle, is what the test's thread waits on to know that the process thread has
 * passed a point. open() has to succeed before anything is connected, sent or recorded, and
 * close() stops the process thread before it frees what the two share.
 */
#include "support/JackTestClient.h"

#include <jack/midiport.h>

#include <pthread.h>

#include <cerrno>
#include <cmath>
#include <ctime>
#include <thread>

namespace velmora::test
{

namespace
{
    // Only a server that stopped running takes this long for a few cycles, even on a busy machine.
    constexpr int cycleTimeoutMs = 20000;

    // A sender waits this long for a connection before it sends into the void, as some tests mean to.
    constexpr int unconnectedWaitMs = 1000;
}

// It is filled in before its pointer goes into nextPlayback and not changed afterwards, so the
// process thread can read it without a lock.
struct JackTestClient::Playback
{
    juce::AudioBuffer<float> signal;
    bool loop = false;
};

// samples gets its full size in open() and never grows while the callback runs. numRecorded is
// raised only after the samples are copied in, so whoever loads it may read that many.
struct JackTestClient::AudioInput
{
    std::vector<float> samples;
    std::atomic<juce::int64> numRecorded { 0 };
};

JackTestClient::JackTestClient() = default;

JackTestClient::~JackTestClient()
{
    close();
}

//==============================================================================
bool JackTestClient::open (const juce::String& serverName, const juce::String& clientName, Ports ports,
                           double maxRecordSeconds)
{
    // registerPorts() and the set-up below append to their lists, so a second open() has to start
    // from empty ones.
    close();

    jack_status_t status {};
    const auto options = (jack_options_t) (JackNoStartServer | JackServerName | JackUseExactName);
    // With JackUseExactName a name already taken makes this fail, where JACK would otherwise pick
    // another one and the port names a test expects would not exist.
    client = jack_client_open (clientName.toRawUTF8(), options, &status, serverName.toRawUTF8());

    if (client == nullptr)
    {
        error = "Could not open JACK client " + clientName + " on server " + serverName
                  + " (status 0x" + juce::String::toHexString ((int) status) + ")";
        return false;
    }

    if (! (registerPorts ("audio_in_", ports.audioInputs, JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, audioIns)
            && registerPorts ("audio_out_", ports.audioOutputs, JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, audioOuts)
            && registerPorts ("midi_in_", ports.midiInputs, JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, midiIns)
            && registerPorts ("midi_out_", ports.midiOutputs, JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, midiOuts)))
    {
        error = "Could not register the ports of JACK client " + clientName;
        // This also drops the ports that did register before the failure; error is left as it is
        // for getError().
        close();
        return false;
    }

    // Everything the process callback touches is made now: it must not allocate.
    for (int i = 0; i < ports.midiOutputs; ++i)
        midiToSend.push_back (std::make_unique<MidiEventQueue> (4096));

    // The rate is known only now that the client is open. The default of 30 seconds at 48000 Hz
    // makes 1440000 frames for each audio input.
    const auto recordFrames = (size_t) (maxRecordSeconds * getSampleRate());

    for (int i = 0; i < ports.audioInputs; ++i)
    {
        audioInputs.push_back (std::make_unique<AudioInput>());
        audioInputs.back()->samples.resize (recordFrames);
    }

    // Atomics can be neither copied nor moved, which rules out a vector filled by assign(); the
    // loop below gives each one its first value.
    nextPlayback.reset (new std::atomic<Playback*>[(size_t) ports.audioOutputs]);

    for (int i = 0; i < ports.audioOutputs; ++i)
        nextPlayback[(size_t) i] = nullptr;

    currentPlayback.assign ((size_t) ports.audioOutputs, nullptr);
    playbackPositions.assign ((size_t) ports.audioOutputs, 0);
    // Large enough for the biggest event the queue can hold, so getRecordedMidi() can pop any
    // event into it.
    midiBytes.malloc ((size_t) midiArrived.getMaxEventSize());
    recording = true;

    // JACK accepts a process callback only while the client is inactive, and the first cycle may
    // run as soon as it is activated, so both the callback and all its data come before
    // jack_activate().
    jack_set_process_callback (client, processCallback, this);

    if (jack_activate (client) != 0)
    {
        error = "Could not activate JACK client " + clientName;
        close();
        return false;
    }

    waitForCycles (1);    // so that playMidi() knows where the cycles begin
    return true;
}

bool JackTestClient::registerPorts (const char* prefix, int count, const char* type, unsigned long flags,
                                    std::vector<jack_port_t*>& ports)
{
    for (int i = 1; i <= count; ++i)
    {
        auto* port = jack_port_register (client, (juce::String (prefix) + juce::String (i)).toRawUTF8(), type, flags, 0);

        if (port == nullptr)
            return false;

        ports.push_back (port);
    }

    return true;
}

void JackTestClient::close()
{
    if (client == nullptr)
        return;

    // Once deactivated, JACK no longer calls process(), and only then may the queues, buffers and
    // signals below go. The port handles end with the client, so their lists are emptied too.
    jack_deactivate (client);
    jack_client_close (client);
    client = nullptr;

    audioIns.clear();
    audioOuts.clear();
    midiIns.clear();
    midiOuts.clear();
    midiToSend.clear();
    audioInputs.clear();
    playbacks.clear();
    nextPlayback.reset();
    currentPlayback.clear();
    playbackPositions.clear();
}

juce::String JackTestClient::getClientName() const
{
    return client != nullptr ? juce::String::fromUTF8 (jack_get_client_name (client)) : juce::String();
}

double JackTestClient::getProcessThreadCpuMicroseconds() const
{
    clockid_t clock {};
    timespec time {};

    // This reads the clock of JACK's thread from the calling one. For example 2 s and 500000 ns
    // give 2000500 microseconds.
    if (client == nullptr || pthread_getcpuclockid (jack_client_thread_id (client), &clock) != 0
         || clock_gettime (clock, &time) != 0)
        return 0.0;

    return (double) time.tv_sec * 1.0e6 + (double) time.tv_nsec * 1.0e-3;
}

double JackTestClient::getSampleRate() const
{
    return client != nullptr ? (double) jack_get_sample_rate (client) : 0.0;
}

juce::int64 JackTestClient::getFrameTime() const
{
    // JACK counts frames in 32 bits, so the value starts again from 0 after 4294967296 frames,
    // about 24.8 hours at 48000 Hz.
    return client != nullptr ? (juce::int64) jack_frame_time (client) : 0;
}

juce::String JackTestClient::getPortName (const std::vector<jack_port_t*>& ports, int index) const
{
    jassert (juce::isPositiveAndBelow (index, (int) ports.size()));
    return juce::String::fromUTF8 (jack_port_name (ports[(size_t) index]));
}

juce::String JackTestClient::getAudioInputName (int index) const     { return getPortName (audioIns, index); }
juce::String JackTestClient::getAudioOutputName (int index) const    { return getPortName (audioOuts, index); }
juce::String JackTestClient::getMidiInputName (int index) const      { return getPortName (midiIns, index); }
juce::String JackTestClient::getMidiOutputName (int index) const     { return getPortName (midiOuts, index); }

bool JackTestClient::connect (const juce::String& source, const juce::String& destination)
{
    const auto result = jack_connect (client, source.toRawUTF8(), destination.toRawUTF8());

    // EEXIST means the two ports are connected already, which is as good as a new connection.
    if (result != 0 && result != EEXIST)
        return false;

    // The server applies a new connection from its next cycle on; data sent before then is lost.
    waitForCycles (2);
    return true;
}

bool JackTestClient::disconnect (const juce::String& source, const juce::String& destination)
{
    return jack_disconnect (client, source.toRawUTF8(), destination.toRawUTF8()) == 0;
}

juce::StringArray JackTestClient::getPortNames (bool midi, bool outputs) const
{
    juce::StringArray names;

    // JACK returns null when no port matches, which gives an empty list here. Otherwise the array
    // ends with a null pointer and belongs to the caller, and the names are copied before it is
    // freed.
    if (auto** ports = jack_get_ports (client, nullptr, midi ? JACK_DEFAULT_MIDI_TYPE : JACK_DEFAULT_AUDIO_TYPE,
                                       outputs ? JackPortIsOutput : JackPortIsInput))
    {
        for (auto** name = ports; *name != nullptr; ++name)
            names.add (juce::String::fromUTF8 (*name));

        jack_free (ports);
    }

    return names;
}

//==============================================================================
juce::int64 JackTestClient::playMidi (int output, const juce::MidiBuffer& events)
{
    waitUntilConnected (midiOuts[(size_t) output], unconnectedWaitMs);

    // Two cycles ahead, so that the first event falls into a cycle that has not begun.
    const auto start = lastCycleStart.load() + 2 * (juce::int64) jack_get_buffer_size (client);
    auto& queue = *midiToSend[(size_t) output];

    // With a last cycle at frame 10240 and a period of 256, start is 10752; an event at position
    // 300 gets frame 11052 and goes out at offset 44 of the cycle that begins at 11008. Tag 0
    // makes writeMidi() go by that frame. When a push fails, the events queued before it still go
    // out.
    for (const auto event : events)
        if (! queue.push (0, (double) (start + event.samplePosition), event.data, event.numBytes))
            return -1;

    return start;
}

bool JackTestClient::sendMidi (int output, const juce::MidiMessage& message)
{
    waitUntilConnected (midiOuts[(size_t) output], unconnectedWaitMs);
    return midiToSend[(size_t) output]->push (inNextCycle, 0.0, message.getRawData(), message.getRawDataSize());
}

void JackTestClient::delayCycle (juce::int64 frame, int milliseconds)
{
    // The process thread acts on delayedFrame, so the length of the delay has to be in place
    // before it.
    cycleDelayMs = milliseconds;
    delayedFrame = frame;
}

void JackTestClient::playAudio (int output, const juce::AudioBuffer<float>& signal, bool loop)
{
    // The process thread may still be reading an earlier signal, so none is freed before close().
    // Each Playback has its own allocation and keeps its address when the vector grows.
    playbacks.push_back (std::make_unique<Playback>());
    auto& playback = *playbacks.back();
    playback.signal.makeCopyOf (signal);
    playback.loop = loop;
    // The new address is what tells writeAudio() to begin at the first sample, even when the same
    // signal is played again.
    nextPlayback[(size_t) output] = &playback;
}

//==============================================================================
void JackTestClient::startRecording()
{
    // After this the process thread no longer touches the recording, so the counts can be reset
    // and the queue emptied.
    stopRecording();

    for (auto& input : audioInputs)
        input->numRecorded = 0;

    {
        const juce::ScopedLock sl (recordedMidiLock);
        MidiEventQueue::Header header;

        // Events of the last recording that nobody fetched would otherwise show up in the new one.
        while (midiArrived.peek (header))
            midiArrived.pop (nullptr);

        recordedMidi.clear();
    }

    // This must come before recording is set: the first recorded cycle stores its start only while
    // the value is negative, and a later reset would wipe that out.
    recordingStartFrame = -1;
    recording = true;
}

void JackTestClient::stopRecording()
{
    // A cycle that began while recording was on may still be writing: wait until it is over.
    recording = false;
    // The first of the two may be a cycle already under way; the second began after the flag was
    // cleared.
    waitForCycles (2);
}

void JackTestClient::recordFor (double seconds)
{
    // Counted in the server's cycles, not by the wall clock: a loaded machine may run the dummy server's
    // cycles late, and a recording must still hold that much audio.
    const auto numCycles = (juce::int64) std::ceil (seconds * jack_get_sample_rate (client) / jack_get_buffer_size (client));
    startRecording();
    // Half a second at 48000 Hz with a period of 256 is 93.75 cycles, so 94, and one more because
    // the cycle under way may have begun before recording was on. The wait allows ten times the
    // duration plus five seconds, here 10 s.
    const auto target = cyclesDone.load() + numCycles + 1;
    waitFor ([&] { return cyclesDone.load() >= target; }, 5000 + juce::roundToInt (seconds * 10000.0));
    stopRecording();
}

std::vector<JackTestClient::RecordedMidi> JackTestClient::getRecordedMidi()
{
    // The lock is between threads of the test only; the process thread just pushes to the queue
    // and never takes it. Each call moves what has arrived into recordedMidi and returns the whole
    // list, so polling loses nothing.
    const juce::ScopedLock sl (recordedMidiLock);
    MidiEventQueue::Header header;

    while (midiArrived.peek (header))
    {
        midiArrived.pop (midiBytes);
        recordedMidi.push_back ({ header.tag, (juce::int64) header.timestamp,
                                  juce::MidiMessage (midiBytes, header.size) });
    }

    return recordedMidi;
}

juce::AudioBuffer<float> JackTestClient::getRecordedAudio (int input) const
{
    auto& recorded = *audioInputs[(size_t) input];
    // Loaded once: while recording goes on, the process thread writes only beyond this count.
    const auto numFrames = (int) recorded.numRecorded.load();
    juce::AudioBuffer<float> buffer (1, numFrames);
    buffer.copyFrom (0, 0, recorded.samples.data(), numFrames);
    return buffer;
}

std::optional<JackTestClient::PeriodLevel> JackTestClient::getLastPeriodLevel (int input) const
{
    const auto recorded = getRecordedAudio (input);
    const auto n = (int) jack_get_buffer_size (client);

    if (recorded.getNumSamples() < n)
        return {};

    // With 1024 frames recorded and a period of 256, the last period begins at sample 768.
    const auto tail = recorded.getNumSamples() - n;
    return PeriodLevel { recorded.getMagnitude (0, tail, n), recorded.getSample (0, tail) };
}

bool JackTestClient::waitFor (const std::function<bool()>& condition, int timeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (! condition())
    {
        // The last check after the deadline counts a condition that came true during the final
        // sleep.
        if (juce::Time::getMillisecondCounter() >= deadline)
            return condition();

        juce::Thread::sleep (2);
    }

    return true;
}

bool JackTestClient::waitForCycles (int count) const
{
    // Cycles count when they end, so one already under way is the first of them.
    const auto target = cyclesDone.load() + count;
    return waitFor ([&] { return cyclesDone.load() >= target; }, cycleTimeoutMs);
}

bool JackTestClient::waitUntilMidiInputConnected (int input) const
{
    return waitUntilConnected (midiIns[(size_t) input], cycleTimeoutMs);
}

bool JackTestClient::waitUntilConnected (jack_port_t* port, int timeoutMs)
{
    // libjack answers from the graph the server currently runs, which a new connection joins only at
    // the start of a cycle; once it shows here, whatever the next cycle writes reaches the other side.
    return waitFor ([port] { return jack_port_connected (port) > 0; }, timeoutMs);
}

//==============================================================================
int JackTestClient::processCallback (jack_nframes_t numFrames, void* client)
{
    return static_cast<JackTestClient*> (client)->process (numFrames);
}

int JackTestClient::process (jack_nframes_t numFrames) noexcept
{
    // JACK's process thread: no locks, no allocation, no waiting but the one a test asks for.
    const auto cycleStart = jack_last_frame_time (client);
    // Read once, so that a cycle is recorded on all inputs or on none.
    const auto isRecording = recording.load();
    lastCycleStart = cycleStart;

    // Frame times wrap around at 32 bits; the difference stays right.
    if (const auto delayed = delayedFrame.load(); delayed >= 0
         && (jack_nframes_t) ((jack_nframes_t) delayed - cycleStart) < numFrames)
    {
        // Cleared before the sleep, so the delay happens once and a delayCycle() call made
        // meanwhile is kept. For frame 10300 and a period of 256, the cycle at 10240 matches with
        // a difference of 60; the one at 9984 gives 316, and the one at 10496 wraps to a huge
        // number.
        delayedFrame = -1;
        std::this_thread::sleep_for (std::chrono::milliseconds (cycleDelayMs.load()));
    }

    for (int i = 0; i < (int) midiOuts.size(); ++i)
        writeMidi (i, numFrames, cycleStart);

    for (int i = 0; i < (int) audioOuts.size(); ++i)
        writeAudio (i, numFrames);

    if (isRecording)
    {
        if (recordingStartFrame.load() < 0)
            recordingStartFrame = (juce::int64) cycleStart;

        for (int i = 0; i < (int) midiIns.size(); ++i)
            readMidi (i, numFrames, cycleStart);

        for (int i = 0; i < (int) audioIns.size(); ++i)
            readAudio (i, numFrames);
    }

    // Raised last, so that a thread that sees the new count finds this cycle's recording complete.
    ++cyclesDone;
    return 0;
}

void JackTestClient::writeMidi (int output, jack_nframes_t numFrames, jack_nframes_t cycleStart) noexcept
{
    auto* buffer = jack_port_get_buffer (midiOuts[(size_t) output], numFrames);
    // JACK wants an output's MIDI buffer cleared in each cycle before anything is written to it.
    jack_midi_clear_buffer (buffer);

    auto& queue = *midiToSend[(size_t) output];
    MidiEventQueue::Header header;
    jack_nframes_t lastPosition = 0;

    while (queue.peek (header))
    {
        // Frame times wrap around at 32 bits; the difference stays right. A message sent "now" takes the
        // next free position: the estimate of the current frame time can run ahead of a late server.
        const auto offset = header.tag == inNextCycle
                              ? 0
                              : (std::int32_t) ((jack_nframes_t) (juce::int64) header.timestamp - cycleStart);

        // Not due yet, so it stays queued, and whatever is behind it waits as well. Across the
        // wrap, a timestamp of 4294967396 becomes 100, and with a cycle start of 4294967200 the
        // offset is 196.
        if (offset >= (std::int32_t) numFrames)
            break;

        // Room is checked before reserving: libjack reports a failed reservation on standard error.
        const auto position = juce::jmax (lastPosition, (jack_nframes_t) juce::jmax (0, offset));
        // JACK takes events only in order of time, so a position never falls below the one before.
        // Offsets of -30 and 44 followed by a message sent "now" land at 0, 44 and 44.
        auto* destination = (size_t) header.size <= jack_midi_max_event_size (buffer)
                              ? jack_midi_event_reserve (buffer, position, (size_t) header.size) : nullptr;

        // The buffer is full: the event is still in the queue and is tried first in the next
        // cycle, at position 0 if its time has passed by then.
        if (destination == nullptr)
            break;

        queue.pop (destination);
        lastPosition = position;
    }
}

void JackTestClient::readMidi (int input, jack_nframes_t numFrames, jack_nframes_t cycleStart) noexcept
{
    auto* buffer = jack_port_get_buffer (midiIns[(size_t) input], numFrames);
    const auto numEvents = jack_midi_get_event_count (buffer);

    for (jack_nframes_t i = 0; i < numEvents; ++i)
    {
        jack_midi_event_t event;

        // An event's time is its offset in the cycle: 17 in the cycle at 10240 is frame 10257. The
        // input's index travels as the tag and becomes RecordedMidi::input.
        if (jack_midi_event_get (&event, buffer, i) == 0)
            midiArrived.push (input, (double) ((juce::int64) cycleStart + event.time), event.buffer, (int) event.size);
    }
}

void JackTestClient::writeAudio (int output, jack_nframes_t numFrames) noexcept
{
    auto* samples = static_cast<float*> (jack_port_get_buffer (audioOuts[(size_t) output], numFrames));
    auto* next = nextPlayback[(size_t) output].load();
    auto& position = playbackPositions[(size_t) output];

    // nextPlayback is looked at once per cycle, so a signal handed over during a cycle starts at
    // the beginning of a later one.
    if (next != currentPlayback[(size_t) output])
    {
        currentPlayback[(size_t) output] = next;
        position = 0;
    }

    // With no signal or an empty one the length is 0, position never falls below it, and the null
    // pointer is not read: the output is silent, looped or not.
    const auto length = next != nullptr ? (juce::int64) next->signal.getNumSamples() : 0;
    const auto* signal = length > 0 ? next->signal.getReadPointer (0) : nullptr;

    for (jack_nframes_t i = 0; i < numFrames; ++i)
    {
        // A loop of 100 samples in a period of 256 plays twice in full and then 56 samples, and
        // the next cycle goes on from sample 56. Without looping, position stays at the end and
        // zeros follow.
        if (next != nullptr && next->loop && position >= length)
            position = 0;

        samples[i] = position < length ? signal[position++] : 0.0f;
    }
}

void JackTestClient::readAudio (int input, jack_nframes_t numFrames) noexcept
{
    auto& recorded = *audioInputs[(size_t) input];
    const auto* samples = static_cast<const float*> (jack_port_get_buffer (audioIns[(size_t) input], numFrames));
    const auto done = recorded.numRecorded.load();
    // Only what still fits is taken: with room for 1000 samples and 768 done, a period of 256 adds
    // 232, and later cycles add nothing.
    const auto count = juce::jmin ((juce::int64) numFrames, (juce::int64) recorded.samples.size() - done);

    if (count > 0)
    {
        std::copy (samples, samples + count, recorded.samples.begin() + (std::ptrdiff_t) done);
        // Stored after the copy, so getRecordedAudio() never counts samples that are not there
        // yet.
        recorded.numRecorded = done + count;
    }
}

} // namespace velmora::test
