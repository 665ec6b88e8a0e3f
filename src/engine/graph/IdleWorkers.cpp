#include "engine/graph/IdleWorkers.h"

#include <algorithm>

namespace graph
{

void IdleWorkers::wake (int count) noexcept
{
    const auto sleeping = numSleeping.load();

    if (sleeping > 0 && count > 0)
        semaphore.signal (std::min (count, sleeping));
}

} // namespace graph
