#include "support/JackTestServer.h"
#include "support/JackMetadataStore.h"

#include <jack/jack.h>

#include <csignal>
#include <mutex>
#include <set>
#include <cstdlib>
#include <unistd.h>

namespace velmora::test
{

namespace
{
    // JACK keeps each user's servers in a table of eight entries and reclaims the entry of a server that
    // died without unregistering only when a server of the same name starts. Test servers of different
    // processes take turns, so names taken from a small set, the lowest free one in this process,
    // reclaim whatever a killed test server left behind instead of filling the table for good.
    std::mutex slotLock;
    std::set<int> slotsInUse;

    int takeSlot()
    {
        const std::lock_guard<std::mutex> sl (slotLock);
        int slot = 0;

        while (slotsInUse.count (slot) != 0)
            ++slot;

        slotsInUse.insert (slot);
        return slot;
    }

    void releaseSlot (int slot)
    {
        const std::lock_guard<std::mutex> sl (slotLock);
        slotsInUse.erase (slot);
    }
}

JackTestServer::JackTestServer()
    : JackTestServer (Device {})
{
}

JackTestServer::JackTestServer (Device d)
    : device (d), slot (takeSlot()), name ("velmora-test-" + juce::String (slot))
{
}

JackTestServer::~JackTestServer()
{
    stop();
    releaseSlot (slot);

    // Names are reused by the test servers of other processes: a later data module of this process
    // must not reach one of those through the variable.
    if (const auto* current = std::getenv ("JACK_DEFAULT_SERVER"); current != nullptr && name == current)
        ::unsetenv ("JACK_DEFAULT_SERVER");
}

bool JackTestServer::start (int timeoutMs, int lockTimeoutMs)
{
    jassert (! server.isRunning());
    lock = JackServerLock::acquire (lockTimeoutMs, error);

    if (lock == nullptr)
        return false;

    JackMetadataStore::removeTheUsersStoreIfBroken();

    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    // JACK allows each user eight servers at once, and servers of outside programs count as well; and the
    // server of a test process that just died may still be shutting down under this server's name.
    for (;;)
    {
        if (launch (deadline))
            return true;

        const auto mayClearSoon = error.contains ("Too many servers already active") || error.contains ("server already active");

        if (! mayClearSoon || juce::Time::getMillisecondCounter() >= deadline)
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
    // Clients get eight times the server's default time to answer (and below the real-time watchdog's
    // limit): on a busy machine a request of the program under test timed out, and its device then
    // opened with no channels connected.
    Subprocess::Options options;
    options.command = { "setpriv", "--pdeathsig", "TERM",
                        "jackd", device.realTime ? "--realtime" : "--no-realtime", "-t", "4000", "-n", name,
                        "-d", "dummy", "-r", juce::String (device.rate), "-p", juce::String (device.period),
                        "-C", juce::String (device.numInputs), "-P", juce::String (device.numOutputs) };

    if (device.synchronous)
        options.command.insert (5, "--sync");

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

    JackMetadataStore::keepTheUsersStore();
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

    // The server answers clients before its driver has registered the system ports; a device opened
    // in between would make no ports of its own.
    int numSystemPorts = 0;

    if (auto** ports = jack_get_ports (client, "^system:", nullptr, 0))
    {
        while (ports[numSystemPorts] != nullptr)
            ++numSystemPorts;

        jack_free (ports);
    }

    jack_client_close (client);
    return numSystemPorts >= device.numInputs + device.numOutputs;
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

void JackTestServer::end (int signal)
{
    if (server.isRunning())
    {
        server.sendSignal (signal);

        if (! server.waitForExit (5000).has_value())
            server.kill();
    }

    log.deleteFile();
}

void JackTestServer::stopProcess()
{
    // A clean stop removes the server's shared memory and sockets.
    end (SIGTERM);
}

} // namespace velmora::test
