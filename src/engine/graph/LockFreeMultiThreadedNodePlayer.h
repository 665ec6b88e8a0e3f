#pragma once

#include "engine/graph/AudioThreadWaiter.h"
#include "engine/graph/Node.h"
#include "engine/graph/PreparedGraph.h"
#include "engine/graph/ReaderGate.h"
#include "engine/graph/WorkerScheduling.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <limits>
#include <functional>
#include <memory>
#include <mutex>

namespace graph
{

//==============================================================================
/**
    Plays a graph of nodes once per block, with worker threads from a pool helping the audio thread.

    The graph is built and prepared on the calling (message) thread by setNode() and left in a single
    pending slot. The audio thread takes it at the start of its next process() call with an atomic
    exchange; if the message thread is writing the slot at that moment, the audio thread keeps the
    graph it has for one more block. A graph that was replaced is freed on the message thread (at the
    next setNode(), clearNode() or destruction), never on the audio thread.

    In a block, every node is processed exactly once, after its inputs. The audio thread queues the
    nodes without inputs, wakes the pool and processes nodes itself. When none is left for it while
    workers still process the others, it sleeps (AudioThreadWaiter): the worker that processes the
    root, or queues a node, wakes it.

    Threads: one audio thread calls process(). Everything else belongs to the message thread, but
    may also come from another thread at the same time (a device that stops or starts on a thread of
    its own): those calls take turns, so that one never stops the workers another is starting.
    prepareToPlay() and clearNode() wait for a block in progress to end (the audio thread skips blocks
    meanwhile); setNode() never waits for the audio thread.
*/
class LockFreeMultiThreadedNodePlayer : private PreparedGraph::QueueListener
{
public:
    class ThreadPool;

    /** Makes the pool of worker threads for a player. */
    using ThreadPoolCreator = std::function<std::unique_ptr<ThreadPool> (LockFreeMultiThreadedNodePlayer&)>;

    explicit LockFreeMultiThreadedNodePlayer (ThreadPoolCreator);
    ~LockFreeMultiThreadedNodePlayer() override;

    //==============================================================================
    /** Prepares the graph under newRoot for the given rate and block size, which become the
        player's, and hands it to the audio thread. A graph handed over earlier and not yet taken is
        dropped. Returns false, keeping the playing graph, when the nodes form a cycle or a node is
        already part of a prepared graph.
    */
    bool setNode (std::unique_ptr<Node> newRoot, double sampleRate, int blockSize);

    /** Prepares the newest graph again for a new rate and block size and restarts the workers. */
    void prepareToPlay (double sampleRate, int blockSize);

    /** Stops the workers, frees the playing and the pending graph here, and starts the workers
        again. process() plays nothing until the next setNode().
    */
    void clearNode();

    /** Restarts the pool with that many workers (0: the audio thread works alone); does nothing when
        the count is unchanged.
    */
    void setNumThreads (int numThreads);
    int getNumThreads() const noexcept          { return numThreads; }

    /** The audio thread may have changed (a device started): the next block reads its scheduling
        policy and priority, and the workers follow (ThreadPool::getWorkerScheduling()).
    */
    void followAudioThread() noexcept               { audioThreadToRead.store (true); }

    /** The time all threads have spent processing nodes in the blocks played so far (up to the
        block before the last); for benchmarks and diagnostics: the process CPU beyond it was spent
        waiting, waking or playing blocks.
    */
    std::int64_t getTotalWorkNanoseconds() const noexcept   { return totalWorkNanoseconds.load (std::memory_order_relaxed); }

    /** True while the audio thread sleeps until workers finish its block; for tests. */
    bool isAudioThreadSleeping() const noexcept     { return audioThreadWaiter.isSleeping(); }

    double getSampleRate() const noexcept       { return sampleRate; }
    int getBlockSize() const noexcept           { return blockSize; }

    //==============================================================================
    /** Audio thread: takes a newly handed-over graph, if any, processes one block of at most the
        prepared block size and adds the root's audio output into output (as many channels as both
        have, over the frames processed). Returns the number of frames processed: 0 when there is no
        graph or the block was skipped. No locks, no allocation.

        The output is delivered here, while the graph is certain to be alive: once process() has
        returned, the message thread may re-prepare or free it.
    */
    int process (int numFrames, const AudioView& output) noexcept;

private:
    // PreparedGraph::QueueListener
    void nodeQueued() noexcept override;
    void nodeTaken() noexcept override;
    void nodeStarted (int slot) noexcept override;
    void takenNodeDone() noexcept override;
    void wakeWorkers (int numNodesQueued) noexcept override;

    // Audio thread.
    void takePendingGraph() noexcept;
    static void addToOutput (const AudioView& source, const AudioView& destination) noexcept;
    void processBlock (PreparedGraph&, int numFrames) noexcept;
    bool processQueuedNode (PreparedGraph&, int slot) noexcept;
    int getNumNodesNotStarted() const noexcept;

    // Worker threads, through the pool's helpers.
    bool processQueuedNodeOfPublishedGraph() noexcept;
    int getWorkerSlot() noexcept;

    // Message thread.
    struct Graphs
    {
        std::unique_ptr<PreparedGraph> pending, current, retired;
    };

    void stopProcessing() noexcept;
    void resumeProcessing() noexcept;
    Graphs takeAllGraphs() noexcept;

    // Held by the calls that change the graphs or the workers; never by the audio thread.
    std::mutex controlLock;

    std::unique_ptr<ThreadPool> pool;
    std::atomic<int> numThreads { 0 };
    std::atomic<double> sampleRate { 44100.0 };
    std::atomic<int> blockSize { 512 };

    // Hand-over: the message thread fills pendingGraph; the audio thread swaps it with its current
    // graph and leaves the old one in retiredGraph. slotBusy keeps both sides from writing at once.
    std::atomic<PreparedGraph*> pendingGraph { nullptr };
    std::atomic<PreparedGraph*> retiredGraph { nullptr };
    std::atomic_flag slotBusy = ATOMIC_FLAG_INIT;

    // Held by the audio thread for a whole block; held by the message thread to keep blocks out.
    std::atomic_flag processingBusy = ATOMIC_FLAG_INIT;
    PreparedGraph* currentGraph = nullptr;

    // What the workers see of the current graph.
    std::atomic<PreparedGraph*> publishedGraph { nullptr };
    ReaderGate workersInGraph;
    static constexpr int audioThreadSlot = 0;
    std::atomic<int> nextWorkerSlot { 0 };
    // Counted as the block goes on: nodes queued and threads busy with a node they took, kept
    // together as every thread touches them together at each node it takes; the nodes of the block
    // and how many of them each thread slot has started. Nodes are started far more often than taken
    // (a chain runs on one thread without queueing): a count shared by all threads, changed at every
    // node, cost the threads more than a light node itself, so each slot counts on a line of its own.
    alignas (64) std::atomic<int> numQueuedNodes { 0 };
    std::atomic<int> numBusyThreads { 0 };
    std::atomic<int> numNodesInBlock { 0 };

    struct alignas (64) SlotCount
    {
        std::atomic<int> count { 0 };
    };

    SlotCount numNodesStarted[PreparedGraph::numSlots];
    alignas (64) std::atomic<bool> blockInProgress { false };
    std::atomic<unsigned> blocksStarted { 0 };
    AudioThreadWaiter audioThreadWaiter;

    // The audio thread's scheduling, read by the audio thread itself at its first block after
    // followAudioThread(), and what its workers take from it.
    std::atomic<bool> audioThreadToRead { true };
    std::atomic<std::uint32_t> workerScheduling { WorkerScheduling().pack() };

    // The time all threads spent processing nodes in the block in progress, and in the one before.
    alignas (64) std::atomic<std::int64_t> blockWorkNanoseconds { 0 };
    std::atomic<std::int64_t> lastBlockWorkNanoseconds { 0 };
    std::atomic<std::int64_t> totalWorkNanoseconds { 0 };

    // How long the audio thread was away between its last two blocks (audio thread: when it left).
    std::atomic<std::int64_t> lastGapNanoseconds { std::numeric_limits<std::int64_t>::max() };
    std::chrono::steady_clock::time_point lastBlockEnd;
};

//==============================================================================
/**
    The worker threads of a player.

    The player asks for threads when it starts or restarts its workers, signals when nodes become
    ready (at the start of a block as many as there are nodes ready, when that is more than one; a
    node queued while the audio thread sleeps goes to the audio thread first) and, on the audio
    thread, calls waitForFinalNode() when it finds nothing to do while the root is not yet processed.
    Workers call processNextFreeNode() in a loop and decide themselves how to wait when it finds
    nothing.
*/
class LockFreeMultiThreadedNodePlayer::ThreadPool
{
public:
    explicit ThreadPool (LockFreeMultiThreadedNodePlayer& owner) : player (owner) {}
    virtual ~ThreadPool() = default;

    /** Message thread: starts that many worker threads (a pool may start fewer). */
    virtual void createThreads (int numThreads) = 0;

    /** Message thread: stops and joins every worker. */
    virtual void clearThreads() = 0;

    // Audio or worker thread, real-time safe.
    virtual void signalOne() = 0;
    virtual void signal (int numNodesReady) = 0;
    virtual void signalAll() = 0;

    /** Audio thread: nothing is queued for it while workers finish the block. Returns when the
        root is processed or a node is queued, or earlier (the player asks again); a pool may spin
        briefly and then calls sleepUntilFinalNodeOrQueuedNode(). No lock, no allocation.
    */
    virtual void waitForFinalNode() = 0;

protected:
    //==============================================================================
    // Helpers for the pool's threads; real-time safe, none of them waits.

    /** Processes a queued node (and the nodes it readies for this thread); false when none was queued. */
    bool processNextFreeNode() noexcept             { return player.processQueuedNodeOfPublishedGraph(); }

    /** True while nodes are queued for processing. */
    bool hasQueuedNodes() const noexcept            { return player.numQueuedNodes.load() > 0; }

    /** How many nodes are queued for processing. */
    int getNumQueuedNodes() const noexcept          { return player.numQueuedNodes.load(); }

    /** True while the block in progress may still queue a node for a thread that has none: while
        more of its nodes are not started than threads are busy with nodes (a busy thread goes on
        with one node it readies itself, and queues only the others). A worker without nodes spins
        for more only while this holds; otherwise it can only burn the processor until it sleeps.
    */
    bool hasWorkLeftForIdleThreads() const noexcept
    {
        return player.blockInProgress.load (std::memory_order_acquire)
            && player.getNumNodesNotStarted() > player.numBusyThreads.load (std::memory_order_relaxed);
    }

    /** True when the player has a graph. */
    bool hasCurrentGraph() const noexcept           { return player.publishedGraph.load() != nullptr; }

    /** True when no block is in progress or its root has been processed. */
    bool isFinalNodeProcessed() const noexcept      { return ! player.blockInProgress.load (std::memory_order_acquire); }

    /** The policy and priority a real-time worker should run at now: just below the audio thread's
        (WorkerScheduling::belowAudioThread), normal until the audio thread has played a block.
    */
    WorkerScheduling getWorkerScheduling() const noexcept
    {
        return WorkerScheduling::unpack (player.workerScheduling.load (std::memory_order_relaxed));
    }

    /** Audio thread: sleeps without using the processor until the root is processed or a node is
        queued (at once when either has happened already); may return earlier.
    */
    void sleepUntilFinalNodeOrQueuedNode() noexcept;

    /** False while the graph is so light that waking a worker (a system call, and the wait for a
        thread that has to be scheduled first) costs more than it could take off the audio thread:
        while the last block's nodes took less than 50 microseconds in all. Pools then leave their
        sleeping workers alone and the audio thread plays the block by itself.
    */
    bool isWorthWakingWorkers() const noexcept;

    /** The time all threads spent processing nodes in the last block played. */
    std::chrono::nanoseconds getLastBlockWork() const noexcept
    {
        return std::chrono::nanoseconds (player.lastBlockWorkNanoseconds.load (std::memory_order_relaxed));
    }

    /** True while the audio thread came back for its last block within that time after it had
        finished the one before (blocks back to back, or a device whose load leaves hardly a gap):
        a worker waiting that long for the next block costs less than being woken for it.
    */
    bool areBlocksWithin (std::chrono::nanoseconds gap) const noexcept
    {
        return player.lastGapNanoseconds.load (std::memory_order_relaxed) <= gap.count();
    }

    /** Changes whenever the audio thread starts a block. */
    unsigned getNumBlocksStarted() const noexcept   { return player.blocksStarted.load (std::memory_order_relaxed); }

    /** Worker: moves the calling thread to getWorkerScheduling() when that differs from applied, the
        scheduling it last took (at normal priority when the system refuses real-time), and notes it
        there. One atomic load when nothing changed.
    */
    void followAudioThread (WorkerScheduling& applied) const noexcept;

    LockFreeMultiThreadedNodePlayer& player;
};

} // namespace graph
