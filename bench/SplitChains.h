#pragma once

#include "engine/graph/CpuPause.h"
#include "engine/graph/Futex.h"
#include "engine/graph/WorkerScheduling.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <pthread.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

//==============================================================================
/**
    The chains' plug-ins called directly by a fixed number of plain threads, no graph: chain c always
    runs on thread c % numThreads. The calling thread (the device's, as a device callback) wakes the
    sleeping helpers as the engine's pool wakes its workers, with one futex call for all of them,
    calls its own share, spins until the helpers are done and sums every chain into the outputs.

    This is what the machine allows that many threads at the device's pace; the gap between it and
    "the work over the threads" is the machine's, the gap between it and the engine the engine's.

    runBlock is real-time safe once constructed: no lock, no allocation; the calling thread waits
    only by spinning, then on a futex once a period has passed.

    Per thread slot it counts the time spent inside the plug-ins and gives the thread's CPU clock,
    so that a run shows whether the plug-ins themselves slow down as threads are added, and how long
    after the block's start each thread began its share.
*/
class SplitChains  : public juce::AudioIODeviceCallback
{
public:
    using Chain = std::vector<std::unique_ptr<juce::AudioPluginInstance>>;

    /** The chains stay owned by the caller and must outlive this; they are prepared for maxFrames. */
    SplitChains (std::vector<Chain>& chainsToCall, int threads, int maxFrames, double sampleRate)
        : chains (chainsToCall), numThreads (threads), secondsPerFrame (1.0 / sampleRate), slots ((size_t) threads)
    {
        jassert (numThreads >= 1);

        for (size_t i = 0; i < chains.size(); ++i)
            buffers.emplace_back (2, maxFrames);

        for (int thread = 1; thread < numThreads; ++thread)
            helpers.emplace_back ([this, thread] { runHelper (thread); });
    }

    ~SplitChains() override
    {
        quitting = true;
        generation.fetch_add (1);
        graph::futexWake (generation, numThreads);

        for (auto& helper : helpers)
            helper.join();
    }

    void audioDeviceIOCallbackWithContext (const float* const* ins, int numIns, float* const* outs, int numOuts,
                                           int numSamples, const juce::AudioIODeviceCallbackContext&) override
    {
        runBlock (ins, numIns, outs, numOuts, numSamples);
    }

    void audioDeviceAboutToStart (juce::AudioIODevice*) override {}
    void audioDeviceStopped() override {}

    /** One block: the calling thread is slot 0. */
    void runBlock (const float* const* ins, int numIns, float* const* outs, int numOuts, int numSamples) noexcept
    {
        if (! tookScheduling)
        {
            // The helpers run one step below the calling thread, as the engine's workers do.
            scheduling = graph::WorkerScheduling::belowAudioThread (graph::WorkerScheduling::ofCallingThread()).pack();
            tookScheduling = true;
        }

        const auto start = std::chrono::steady_clock::now();

        for (size_t c = 0; c < chains.size(); ++c)
            for (int channel = 0; channel < 2; ++channel)
                if (channel < numIns && ins[channel] != nullptr)
                    buffers[c].copyFrom (channel, 0, ins[channel], numSamples);
                else
                    buffers[c].clear (channel, 0, numSamples);

        blockFrames = numSamples;
        blockStart = start.time_since_epoch().count();
        pending = (std::uint32_t) (numThreads - 1);
        generation.fetch_add (1);

        // A helper counts itself asleep before it looks at the generation a last time, so either
        // it sees the new block or this sees it asleep.
        if (sleepingHelpers.load() > 0)
            graph::futexWake (generation, numThreads - 1);

        callShare (0);
        waitForHelpers (start);

        for (int channel = 0; channel < numOuts; ++channel)
        {
            if (outs[channel] == nullptr)
                continue;

            juce::FloatVectorOperations::clear (outs[channel], numSamples);

            if (channel < 2)
                for (auto& buffer : buffers)
                    juce::FloatVectorOperations::add (outs[channel], buffer.getReadPointer (channel), numSamples);
        }

        blocks.fetch_add (1);
    }

    /** Sums so far of one thread slot: nanoseconds inside the plug-ins and of the thread's CPU. */
    struct Figures
    {
        std::int64_t inPlugins = 0, cpu = 0, wokenAfter = 0;
    };

    std::vector<Figures> getFigures() const
    {
        std::vector<Figures> figures;

        for (auto& slot : slots)
        {
            Figures f;
            f.inPlugins = slot.inPlugins.load();
            f.wokenAfter = slot.wokenAfter.load();

            timespec now {};

            if (slot.hasClock.load() && clock_gettime (slot.clock, &now) == 0)
                f.cpu = (std::int64_t) now.tv_sec * 1000000000 + now.tv_nsec;

            figures.push_back (f);
        }

        return figures;
    }

    std::int64_t getNumBlocks() const noexcept     { return blocks.load(); }
    int getNumThreads() const noexcept             { return numThreads; }

private:
    struct alignas (64) Slot
    {
        std::atomic<std::int64_t> inPlugins { 0 }, wokenAfter { 0 };
        std::atomic<bool> hasClock { false };
        clockid_t clock {};
    };

    void callShare (int thread) noexcept
    {
        auto& slot = slots[(size_t) thread];

        if (! slot.hasClock.load() && pthread_getcpuclockid (pthread_self(), &slot.clock) == 0)
            slot.hasClock = true;

        const auto start = std::chrono::steady_clock::now();
        const auto frames = blockFrames.load();

        // From the block's start to this thread's first plug-in: for a helper, how late it woke.
        slot.wokenAfter.fetch_add (std::chrono::duration_cast<std::chrono::nanoseconds> (
                                       start - std::chrono::steady_clock::time_point (std::chrono::steady_clock::duration (blockStart.load()))).count(),
                                   std::memory_order_relaxed);
        juce::MidiBuffer midi;

        for (size_t c = (size_t) thread; c < chains.size(); c += (size_t) numThreads)
        {
            juce::AudioBuffer<float> block (buffers[c].getArrayOfWritePointers(), 2, frames);

            for (auto& plugin : chains[c])
                plugin->processBlock (block, midi);
        }

        slot.inPlugins.fetch_add (std::chrono::duration_cast<std::chrono::nanoseconds> (std::chrono::steady_clock::now() - start).count(),
                                  std::memory_order_relaxed);
    }

    void waitForHelpers (std::chrono::steady_clock::time_point blockStart) noexcept
    {
        const auto spinUntil = blockStart + std::chrono::duration_cast<std::chrono::steady_clock::duration> (
                                                std::chrono::duration<double> (secondsPerFrame * blockFrames.load()));

        while (pending.load() != 0 && std::chrono::steady_clock::now() < spinUntil)
            graph::cpuPause();

        // Past a whole period the helpers are preempted: sleep until the last of them is done.
        audioSleeping = true;

        for (auto left = pending.load(); left != 0; left = pending.load())
            graph::futexWait (pending, left);

        audioSleeping = false;
    }

    void runHelper (int thread)
    {
        // As the engine's workers do.
        const juce::ScopedNoDenormals noDenormals;
        std::uint32_t seen = 0, applied = 0;

        for (;;)
        {
            if (generation.load() == seen)
            {
                sleepingHelpers.fetch_add (1);

                // Returns at once when the generation moved on after the load.
                if (generation.load() == seen)
                    graph::futexWait (generation, seen);

                sleepingHelpers.fetch_sub (1);
                continue;
            }

            if (quitting)
                return;

            seen = generation.load();

            if (const auto wanted = scheduling.load(); wanted != applied)
            {
                graph::WorkerScheduling::unpack (wanted).applyToCallingThread();
                applied = wanted;
            }

            callShare (thread);

            if (pending.fetch_sub (1) == 1 && audioSleeping.load())
                graph::futexWake (pending, 1);
        }
    }

    std::vector<Chain>& chains;
    const int numThreads;
    const double secondsPerFrame;
    std::vector<juce::AudioBuffer<float>> buffers;
    std::vector<Slot> slots;
    std::vector<std::thread> helpers;

    alignas (64) std::atomic<std::uint32_t> generation { 0 };
    alignas (64) std::atomic<int> sleepingHelpers { 0 };
    alignas (64) std::atomic<std::uint32_t> pending { 0 };
    alignas (64) std::atomic<bool> audioSleeping { false };
    std::atomic<int> blockFrames { 0 };
    std::atomic<std::chrono::steady_clock::rep> blockStart { 0 };
    std::atomic<std::uint32_t> scheduling { 0 };
    std::atomic<bool> quitting { false };
    std::atomic<std::int64_t> blocks { 0 };
    bool tookScheduling = false;

    JUCE_DECLARE_NON_COPYABLE (SplitChains)
};
