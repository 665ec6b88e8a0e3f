#include "support/JackServerLock.h"

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <vector>
#include <sys/file.h>
#include <unistd.h>

namespace velmora::test
{

namespace
{
    std::mutex mutex;
    std::weak_ptr<JackServerLock> held;
    std::vector<JackServerLock::Keeper*> keepers;
}

JackServerLock::Keeper::Keeper()
{
    const std::lock_guard<std::mutex> guard (mutex);
    lock = held.lock();
    keepers.push_back (this);
}

JackServerLock::Keeper::~Keeper()
{
    const std::lock_guard<std::mutex> guard (mutex);
    keepers.erase (std::find (keepers.begin(), keepers.end(), this));
    lock.reset();
}

//==============================================================================
juce::String JackServerLock::getPath()
{
    return "/tmp/velmora-jack-servers-" + juce::String ((int) ::getuid()) + ".lock";
}

bool JackServerLock::isHeldByThisProcess()
{
    const std::lock_guard<std::mutex> guard (mutex);
    return ! held.expired();
}

JackServerLock::JackServerLock (int lockDescriptor)
    : descriptor (lockDescriptor)
{
}

JackServerLock::~JackServerLock()
{
    ::close (descriptor);    // closing lets go of the lock
}

std::shared_ptr<JackServerLock> JackServerLock::acquire (int timeoutMs, juce::String& error)
{
    const std::lock_guard<std::mutex> guard (mutex);

    if (auto lock = held.lock())
        return lock;

    // ctest runs the JACK tests it knows one at a time; one it does not know would spend its time-out
    // here, waiting for the others.
    const auto turn = juce::SystemStats::getEnvironmentVariable ("VELMORA_JACK_TURN", {});

    if (turn == "none")
    {
        error = "ctest does not run this test among its JACK tests: add its name to VELMORA_JACK_TESTS in tests/CMakeLists.txt";
        return {};
    }

    const auto path = getPath();
    const auto descriptor = ::open (path.toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);

    if (descriptor < 0)
    {
        error = "Could not open " + path;
        return {};
    }

    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (::flock (descriptor, LOCK_EX | LOCK_NB) != 0)
    {
        if (juce::Time::getMillisecondCounter() >= deadline)
        {
            ::close (descriptor);
            error = "Another process kept its JACK test servers running for " + juce::String (timeoutMs / 1000)
                      + " s (" + path + ")";
            return {};
        }

        juce::Thread::sleep (50);
    }

    // The test's own time-out starts here (ctest's TIMEOUT_AFTER_MATCH, see cmake/TestSuites.cmake):
    // JACK tests of other runs, such as other checkouts', may have kept this one waiting.
    if (turn == "ctest")
    {
        std::fputs ("\nJACK test servers: this test's turn\n", stdout);
        std::fflush (stdout);
    }

    std::shared_ptr<JackServerLock> lock (new JackServerLock (descriptor));
    held = lock;

    for (auto* keeper : keepers)
        keeper->lock = lock;

    return lock;
}

} // namespace velmora::test
