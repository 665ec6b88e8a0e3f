#pragma once

#include <chrono>
#include <thread>

namespace graph::test
{

/** Polls a condition until it holds or ten seconds have passed (a busy machine may be slow to run a
    woken thread); false when it never held. */
template <typename Condition>
bool waitUntil (Condition&& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (10);

    while (! condition())
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;

        std::this_thread::yield();
    }

    return true;
}

} // namespace graph::test
