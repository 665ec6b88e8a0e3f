/*
 * Plays a prepared graph block by block on the audio thread while pool workers help with its
 * queued nodes. setNode() leaves a new graph in pendingGraph; process() swaps it in between
 * blocks, publishes it to the workers and parks the old one in retiredGraph, to be freed later by
 * a control method once no worker is inside it. Control methods serialise on controlLock, and
 * those that replace everything clear the threads, stop processing and only then take the graphs.
 * Within a block, blockInProgress stays true until some thread has processed the root.
 */
#include "engine/graph/LockFreeMultiThreadedNodePlayer.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <thread>

namespace graph
{

LockFreeMultiThreadedNodePlayer::LockFreeMultiThreadedNodePlayer (ThreadPoolCreator createPool)
    : pool (createPool (*this))
{
    assert (pool != nullptr);
}

LockFreeMultiThreadedNodePlayer::~LockFreeMultiThreadedNodePlayer()
{
    const std::lock_guard<std::mutex> lock (controlLock);
    // Workers go first, then the audio thread is shut out for good, as the flag is not released
    // again. Discarding the result of takeAllGraphs() frees the graphs.
    pool->clearThreads();
    stopProcessing();
    takeAllGraphs();
}

//==============================================================================
bool LockFreeMultiThreadedNodePlayer::setNode (std::unique_ptr<Node> newRoot, double newSampleRate, int newBlockSize)
{
    const std::lock_guard<std::mutex> lock (controlLock);
    // Prepared before the slot is taken, so the audio thread goes on playing meanwhile; a refused
    // graph leaves the current one and the settings as they were.
    auto graph = PreparedGraph::create (std::move (newRoot), { newSampleRate, newBlockSize }, *this);

    if (graph == nullptr)
        return false;

    sampleRate = newSampleRate;
    blockSize = newBlockSize;

    // The audio thread only holds the slot for a few instructions.
    while (slotBusy.test_and_set (std::memory_order_acquire))
        std::this_thread::yield();

    // A graph still pending never reached the audio thread; a retired one may still have workers in it.
    std::unique_ptr<PreparedGraph> untaken (pendingGraph.exchange (graph.release()));
    // Emptied in the same hold of the slot that fills pendingGraph, so the audio thread has room
    // to park the graph it replaces.
    std::unique_ptr<PreparedGraph> retired (retiredGraph.exchange (nullptr));
    slotBusy.clear (std::memory_order_release);

    // Waits with the slot already released, so the audio thread can swap meanwhile. The retired
    // graph is destroyed on return, after the last worker has left it.
    if (retired != nullptr)
        workersInGraph.waitForReaders();

    return true;
}

void LockFreeMultiThreadedNodePlayer::prepareToPlay (double newSampleRate, int newBlockSize)
{
    const std::lock_guard<std::mutex> lock (controlLock);
    pool->clearThreads();
    stopProcessing();

    sampleRate = newSampleRate;
    blockSize = newBlockSize;
    followAudioThread();

    auto graphs = takeAllGraphs();
    // A pending graph was set later than the current one, so it wins even though it has not played
    // yet.
    auto& newest = graphs.pending != nullptr ? graphs.pending : graphs.current;

    if (newest != nullptr)
    {
        // The root has to leave its graph before the old graphs are destroyed, as it is prepared
        // again below.
        auto root = newest->releaseRoot();
        graphs = {};

        // The nodes were prepared together before, so they cannot be refused now.
        auto graph = PreparedGraph::create (std::move (root), { sampleRate.load(), blockSize.load() }, *this);
        assert (graph != nullptr);
        // Set directly instead of through the slot, which is allowed only because processing is
        // stopped.
        currentGraph = graph.release();
        publishedGraph.store (currentGraph);
    }

    resumeProcessing();
    pool->createThreads (numThreads);
}

void LockFreeMultiThreadedNodePlayer::clearNode()
{
    const std::lock_guard<std::mutex> lock (controlLock);
    pool->clearThreads();
    stopProcessing();
    auto graphs = takeAllGraphs();
    // Resumed before the graphs are freed, so the audio thread is shut out only while the pointers
    // are taken, not while nodes are destroyed.
    resumeProcessing();
    graphs = {};
    pool->createThreads (numThreads);
}

void LockFreeMultiThreadedNodePlayer::setNumThreads (int newNumThreads)
{
    newNumThreads = std::max (0, newNumThreads);
    const std::lock_guard<std::mutex> lock (controlLock);

    if (newNumThreads == numThreads)
        return;

    // Processing is not stopped: the audio thread takes queued nodes itself, so it can play while
    // the pool is rebuilt.
    pool->clearThreads();
    numThreads = newNumThreads;
    pool->createThreads (numThreads);
}

// Waits until process() is outside its block and keeps the flag, so later calls return 0 until
// resumeProcessing(). Calling it twice without resuming would spin forever.
void LockFreeMultiThreadedNodePlayer::stopProcessing() noexcept
{
    while (processingBusy.test_and_set (std::memory_order_acquire))
        std::this_thread::yield();
}

void LockFreeMultiThreadedNodePlayer::resumeProcessing() noexcept
{
    processingBusy.clear (std::memory_order_release);
}

LockFreeMultiThreadedNodePlayer::Graphs LockFreeMultiThreadedNodePlayer::takeAllGraphs() noexcept
{
    // Only while processing is stopped: the audio thread is outside process() and cannot swap.
    Graphs graphs;
    graphs.pending.reset (pendingGraph.exchange (nullptr));
    graphs.current.reset (currentGraph);
    graphs.retired.reset (retiredGraph.exchange (nullptr));
    currentGraph = nullptr;
    // Unpublished before the wait: a worker entering from now on finds null, so after the wait no
    // worker holds any of these graphs and the caller may destroy them.
    publishedGraph.store (nullptr);
    workersInGraph.waitForReaders();
    return graphs;
}

//==============================================================================
int LockFreeMultiThreadedNodePlayer::process (int numFrames, const AudioView& output) noexcept
{
    // Audio thread: no locks, no allocation, nothing freed.
    if (processingBusy.test_and_set (std::memory_order_acquire))
        return 0;

    takePendingGraph();

    // ofCallingThread() describes the thread that calls it, so the reading has to happen here; the
    // flag limits it to one block per request.
    if (audioThreadToRead.load (std::memory_order_relaxed))
    {
        audioThreadToRead.store (false, std::memory_order_relaxed);
        workerScheduling.store (WorkerScheduling::belowAudioThread (WorkerScheduling::ofCallingThread()).pack(),
                                std::memory_order_relaxed);
    }

    int numProcessed = 0;

    if (auto* root = currentGraph != nullptr ? currentGraph->getRoot() : nullptr)
    {
        // With a block size of 512, a request for 1024 frames processes and returns 512, and a
        // negative one gives 0. The nodes were prepared for no more than blockSize.
        numProcessed = std::clamp (numFrames, 0, currentGraph->getInfo().blockSize);
        processBlock (*currentGraph, numProcessed);
        addToOutput (root->getProcessedOutput().audio, output);
    }

    processingBusy.clear (std::memory_order_release);
    return numProcessed;
}

// Mixes into the destination instead of overwriting it, over the channels and frames both have: a
// mono source leaves the second channel of a stereo output untouched.
void LockFreeMultiThreadedNodePlayer::addToOutput (const AudioView& source, const AudioView& destination) noexcept
{
    const auto numChannels = std::min (source.numChannels, destination.numChannels);
    const auto numFrames = std::min (source.numFrames, destination.numFrames);

    for (int channel = 0; channel < numChannels; ++channel)
    {
        const auto* from = source.getChannel (channel);
        auto* to = destination.getChannel (channel);

        for (int frame = 0; frame < numFrames; ++frame)
            to[frame] += from[frame];
    }
}

void LockFreeMultiThreadedNodePlayer::takePendingGraph() noexcept
{
    // The message thread is writing the slot: keep playing the current graph for this block.
    if (slotBusy.test_and_set (std::memory_order_acquire))
        return;

    if (auto* next = pendingGraph.exchange (nullptr))
    {
        assert (retiredGraph.load() == nullptr); // emptied whenever a graph is handed over
        // Published before the old graph is retired: whoever finds a graph in retiredGraph knows
        // that workers entering later get the new one, so waiting for those already inside is
        // enough.
        publishedGraph.store (next);
        retiredGraph.store (currentGraph);
        currentGraph = next;
    }

    slotBusy.clear (std::memory_order_release);
}

void LockFreeMultiThreadedNodePlayer::processBlock (PreparedGraph& graph, int numFrames) noexcept
{
    const auto blockStart = std::chrono::steady_clock::now();

    // A default time point means that no block has ended yet, so there is no gap to measure.
    if (lastBlockEnd != std::chrono::steady_clock::time_point())
        lastGapNanoseconds.store (std::chrono::duration_cast<std::chrono::nanoseconds> (blockStart - lastBlockEnd).count(),
                                  std::memory_order_relaxed);

    // A plain load and store will do, since processingBusy lets one thread at a time in here.
    blocksStarted.store (blocksStarted.load (std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    // Collected at the start of the next block, because a worker may still add its time after the
    // root has ended the last one.
    const auto lastWork = blockWorkNanoseconds.exchange (0, std::memory_order_relaxed);
    lastBlockWorkNanoseconds.store (lastWork, std::memory_order_relaxed);
    totalWorkNanoseconds.store (totalWorkNanoseconds.load (std::memory_order_relaxed) + lastWork, std::memory_order_relaxed);
    for (auto& started : numNodesStarted)
        started.count.store (0, std::memory_order_relaxed);

    numNodesInBlock.store (graph.getNumNodes(), std::memory_order_relaxed);
    // Must come before beginBlock(): workers may process the root before that call returns, and
    // setting the flag afterwards would undo their false and keep the loop below running forever.
    blockInProgress.store (true);
    const auto numReady = graph.beginBlock (numFrames);

    // A single ready node is left to this thread, which looks for one right below.
    if (numReady > 1)
        pool->signal (numReady);

    // Returning from the wait does not mean that the block is done, so both the flag and the queue
    // are looked at again.
    while (blockInProgress.load (std::memory_order_acquire))
        if (! processQueuedNode (graph, audioThreadSlot))
            pool->waitForFinalNode();

    lastBlockEnd = std::chrono::steady_clock::now();
}

bool LockFreeMultiThreadedNodePlayer::processQueuedNode (PreparedGraph& graph, int slot) noexcept
{
    const auto start = std::chrono::steady_clock::now();
    const auto progress = graph.processNext (slot);

    // Fruitless looks are not counted, so polling does not inflate the work that
    // isWorthWakingWorkers() judges by.
    if (progress.processedAnything)
        blockWorkNanoseconds.fetch_add (std::chrono::duration_cast<std::chrono::nanoseconds> (std::chrono::steady_clock::now() - start).count(),
                                        std::memory_order_relaxed);

    // Sequentially consistent, before looking for a sleeping audio thread (see AudioThreadWaiter).
    if (progress.processedRoot)
    {
        blockInProgress.store (false);
        audioThreadWaiter.wake();
    }

    return progress.processedAnything;
}

bool LockFreeMultiThreadedNodePlayer::processQueuedNodeOfPublishedGraph() noexcept
{
    // A cheap look first, so that workers polling an empty queue leave the gate alone.
    if (numQueuedNodes.load (std::memory_order_relaxed) <= 0)
        return false;

    // One pass through the gate while this worker keeps finding nodes, but never beyond the block,
    // so that a message thread waiting for workers to leave a replaced graph waits at most that long.
    const auto phase = workersInGraph.enter();
    const auto block = blocksStarted.load (std::memory_order_relaxed);
    auto processed = false;

    // Loaded only inside the gate: a graph read before entering could be retired and freed before
    // this worker counts as a reader.
    if (auto* graph = publishedGraph.load())
    {
        while (processQueuedNode (*graph, getWorkerSlot()))
        {
            processed = true;

            if (blocksStarted.load (std::memory_order_relaxed) != block)
                break;
        }
    }

    workersInGraph.exit (phase);
    return processed;
}

int LockFreeMultiThreadedNodePlayer::getWorkerSlot() noexcept
{
    // Workers keep their slot for as long as they serve this player; sharing one costs only speed.
    thread_local const LockFreeMultiThreadedNodePlayer* slotOwner = nullptr;
    thread_local int slot = 0;

    if (slotOwner != this)
    {
        slotOwner = this;
        // The modulo covers the slots other than the audio thread's. If audioThreadSlot were 0 and
        // numSlots 8, workers 0 to 6 would get slots 1 to 7 and worker 7 slot 1 again.
        slot = audioThreadSlot + 1 + nextWorkerSlot.fetch_add (1, std::memory_order_relaxed) % (PreparedGraph::numSlots - 1);
    }

    return slot;
}

void LockFreeMultiThreadedNodePlayer::nodeQueued() noexcept
{
    numQueuedNodes.fetch_add (1);
}

void LockFreeMultiThreadedNodePlayer::wakeWorkers (int numNodesQueued) noexcept
{
    // The sleeping audio thread is woken first: it is the one whose block waits, and it runs at once.
    if (audioThreadWaiter.wake())
        --numNodesQueued;

    // Three nodes with the audio thread asleep signal two workers; a single node then signals
    // none.
    if (numNodesQueued == 1)
        pool->signalOne();
    else if (numNodesQueued > 1)
        pool->signal (numNodesQueued);
}

void LockFreeMultiThreadedNodePlayer::nodeTaken() noexcept
{
    // Raised before the queue count falls, so a thread that acquires the lower count also sees
    // this one as busy. takenNodeDone() has to balance it.
    numBusyThreads.fetch_add (1, std::memory_order_relaxed);
    numQueuedNodes.fetch_sub (1);
}

void LockFreeMultiThreadedNodePlayer::nodeStarted (int slot) noexcept
{
    // Threads beyond the slots share them.
    numNodesStarted[slot].count.fetch_add (1, std::memory_order_relaxed);
}

// Subtracts the slots' counts from the block's total: 10 nodes with 3, 2 and 1 started leave 4.
// The counters are read one after another while threads raise them, so the result is an estimate.
int LockFreeMultiThreadedNodePlayer::getNumNodesNotStarted() const noexcept
{
    auto notStarted = numNodesInBlock.load (std::memory_order_relaxed);

    for (auto& started : numNodesStarted)
        notStarted -= started.count.load (std::memory_order_relaxed);

    return notStarted;
}

void LockFreeMultiThreadedNodePlayer::takenNodeDone() noexcept
{
    numBusyThreads.fetch_sub (1, std::memory_order_relaxed);
}

//==============================================================================
void LockFreeMultiThreadedNodePlayer::ThreadPool::sleepUntilFinalNodeOrQueuedNode() noexcept
{
    // Nodes are counted in before their queuers look for a sleeper (sequentially consistent).
    player.audioThreadWaiter.sleep ([this]
    {
        // True means there is reason to sleep, the opposite sense of hasWork in
        // IdleWorkers::sleep().
        return player.blockInProgress.load() && player.numQueuedNodes.load() <= 0;
    });
}

bool LockFreeMultiThreadedNodePlayer::ThreadPool::isWorthWakingWorkers() const noexcept
{
    // 50 microseconds, compared with the previous block's work summed over all threads: 30 means
    // the workers are not worth waking, 80 means they are.
    constexpr std::int64_t minimumBlockWorkNanoseconds = 50000;
    return player.lastBlockWorkNanoseconds.load (std::memory_order_relaxed) >= minimumBlockWorkNanoseconds;
}

void LockFreeMultiThreadedNodePlayer::ThreadPool::followAudioThread (WorkerScheduling& applied) const noexcept
{
    const auto wanted = getWorkerScheduling();

    // Workers can call this often, as an unchanged wish makes no attempt to set the scheduling.
    if (wanted == applied)
        return;

    // Normal priority is always below the audio thread.
    if (! wanted.applyToCallingThread())
        WorkerScheduling().applyToCallingThread();

    // Recorded even when the request was refused, so it is not tried again until the wanted
    // scheduling changes.
    applied = wanted;
}

} // namespace graph
