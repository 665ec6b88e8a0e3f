#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

//==============================================================================
/**
    How much slower the same work gets on this machine when several threads run it at once, with
    nothing shared between them: each thread has its own data, so any slowdown is the machine's
    (processors that share a physical core or its clock, shared caches, memory bandwidth, a
    hypervisor's scheduling of virtual processors), not the program's.

    Three kinds of work, each timed on every thread while all of them run it together:
      - arithmetic on registers alone (what a processor's core gives one thread),
      - reads of a private 512 KiB array over and over (a processor's own cache level 2),
      - reads of a private 64 MiB array (main memory: the bandwidth all processors share).
*/
struct ConcurrencyProbe
{
    /** Per thread: nanoseconds per arithmetic step and gigabytes a second from cache and memory. */
    struct Figures
    {
        double arithmeticNanos = 0.0, cacheGBps = 0.0, memoryGBps = 0.0;
    };

    static std::vector<Figures> run (int numThreads)
    {
        std::vector<Figures> figures ((size_t) numThreads);
        std::vector<std::thread> threads;
        std::atomic<int> ready { 0 };

        for (int t = 0; t < numThreads; ++t)
        {
            threads.emplace_back ([&, t]
            {
                std::vector<std::uint64_t> cache (512 * 1024 / 8, (std::uint64_t) t), memory (64 * 1024 * 1024 / 8, 1);
                sum (memory, 1);

                // Every kind starts when all threads are there, so that they overlap.
                auto& f = figures[(size_t) t];
                startTogether (ready, numThreads);
                f.arithmeticNanos = timeArithmetic();
                startTogether (ready, 2 * numThreads);
                f.cacheGBps = timeReads (cache, 4000);
                startTogether (ready, 3 * numThreads);
                f.memoryGBps = timeReads (memory, 20);
            });
        }

        for (auto& thread : threads)
            thread.join();

        return figures;
    }

private:
    static void startTogether (std::atomic<int>& ready, int target)
    {
        ready.fetch_add (1);

        while (ready.load() < target)
            std::this_thread::yield();
    }

    static double timeArithmetic()
    {
        constexpr std::uint64_t steps = 100000000;
        const auto start = std::chrono::steady_clock::now();
        std::uint64_t x = 1;

        for (std::uint64_t i = 0; i < steps; ++i)
            x = x * 6364136223846793005ULL + i;

        const auto nanos = std::chrono::duration<double, std::nano> (std::chrono::steady_clock::now() - start).count();
        sink.fetch_add (x, std::memory_order_relaxed);
        return nanos / (double) steps;
    }

    static std::uint64_t sum (const std::vector<std::uint64_t>& data, int rounds)
    {
        std::uint64_t total = 0;

        for (int round = 0; round < rounds; ++round)
            for (auto value : data)
                total += value;

        return total;
    }

    static double timeReads (const std::vector<std::uint64_t>& data, int rounds)
    {
        const auto start = std::chrono::steady_clock::now();
        sink.fetch_add (sum (data, rounds), std::memory_order_relaxed);
        const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        return (double) (data.size() * sizeof (std::uint64_t)) * rounds / seconds * 1.0e-9;
    }

    // Keeps the compiler from dropping the work.
    static inline std::atomic<std::uint64_t> sink { 0 };
};
