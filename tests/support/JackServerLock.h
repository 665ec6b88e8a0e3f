#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace velmora::test
{

/** Lets one process of the machine's user at a time run JACK test servers.

    JACK keeps some state per user rather than per server: a jackd that stops removes the metadata
    store under /dev/shm that every other server and client of the user is using, and those then crash.
    So JACK test servers of different processes (tests run side by side, other checkouts, CI) must not
    overlap. The lock is a lock file held with flock: it goes with the process that holds it, also when
    that process is killed. Within the holding process every server shares the one lock.
*/
class JackServerLock
{
public:
    ~JackServerLock();

    /** The process's hold on the lock, waiting for other processes to let go of it; none, with the
        reason in error, when it does not come free within the time-out, or when ctest runs the process
        as a test outside its JACK tests (VELMORA_JACK_TURN is "none"; see cmake/TestSuites.cmake).
    */
    static std::shared_ptr<JackServerLock> acquire (int timeoutMs, juce::String& error);

    /** The lock file: one per user, as JACK's own shared state is. */
    static juce::String getPath();

    /** True while something of this process (a server, a keeper) holds the lock. */
    static bool isHeldByThisProcess();

    /** While it lives, the process keeps the lock whenever it holds it, also once its servers have
        stopped. A program under test that lost its server opens a server of that name again as soon
        as one answers: while such a program runs, the next test's server must not start.
    */
    class Keeper
    {
    public:
        Keeper();
        ~Keeper();

    private:
        friend class JackServerLock;
        std::shared_ptr<JackServerLock> lock;

        JUCE_DECLARE_NON_COPYABLE (Keeper)
    };

private:
    explicit JackServerLock (int descriptor);

    const int descriptor;

    JUCE_DECLARE_NON_COPYABLE (JackServerLock)
};

} // namespace velmora::test
