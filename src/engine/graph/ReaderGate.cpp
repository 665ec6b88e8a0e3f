#include "engine/graph/ReaderGate.h"

#include <thread>

namespace graph
{

int ReaderGate::enter() noexcept
{
    for (;;)
    {
        const auto current = phase.load();
        readers[current].fetch_add (1);

        // A flip between the two loads may already have been waited out: count in again.
        if (phase.load() == current)
            return current;

        readers[current].fetch_sub (1);
    }
}

void ReaderGate::exit (int enteredPhase) noexcept
{
    readers[enteredPhase].fetch_sub (1, std::memory_order_release);
}

void ReaderGate::waitForReaders() noexcept
{
    const auto old = phase.load();
    phase.store (old ^ 1);

    while (readers[old].load (std::memory_order_acquire) != 0)
        std::this_thread::yield();
}

} // namespace graph
