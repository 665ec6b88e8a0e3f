#pragma once

#include <atomic>

namespace graph
{

//==============================================================================
/**
    Lets worker threads use a published graph without locks while another thread waits, before
    freeing a graph that is no longer published, until no worker can still be inside it.

    Readers count themselves into one of two phases. Retiring flips the phase and waits until the
    old phase has emptied: readers that arrive afterwards load the new pointer, and readers already
    inside leave after their current piece of work, so the wait is short and readers never wait.

    @code
    const auto phase = gate.enter();       // worker
    auto* graph = published.load();
    ...
    gate.exit (phase);

    published.store (newGraph);            // the thread that frees
    gate.waitForReaders();
    delete oldGraph;
    @endcode
*/
class ReaderGate
{
public:
    // Reader side: real-time safe, never waits.
    int enter() noexcept;
    void exit (int phase) noexcept;

    /** Blocks (yielding) until every reader that might have seen an earlier pointer has left. */
    void waitForReaders() noexcept;

private:
    std::atomic<int> phase { 0 };
    alignas (64) std::atomic<int> readers[2] {};
};

} // namespace graph
