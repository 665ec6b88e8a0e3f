#include "OutputBuffer.h"
#include "ProbeNode.h"
#include "SummingNode.h"
#include "ThreadState.h"
#include "WaitUntil.h"

#include "engine/graph/LockFreeMultiThreadedNodePlayer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace graph::test
{
namespace
{

// A pool of its own, written against the pool interface only, that records what the player asks.
class RecordingPool : public LockFreeMultiThreadedNodePlayer::ThreadPool
{
public:
    RecordingPool (LockFreeMultiThreadedNodePlayer& player, std::vector<std::string>& callLog)
        : ThreadPool (player), calls (callLog)
    {
    }

    ~RecordingPool() override
    {
        clearThreads();
    }

    void createThreads (int numThreads) override
    {
        calls.push_back ("create " + std::to_string (numThreads));
        threadsShouldExit = false;

        for (int i = 0; i < numThreads; ++i)
            threads.emplace_back ([this]
            {
                while (! threadsShouldExit.load())
                    if (! processNextFreeNode() && ! hasQueuedNodes())
                        std::this_thread::yield();
            });
    }

    void clearThreads() override
    {
        calls.push_back ("clear");
        threadsShouldExit = true;

        for (auto& thread : threads)
            thread.join();

        threads.clear();
    }

    void signalOne() override               { signal (1); }
    void signalAll() override               { signal ((int) threads.size()); }

    void signal (int numNodesReady) override
    {
        numSignals.fetch_add (1);
        numNodesSignalled.fetch_add (numNodesReady);
    }

    void waitForFinalNode() override
    {
        // Only asked while a graph plays; its root may have been finished by a worker just now.
        if (! hasCurrentGraph())
            numWrongWaits.fetch_add (1);

        numWaits.fetch_add (1);
        sleepUntilFinalNodeOrQueuedNode();
    }

    bool workLeftForIdleThreads() const noexcept    { return hasWorkLeftForIdleThreads(); }
    bool blocksWithin (std::chrono::nanoseconds gap) const noexcept  { return areBlocksWithin (gap); }

    std::vector<std::string>& calls;
    std::atomic<int> numSignals { 0 }, numNodesSignalled { 0 }, numWrongWaits { 0 }, numWaits { 0 };

private:
    std::vector<std::thread> threads;
    std::atomic<bool> threadsShouldExit { false };
};

struct ThreadPoolInterfaceTest : public ::testing::Test
{
    LockFreeMultiThreadedNodePlayer::ThreadPoolCreator creator()
    {
        return [this] (LockFreeMultiThreadedNodePlayer& player) -> std::unique_ptr<LockFreeMultiThreadedNodePlayer::ThreadPool>
        {
            auto made = std::make_unique<RecordingPool> (player, calls);
            pool = made.get();
            return made;
        };
    }

    std::vector<std::string> takeCalls()
    {
        return std::exchange (calls, {});
    }

    /** Plays blocks of 64 frames on a thread of its own, the audio thread, whose id it notes
        first; returns how many were played whole. A lost wake-up leaves that thread asleep for
        good: the test then runs into its time limit.
    */
    int playOnAudioThread (LockFreeMultiThreadedNodePlayer& player, int numBlocks, const std::function<void()>& beforeEachBlock)
    {
        int numPlayed = 0;

        std::thread audioThread ([&]
        {
            audioThreadId = currentThreadId();
            OutputBuffer output (1, 64);

            for (int block = 0; block < numBlocks; ++block)
            {
                beforeEachBlock();

                if (player.process (64, output.cleared()) == 64)
                    ++numPlayed;
            }
        });

        audioThread.join();
        return numPlayed;
    }

    bool isOnAudioThread() const        { return currentThreadId() == audioThreadId.load(); }

    /** Waits until the player's audio thread sleeps, in the system, not spinning. */
    bool waitUntilAudioThreadSleeps (const LockFreeMultiThreadedNodePlayer& player)
    {
        return waitUntil ([&] { return player.isAudioThreadSleeping() && threadState (audioThreadId) == 'S'; });
    }

    using Calls = std::vector<std::string>;

    std::vector<std::string> calls;
    RecordingPool* pool = nullptr;
    ProbeNode::Log log;
    std::atomic<pid_t> audioThreadId { 0 };
};

TEST_F (ThreadPoolInterfaceTest, ThePlayerRestartsItsWorkersWhenItHasTo)
{
    {
        LockFreeMultiThreadedNodePlayer player (creator());
        EXPECT_EQ (player.getNumThreads(), 0);
        EXPECT_EQ (takeCalls(), Calls {});

        player.setNumThreads (3);
        EXPECT_EQ (player.getNumThreads(), 3);
        EXPECT_EQ (takeCalls(), (Calls { "clear", "create 3" }));

        player.setNumThreads (3);
        EXPECT_EQ (takeCalls(), Calls {});

        player.setNode (std::make_unique<ProbeNode> (1, 2, 1.0f, log), 48000.0, 64);
        EXPECT_EQ (takeCalls(), Calls {});

        player.prepareToPlay (44100.0, 128);
        EXPECT_EQ (takeCalls(), (Calls { "clear", "create 3" }));

        player.clearNode();
        EXPECT_EQ (takeCalls(), (Calls { "clear", "create 3" }));

        player.setNumThreads (-2);
        EXPECT_EQ (player.getNumThreads(), 0);
        EXPECT_EQ (takeCalls(), (Calls { "clear", "create 0" }));
    }

    ASSERT_FALSE (calls.empty());
    EXPECT_EQ (calls.front(), "clear");
}

TEST_F (ThreadPoolInterfaceTest, AnOutsidePoolHelpsAndIsSignalledForEveryBlockWithSeveralNodesReady)
{
    LockFreeMultiThreadedNodePlayer player (creator());
    player.setNumThreads (2);

    auto root = std::make_unique<ProbeNode> (100, 1, 0.0f, log);
    std::vector<std::shared_ptr<ProbeNode>> sources;

    for (int i = 1; i <= 5; ++i)
    {
        sources.push_back (std::make_shared<ProbeNode> ((std::size_t) i, 1, (float) i, log));
        ASSERT_TRUE (root->addAudioConnection (sources.back(), { 0, 0 }));
    }

    ASSERT_TRUE (player.setNode (std::move (root), 48000.0, 64));
    OutputBuffer output (1, 64);

    for (int block = 0; block < 50; ++block)
    {
        ASSERT_EQ (player.process (64, output.cleared()), 64);
        EXPECT_EQ (output.get (0, 63), 15.0f);
    }

    // Five sources ready at the start of each block; nothing else is ever queued in this graph.
    EXPECT_EQ (pool->numSignals.load(), 50);
    EXPECT_EQ (pool->numNodesSignalled.load(), 250);
    EXPECT_EQ (pool->numWrongWaits.load(), 0);

    for (auto& source : sources)
        EXPECT_EQ (source->getNumProcessCalls(), 50);

    // A chain has one node ready at a time: no signals at all.
    auto chainRoot = std::make_unique<ProbeNode> (200, 1, 1.0f, log);
    ASSERT_TRUE (chainRoot->addAudioConnection (std::make_shared<ProbeNode> (201, 1, 1.0f, log), { 0, 0 }));
    ASSERT_TRUE (player.setNode (std::move (chainRoot), 48000.0, 64));

    for (int block = 0; block < 10; ++block)
        ASSERT_EQ (player.process (64, output.cleared()), 64);

    EXPECT_EQ (pool->numSignals.load(), 50);
}

/** A node that tells what it sees while it is processed. */
class LookingNode : public SummingNode
{
public:
    LookingNode (std::size_t nodeID, std::function<void()> lookAround)
        : SummingNode (nodeID, 1), look (std::move (lookAround)) {}

protected:
    void processSum (ProcessContext&) noexcept override   { look(); }

private:
    std::function<void()> look;
};

TEST_F (ThreadPoolInterfaceTest, IdleThreadsAreToldWhetherTheBlockCanStillQueueANodeForThem)
{
    // Played by the audio thread alone, so that the order is fixed: three sources, then the root
    // that sums them. Before that, workers play blocks too: each thread counts the nodes it starts
    // apart, and a block must not see what other threads counted in the blocks before.
    LockFreeMultiThreadedNodePlayer player (creator());
    std::vector<bool> seen;
    std::atomic<bool> alone { false };
    std::atomic<int> numRunByWorkers { 0 };

    const auto lookAround = [&]
    {
        if (alone.load())
            seen.push_back (pool->workLeftForIdleThreads());
        else if (! isOnAudioThread())
            numRunByWorkers.fetch_add (1);
    };

    auto root = std::make_unique<LookingNode> (100, lookAround);

    for (std::size_t i = 1; i <= 3; ++i)
        ASSERT_TRUE (root->addAudioConnection (std::make_shared<LookingNode> (i, lookAround), { 0, 0 }));

    ASSERT_TRUE (player.setNode (std::move (root), 48000.0, 64));
    EXPECT_FALSE (pool->workLeftForIdleThreads());

    // A worker may wait a while for a processor on a busy machine.
    player.setNumThreads (3);
    const auto start = std::chrono::steady_clock::now();

    while (numRunByWorkers.load() < 20 && std::chrono::steady_clock::now() - start < std::chrono::seconds (20))
        playOnAudioThread (player, 10, [] {});

    ASSERT_GE (numRunByWorkers.load(), 20) << "no worker took a node";
    player.setNumThreads (0);
    alone = true;

    OutputBuffer output (1, 64);

    for (int block = 0; block < 3; ++block)
    {
        seen.clear();
        ASSERT_EQ (player.process (64, output.cleared()), 64);

        // While the first two sources are processed, other sources are left for other threads; the
        // last source's thread goes on with the root itself, and between blocks there is nothing.
        EXPECT_EQ (seen, (std::vector<bool> { true, true, false, false })) << "block " << block;
        EXPECT_FALSE (pool->workLeftForIdleThreads());
    }
}

TEST_F (ThreadPoolInterfaceTest, ThePoolLearnsHowCloselyTheAudioThreadsBlocksFollowEachOther)
{
    using namespace std::chrono_literals;

    LockFreeMultiThreadedNodePlayer player (creator());
    ASSERT_TRUE (player.setNode (std::make_unique<LookingNode> (1, [] {}), 48000.0, 64));
    OutputBuffer output (1, 64);

    // Nothing is known before two blocks have been played.
    EXPECT_FALSE (pool->blocksWithin (1h));
    ASSERT_EQ (player.process (64, output.cleared()), 64);
    EXPECT_FALSE (pool->blocksWithin (1h));

    // Back to back: the gap is next to nothing (bounded generously for a busy machine).
    for (int block = 0; block < 3; ++block)
        ASSERT_EQ (player.process (64, output.cleared()), 64);

    EXPECT_TRUE (pool->blocksWithin (50ms));

    // After a pause the gap is at least that long, and no longer than the two blocks around it took.
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ (player.process (64, output.cleared()), 64);
    std::this_thread::sleep_for (100ms);
    ASSERT_EQ (player.process (64, output.cleared()), 64);
    const auto elapsed = std::chrono::steady_clock::now() - start;

    EXPECT_FALSE (pool->blocksWithin (99ms));
    EXPECT_TRUE (pool->blocksWithin (elapsed));
}

} // namespace
} // namespace graph::test

namespace graph::test
{
namespace
{

TEST_F (ThreadPoolInterfaceTest, TheAudioThreadSleepsWhileAWorkerFinishesItsBlockAndIsWokenByIt)
{
    // Two sources and the root that sums them. The audio thread holds on to the source it took
    // until a worker has started the other, so a worker always processes one source and readies
    // the root, which it then processes itself; it holds its source until the audio thread, with
    // nothing left to do, sleeps in the system.
    constexpr int numBlocks = 20;
    LockFreeMultiThreadedNodePlayer player (creator());
    player.setNumThreads (1);

    std::atomic<int> numStarted { 0 }, numSeenSleeping { 0 }, numTimedOut { 0 };

    const auto lookAround = [&]
    {
        numStarted.fetch_add (1);

        if (isOnAudioThread())
        {
            if (! waitUntil ([&] { return numStarted.load() == 2; }))
                numTimedOut.fetch_add (1);
        }
        else if (waitUntilAudioThreadSleeps (player))
        {
            numSeenSleeping.fetch_add (1);
        }
        else
        {
            numTimedOut.fetch_add (1);
        }
    };

    auto root = std::make_unique<SummingNode> (100, 1);

    for (std::size_t i = 1; i <= 2; ++i)
        ASSERT_TRUE (root->addAudioConnection (std::make_shared<LookingNode> (i, lookAround), { 0, 0 }));

    ASSERT_TRUE (player.setNode (std::move (root), 48000.0, 64));

    EXPECT_EQ (playOnAudioThread (player, numBlocks, [&] { numStarted = 0; }), numBlocks);
    EXPECT_EQ (numTimedOut.load(), 0);
    EXPECT_EQ (numSeenSleeping.load(), numBlocks);
    EXPECT_GE (pool->numWaits.load(), numBlocks);
    EXPECT_FALSE (player.isAudioThreadSleeping());
}

TEST_F (ThreadPoolInterfaceTest, ANodeQueuedWhileTheAudioThreadSleepsGoesToTheAudioThread)
{
    // Two sources, each read by both A and B, which the root sums. As above, a worker processes
    // the second source to finish, once the audio thread sleeps; it readies A and B, keeps one and
    // queues the other. The worker holds its node until the other one is processed: only the
    // audio thread can do that, so it must be woken for the queued node, and not the pool.
    constexpr int numBlocks = 20;
    LockFreeMultiThreadedNodePlayer player (creator());
    player.setNumThreads (1);

    std::atomic<int> numSourcesStarted { 0 }, numReadersDone { 0 }, numReadersOnAudioThread { 0 }, numTimedOut { 0 };
    const auto expect = [&] (bool held) { if (! held) numTimedOut.fetch_add (1); };

    const auto source = [&]
    {
        numSourcesStarted.fetch_add (1);

        if (isOnAudioThread())
            expect (waitUntil ([&] { return numSourcesStarted.load() == 2; }));
        else
            expect (waitUntilAudioThreadSleeps (player));
    };

    const auto reader = [&]
    {
        if (isOnAudioThread())
            numReadersOnAudioThread.fetch_add (1);
        else
            expect (waitUntil ([&] { return numReadersDone.load() == 1; }));

        numReadersDone.fetch_add (1);
    };

    auto root = std::make_unique<SummingNode> (100, 1);
    std::vector<std::shared_ptr<LookingNode>> sources { std::make_shared<LookingNode> (1, source),
                                                        std::make_shared<LookingNode> (2, source) };

    for (std::size_t id : { 3, 4 })
    {
        auto readerNode = std::make_shared<LookingNode> (id, reader);

        for (auto& sourceNode : sources)
            ASSERT_TRUE (readerNode->addAudioConnection (sourceNode, { 0, 0 }));

        ASSERT_TRUE (root->addAudioConnection (readerNode, { 0, 0 }));
    }

    ASSERT_TRUE (player.setNode (std::move (root), 48000.0, 64));

    const auto newBlock = [&]
    {
        numSourcesStarted = 0;
        numReadersDone = 0;
    };

    EXPECT_EQ (playOnAudioThread (player, numBlocks, newBlock), numBlocks);
    EXPECT_EQ (numTimedOut.load(), 0);
    EXPECT_EQ (numReadersOnAudioThread.load(), numBlocks);

    // The pool hears of the two sources at the start of each block, and of nothing else.
    EXPECT_EQ (pool->numSignals.load(), numBlocks);
    EXPECT_EQ (pool->numNodesSignalled.load(), 2 * numBlocks);
}

} // namespace
} // namespace graph::test
