#pragma once

#include "support/JackServerLock.h"
#include "support/Subprocess.h"

namespace velmora::test
{

/** A private JACK server with the dummy back-end (by default 48000 Hz, 256 frames a period, two
    inputs and two outputs; without real-time scheduling), under a name of its own. Deleting it stops
    the server.

    JACK test servers of different processes take turns (JackServerLock): tests that run side by side
    wait for each other's servers to stop.

    The dummy back-end keeps only roughly to the wall clock (a few per cent slow, more on a busy
    machine): tests that time things by the wall clock allow for that or count frames.

    @code
    JackTestServer server;
    ASSERT_TRUE (server.start()) << server.getError();
    server.makeDefaultForThisProcess();        // JUCE's JACK device and the MIDI port layer use it now
    @endcode
*/
class JackTestServer
{
public:
    static constexpr int sampleRate = 48000;
    static constexpr int periodFrames = 256;

    /** What the dummy device offers; a device short of channels or with another rate takes a Device
        of its own. */
    struct Device
    {
        int rate = sampleRate, period = periodFrames, numInputs = 2, numOutputs = 2;

        /** Runs the server and its clients' process threads with real-time scheduling (benchmarks;
            needs the right to it). */
        bool realTime = false;

        /** Each cycle ends only when every client has finished it, so a client that a busy machine runs
            late makes the cycle late rather than leaving its ports half written (tests). Benchmarks
            measure the server as a device runs it, without waiting for late clients. */
        bool synchronous = true;
    };

    JackTestServer();
    explicit JackTestServer (Device);
    ~JackTestServer();

    /** Waits (up to lockTimeoutMs) until no other process runs JACK test servers, starts jackd and waits
        until it takes clients; false, with the reason and jackd's own messages in getError(), when
        jackd cannot start, ends or does not come up within timeoutMs.
    */
    bool start (int timeoutMs = 15000, int lockTimeoutMs = 900000);
    const juce::String& getError() const noexcept       { return error; }

    /** What went wrong, with the server's name and the last of jackd's own messages. */
    juce::String describeFailure (const juce::String& what) const;

    /** The server's name, for JACK_DEFAULT_SERVER or a client's server name. */
    const juce::String& getName() const noexcept        { return name; }

    /** Sets JACK_DEFAULT_SERVER of this process to this server, so that JACK clients opened without a
        server name use it.
    */
    void makeDefaultForThisProcess() const;

    bool isRunning();

    /** Stops the server (killing it when it does not end within 5 s). */
    void stop();

    /** Ends the server with the signal (SIGTERM stops it cleanly, SIGKILL ends it as a crash would)
        and keeps this process's turn, so that start() brings up a server of the same name again with
        no other process's server answering to that name in between. */
    void end (int signal);

private:
    bool launch (juce::uint32 deadline);
    void stopProcess();
    bool takesClients() const;

    const Device device;
    const int slot;
    std::shared_ptr<JackServerLock> lock;
    Subprocess server;
    juce::String name, error;
    juce::File log;

    JUCE_DECLARE_NON_COPYABLE (JackTestServer)
};

} // namespace velmora::test
