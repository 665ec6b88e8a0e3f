#include "engine/graph/IdleWorkers.h"

#include "engine/graph/Futex.h"

#include <algorithm>

namespace graph
{

void IdleWorkers::wake (int count) noexcept
{
    // Claims min (count, sleepers) sleepers at once; of several wakers each claims different ones.
    auto sleeping = numSleeping.load();
    int claimed = 0;

    while (sleeping > 0 && count > 0)
    {
        claimed = std::min (count, sleeping);

        if (numSleeping.compare_exchange_weak (sleeping, sleeping - claimed))
            break;

        claimed = 0;
    }

    if (claimed <= 0)
        return;

    permits.fetch_add ((std::uint32_t) claimed);
    futexWake (permits, claimed);
}

bool IdleWorkers::withdraw() noexcept
{
    // Any unclaimed count will do: sleepers are not told apart, only counted.
    auto sleeping = numSleeping.load();

    while (sleeping > 0)
        if (numSleeping.compare_exchange_weak (sleeping, sleeping - 1))
            return true;

    return false;
}

void IdleWorkers::takePermit() noexcept
{
    for (;;)
    {
        auto available = permits.load();

        while (available > 0)
            if (permits.compare_exchange_weak (available, available - 1))
                return;

        // Returns at once when a permit came after the load; a signal or a spurious wake-up loops.
        futexWait (permits, 0);
    }
}

} // namespace graph
