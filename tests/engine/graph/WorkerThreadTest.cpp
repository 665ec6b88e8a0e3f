// How the library's pools run their workers: never at or above the audio thread's priority, with
// denormals flushed to zero, and asleep in the system once blocks stop coming.

#include "StrategyName.h"
#include "SummingNode.h"
#include "OutputBuffer.h"
#include "ThreadState.h"
#include "WaitUntil.h"

#include "engine/graph/LockFreeMultiThreadedNodePlayer.h"
#include "engine/graph/ThreadPoolStrategy.h"
#include "engine/graph/WorkerScheduling.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>

#if defined (__x86_64__) || defined (__i386__)
 #include <immintrin.h>
#endif

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <set>
#include <thread>

namespace graph::test
{
namespace
{

TEST (WorkerScheduling, IsOneRealTimeStepBelowTheAudioThreadOrNormal)
{
    const auto minFifo = sched_get_priority_min (SCHED_FIFO), minRr = sched_get_priority_min (SCHED_RR);

    const std::pair<WorkerScheduling, WorkerScheduling> cases[] = {
        { { SCHED_OTHER, 0 }, { SCHED_OTHER, 0 } },
        { { SCHED_BATCH, 0 }, { SCHED_OTHER, 0 } },
        { { SCHED_FIFO, 70 }, { SCHED_FIFO, 69 } },
        { { SCHED_RR, 10 }, { SCHED_RR, 9 } },
        { { SCHED_FIFO, minFifo + 1 }, { SCHED_FIFO, minFifo } },
        { { SCHED_FIFO, minFifo }, { SCHED_OTHER, 0 } },  // no real-time step below the lowest
        { { SCHED_RR, minRr }, { SCHED_OTHER, 0 } },
    };

    for (const auto& [audio, worker] : cases)
    {
        EXPECT_EQ (WorkerScheduling::belowAudioThread (audio), worker) << audio.policy << "/" << audio.priority;
        EXPECT_EQ (WorkerScheduling::unpack (audio.pack()), audio);
    }
}

//==============================================================================
/** A node that keeps its thread busy for a while (so that workers get some of its kind) and notes how
    the threads other than the audio thread that ran it were scheduled, and whether they flush
    denormals. */
class WitnessNode : public SummingNode
{
public:
    struct Log
    {
        std::mutex lock;
        std::thread::id audioThread;
        std::set<std::pair<int, int>> workerScheduling;
        std::atomic<int> workerBlocks { 0 }, workerBlocksKeepingDenormals { 0 };
    };

    WitnessNode (std::size_t nodeID, Log& l) : SummingNode (nodeID, 2), log (l) {}

protected:
    void processSum (ProcessContext&) noexcept override
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds (200);

        while (std::chrono::steady_clock::now() < until)
            ;

        if (std::this_thread::get_id() == log.audioThread)
            return;

        ++log.workerBlocks;

       #if defined (__x86_64__) || defined (__i386__)
        if ((_mm_getcsr() & 0x8040) != 0x8040)
            ++log.workerBlocksKeepingDenormals;
       #endif

        const auto own = WorkerScheduling::ofCallingThread();
        const std::lock_guard<std::mutex> guard (log.lock);
        log.workerScheduling.insert ({ own.policy, own.priority });
    }

private:
    Log& log;
};

/** True when this process may run threads at real-time priority. */
bool canUseRealTime()
{
    sched_param parameters {};
    parameters.sched_priority = sched_get_priority_min (SCHED_FIFO);
    std::atomic<bool> allowed { false };

    std::thread probe ([&]
    {
        allowed = pthread_setschedparam (pthread_self(), SCHED_FIFO, &parameters) == 0;
    });

    probe.join();
    return allowed;
}

/** The ids of this process's threads. */
std::set<pid_t> getThreadIds()
{
    std::set<pid_t> ids;

    for (auto& entry : std::filesystem::directory_iterator ("/proc/self/task"))
        ids.insert ((pid_t) std::stoi (entry.path().filename().string()));

    return ids;
}

/** Plays blocks of a wide graph of witness nodes back to back on an "audio thread" of the given
    scheduling, until workers have run some of them (on a busy machine a woken worker may wait a while
    for a processor). With afterPlaying, calls it with the ids of the workers before the player goes. */
void playOnAudioThread (ThreadPoolStrategy strategy, WorkerScheduling audioScheduling, WitnessNode::Log& log,
                        const std::function<void (const std::set<pid_t>&)>& afterPlaying = {})
{
    constexpr int maxBlocks = 20000, wantedWorkerBlocks = 20, blockSize = 64;

    const auto threadsBefore = getThreadIds();
    LockFreeMultiThreadedNodePlayer player (getPoolCreatorFunction (strategy));
    player.setNumThreads (3);

    std::set<pid_t> workers;

    for (auto id : getThreadIds())
        if (threadsBefore.count (id) == 0)
            workers.insert (id);

    auto root = std::make_unique<WitnessNode> (1, log);

    for (std::size_t i = 0; i < 8; ++i)
        ASSERT_TRUE (root->addAudioConnection (std::make_shared<WitnessNode> (10 + i, log), { 0, 0 }));

    ASSERT_TRUE (player.setNode (std::move (root), 48000.0, blockSize));

    std::thread audio ([&]
    {
        log.audioThread = std::this_thread::get_id();
        ASSERT_TRUE (audioScheduling.applyToCallingThread());

        OutputBuffer output (2, blockSize);

        for (int block = 0; block < maxBlocks && log.workerBlocks.load() < wantedWorkerBlocks; ++block)
            player.process (blockSize, output.cleared());
    });

    audio.join();

    if (afterPlaying)
        afterPlaying (workers);
}

struct WorkerThreadTest : public ::testing::TestWithParam<ThreadPoolStrategy> {};

TEST_P (WorkerThreadTest, WorkersStayBelowARealTimeAudioThreadAndFlushDenormals)
{
    if (! canUseRealTime())
        GTEST_SKIP() << "this process may not use real-time scheduling";

    const auto strategy = GetParam();
    WitnessNode::Log log;
    playOnAudioThread (strategy, { SCHED_FIFO, 20 }, log);

    ASSERT_GT (log.workerBlocks.load(), 0) << "no node ran on a worker";
    EXPECT_EQ (log.workerBlocksKeepingDenormals.load(), 0);

    // Workers take the scheduling at the first block; what ran before that ran at normal priority.
    const std::pair<int, int> expected = strategy == ThreadPoolStrategy::semaphore ? std::pair (SCHED_OTHER, 0)
                                                                                   : std::pair (SCHED_FIFO, 19);
    EXPECT_EQ (log.workerScheduling.count (expected), 1u);

    for (auto [policy, priority] : log.workerScheduling)
        EXPECT_TRUE (policy == SCHED_OTHER || priority < 20) << "a worker ran at " << policy << "/" << priority;
}

TEST_P (WorkerThreadTest, WorkersOfANormalAudioThreadRunAtNormalPriority)
{
    WitnessNode::Log log;
    playOnAudioThread (GetParam(), { SCHED_OTHER, 0 }, log);

    ASSERT_GT (log.workerBlocks.load(), 0) << "no node ran on a worker";
    EXPECT_EQ (log.workerScheduling, (std::set<std::pair<int, int>> { { SCHED_OTHER, 0 } }));
}

TEST_P (WorkerThreadTest, WorkersWaitingForTheNextBlockSleepOnceNoneComes)
{
    // Blocks back to back keep real-time workers awake between blocks; when the blocks stop, every
    // worker must end up asleep in the system rather than spinning on.
    WitnessNode::Log log;
    playOnAudioThread (GetParam(), { SCHED_OTHER, 0 }, log, [] (const std::set<pid_t>& workers)
    {
        ASSERT_EQ (workers.size(), 3u);

        for (auto id : workers)
            EXPECT_TRUE (waitUntil ([id] { return threadState (id) == 'S'; })) << "worker " << id << " never slept";
    });

    EXPECT_GT (log.workerBlocks.load(), 0) << "no node ran on a worker";
}

INSTANTIATE_TEST_SUITE_P (AllPools, WorkerThreadTest,
                          ::testing::Values (ThreadPoolStrategy::realTime, ThreadPoolStrategy::hybrid,
                                             ThreadPoolStrategy::semaphore),
                          [] (const auto& info) { return strategyName (info.param); });

} // namespace
} // namespace graph::test
