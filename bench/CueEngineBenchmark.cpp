// Measures how long the cue engine takes from a GO to the start of the cue's action on the message
// thread: the GO starts the cue, the engine's 5 ms tick posts the action, the message loop delivers
// it. Prints the distribution of the delays over many GOs (one at a time, each after the run before
// has ended) and whether the 99th percentile stays under the goal of 6 ms: one engine period plus
// the hand-over. Pre-waits add their own time on top and are measured by the unit tests. Run by hand:
//   velmora_cue_engine_bench [GOs]        (default: 1000)

#include "BenchSession.h"
#include "Percentile.h"

#include "app/DataModule.h"
#include "cues/CueListManager.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{

constexpr double goalMs = 6.0;

/** Records when its action ran. */
struct TimedCue  : public Cue
{
    TimedCue() : Cue (0) {}

    bool perform (CueListManager&, DataModule&) override
    {
        actionMs = juce::Time::getMillisecondCounterHiRes();
        performed.signal();
        return true;
    }

    std::atomic<double> actionMs { 0 };
    juce::WaitableEvent performed;
};

/** Gives the GOs from its own thread through the message queue, so that the message thread runs the
    program's real dispatch loop, which wakes as soon as a message is posted. */
class GoDriver  : public juce::Thread
{
public:
    GoDriver (CueList& l, TimedCue& c, int n) : juce::Thread ("GO driver"), list (l), cue (c), numGos (n) {}

    void run() override
    {
        juce::Random random;

        for (int i = 0; i < numGos && ! threadShouldExit(); ++i)
        {
            // GOs land at every phase of the engine's period.
            sleep (random.nextInt (6));
            auto go = std::make_shared<std::atomic<double>> (0.0);
            cue.performed.reset();

            juce::MessageManager::callAsync ([this, go]
            {
                *go = juce::Time::getMillisecondCounterHiRes();
                list.fireCue (&cue, false);
            });

            if (! cue.performed.wait (10000))
            {
                failed = true;
                break;
            }

            delays.push_back (cue.actionMs - go->load());

            while (list.getNumRunningCues() > 0)
                sleep (1);
        }

        juce::MessageManager::callAsync ([] { juce::MessageManager::getInstance()->stopDispatchLoop(); });
    }

    CueList& list;
    TimedCue& cue;
    const int numGos;
    std::vector<double> delays;
    bool failed = false;
};

int run (int numGos)
{
    DataModule::Ptr dataModule (new DataModule());
    auto& list = *dataModule->getCueListManager().addCueList();
    auto* cue = new TimedCue();
    list.insertCue (cue, 0, false);

    GoDriver driver (list, *cue, numGos);
    driver.startThread();
    juce::MessageManager::getInstance()->runDispatchLoop();
    driver.stopThread (10000);

    if (driver.failed || driver.delays.empty())
    {
        std::printf ("an action never ran\n");
        return 1;
    }

    auto& delays = driver.delays;
    std::sort (delays.begin(), delays.end());
    std::printf ("GO to action over %d GOs (ms): min %.2f  p50 %.2f  p90 %.2f  p99 %.2f  max %.2f\n", (int) delays.size(),
                 delays.front(), percentile (delays, 50), percentile (delays, 90), percentile (delays, 99), delays.back());

    std::printf ("  delay (ms)    GOs\n");

    for (int bucket = 0; bucket <= (int) delays.back(); ++bucket)
        if (const auto count = std::count_if (delays.begin(), delays.end(), [bucket] (double d) { return (int) d == bucket; }))
            std::printf ("  %3d to %3d  %5d\n", bucket, bucket + 1, (int) count);

    printP99Goal (delays, goalMs);
    return 0;
}

} // namespace

int main (int argc, char** argv)
{
    BenchSession session;

    if (! session.start (false))
        return 1;

    return run (argc > 1 ? std::max (1, std::atoi (argv[1])) : 1000);
}
