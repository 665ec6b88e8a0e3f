#include "support/JackTestServer.h"

#include <jack/jack.h>

#include <csignal>
#include <cstdlib>
#include <unistd.h>

namespace velmora::test
{

namespace
{
    juce::String makeUniqueName()
    {
        static std::atomic<int> counter { 0 };
        return "velmora-test-" + juce::String ((int) ::getpid()) + "-" + juce::String (++counter)
                 + "-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt());
    }
}

JackTestServer::JackTestServer()
    : name (makeUniqueName())
{
}

JackTestServer::~JackTestServer()
{
    stop();
}

bool JackTestServer::start (int timeoutMs, int lockTimeoutMs)
{
    jassert (! server.isRunning());
    lock = JackServerLock::acquire (lockTimeoutMs, error);

    if (lock == nullptr)
        return false;

    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    // JACK allows each user eight servers at once, and servers of outside programs count as well.
    for (;;)
    {
        if (launch (deadline))
            return true;

        if (! error.contains ("Too many servers already active") || juce::Time::getMillisecondCounter() >= deadline)
        {
            stop();
            return false;
        }

        juce::Thread::sleep (200);
    }
}

bool JackTestServer::launch (juce::uint32 deadline)
{
    log = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile (name, ".log");

    // A killed jackd leaves its entry in JACK's table of servers for good, and eight such entries stop
    // every further server of the user: so even when the test process dies, jackd gets SIGTERM.
    Subprocess::Options options;
    options.command = { "setpriv", "--pdeathsig", "TERM",
                        "jackd", "--no-realtime", "-n", name,
                        "-d", "dummy", "-r", juce::String (sampleRate), "-p", juce::String (periodFrames) };
    options.output = log;
    options.errors = log;

    if (! server.start (options))
    {
        error = server.getError();
        return false;
    }

    // A jackd that gives up ends the wait at once, not at the time-out.
    while (! takesClients())
    {
        if (! server.isRunning())
        {
            error = describeFailure ("jackd ended before it took clients");
            stopProcess();
            return false;
        }

        if (juce::Time::getMillisecondCounter() >= deadline)
        {
            error = describeFailure ("jackd did not take clients in time");
            stopProcess();
            return false;
        }

        juce::Thread::sleep (20);
    }

    return true;
}

bool JackTestServer::takesClients() const
{
    // libjack reports every failed attempt on standard error; here they are expected.
    const auto reportError = jack_error_callback;
    jack_set_error_function ([] (const char*) {});

    jack_status_t status {};
    auto* client = jack_client_open ("velmora-probe", (jack_options_t) (JackNoStartServer | JackServerName),
                                     &status, name.toRawUTF8());
    jack_set_error_function (reportError);

    if (client == nullptr)
        return false;

    jack_client_close (client);
    return true;
}

juce::String JackTestServer::describeFailure (const juce::String& what) const
{
    return what + " (server " + name + "); its messages:\n" + log.loadFileAsString().getLastCharacters (4000);
}

void JackTestServer::makeDefaultForThisProcess() const
{
    ::setenv ("JACK_DEFAULT_SERVER", name.toRawUTF8(), 1);
}

bool JackTestServer::isRunning()
{
    return server.isRunning();
}

void JackTestServer::stop()
{
    stopProcess();
    lock.reset();
}

void JackTestServer::stopProcess()
{
    if (server.isRunning())
    {
        // A clean stop removes the server's shared memory and sockets.
        server.sendSignal (SIGTERM);

        if (! server.waitForExit (5000).has_value())
            server.kill();
    }

    log.deleteFile();
}

} // namespace velmora::test
