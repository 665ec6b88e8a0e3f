// The whole engine under load on a real audio thread: a private JACK dummy server at 48000 Hz with 64
// and 256 frames a period, the program's data module with the JACK device, and for each worker pool
// ("realtime", "hybrid", "semaphore", "applesilicon") with 0, 2, 4 and 7 workers:
//   - the idle engine (no chains), and
//   - 16 parallel stereo chains of 6 Debian LV2 plug-ins (96 instances), from the device inputs (fed
//     with noise by a JACK client) to its outputs.
// Per block it reports the time of the device callback (median and 99th percentile), the DSP load
// (callback time over the period), the xruns the server reported and the CPU the whole process used
// without the noise client's process thread, which feeds the device and is no part of the engine
// (per block, and in per cent of one core, with the message thread's share and, apart, the noise
// client's), and the context switches of the whole process per block (how often its threads sleep
// and are woken; the noise client's included); with the chains also the time all threads spent
// in the engine's nodes per block, and the CPU over that time (what waiting and waking cost on top).
// Beside it the same
// plug-ins are called directly in series, chain by chain (96 instances, as in the engine), one block a
// period as the device asks for them: that is the work, and the work divided by the threads (workers
// and the audio thread) is the limit no engine can beat. The same calls back to back, as fast as the
// machine goes, are printed beside it.
//
// Run by hand (jackd and the plug-ins of scripts/install-deps.sh installed):
//   velmora_engine_bench [--realtime] [--seconds S] [--frames 64,256] [--pools realtime,hybrid,...]
//                        [--workers 0,2,4,7] [--side-only]
// --realtime runs the JACK server with real-time scheduling (needs the right to it).

#include "BenchSession.h"
#include "ConcurrencyProbe.h"
#include "DebianLv2Plugins.h"
#include "SplitChains.h"

#include "app/AppGlobals.h"
#include "app/DataModule.h"
#include "app/SettingsKeys.h"
#include "engine/AudioCore.h"
#include "processors/ChainManager.h"
#include "processors/PluginContainer.h"
#include "processors/ProcessorChain.h"
#include "processors/ProcessorManager.h"
#include "support/JackTestClient.h"
#include "support/JackTestServer.h"

#include <juce_events/juce_events.h>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <thread>
#include <vector>

namespace
{

using AudioEngine::Router;
using velmora::test::JackTestClient;
using velmora::test::JackTestServer;

constexpr int numChains = 16;

// The fixed chain.
constexpr auto& chainPluginUris = debianLv2PluginUris;

constexpr int chainLength = (int) std::size (chainPluginUris);

struct Options
{
    bool realTime = false, sideOnly = false, split = true;
    double seconds = 4.0;
    std::vector<int> frames { 64, 256 }, workers { 0, 2, 4, 7 };
    juce::StringArray pools { "realtime", "hybrid", "semaphore", "applesilicon" };
};

//==============================================================================
/** The CPU time (user and system) of the whole process or of the calling thread, in microseconds. */
double getCpuMicroseconds (int who)
{
    rusage usage {};
    getrusage (who, &usage);
    return (double) (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1.0e6
         + (double) (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec);
}

/** The context switches of the whole process so far, voluntary (a thread slept) and not (it was
    preempted): per block, how often threads sleep and are woken. */
double getContextSwitches()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    return (double) (usage.ru_nvcsw + usage.ru_nivcsw);
}

double getMicrosecondsSince (std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::micro> (std::chrono::steady_clock::now() - start).count();
}

double percentile (std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0.0;

    std::sort (values.begin(), values.end());
    return values[(size_t) std::min ((double) values.size() - 1, fraction * (double) values.size())];
}

/** Lets the message thread wait for that long the way the program's own message loop does, blocked
    until something happens (the framework's runDispatchLoopUntil instead wakes every millisecond,
    which would count a busy message thread against the engine), and delivers what came meanwhile. */
void runMessageThreadFor (double seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double> (seconds);

    while (std::chrono::steady_clock::now() < end)
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
        juce::MessageManager::getInstance()->runDispatchLoopUntil (0);
    }
}

/** Stands in for the graph processor as the device callback and times each of its blocks. */
class TimedCallback  : public juce::AudioIODeviceCallback
{
public:
    explicit TimedCallback (juce::AudioIODeviceCallback& inner) : callback (inner)
    {
        durations.resize (200000);
    }

    void audioDeviceIOCallbackWithContext (const float* const* ins, int numIns, float* const* outs, int numOuts,
                                           int numSamples, const juce::AudioIODeviceCallbackContext& context) override
    {
        const auto start = std::chrono::steady_clock::now();
        callback.audioDeviceIOCallbackWithContext (ins, numIns, outs, numOuts, numSamples, context);
        const auto micros = getMicrosecondsSince (start);

        const auto index = numBlocks.load();

        if (recording.load() && index < durations.size())
        {
            durations[index] = micros;
            numBlocks = index + 1;
        }
    }

    void audioDeviceAboutToStart (juce::AudioIODevice* device) override  { callback.audioDeviceAboutToStart (device); }
    void audioDeviceStopped() override                                   { callback.audioDeviceStopped(); }

    void startRecording()
    {
        numBlocks = 0;
        recording = true;
    }

    std::vector<double> takeDurations()
    {
        recording = false;
        return { durations.begin(), durations.begin() + (std::ptrdiff_t) numBlocks.load() };
    }

private:
    juce::AudioIODeviceCallback& callback;
    std::vector<double> durations;
    std::atomic<bool> recording { false };
    std::atomic<size_t> numBlocks { 0 };
};

//==============================================================================
/** The chain's plug-in types, from JUCE's own LV2 host. */
std::optional<std::vector<juce::PluginDescription>> findChainTypes (juce::AudioPluginFormatManager& formats)
{
    std::vector<juce::PluginDescription> types;

    for (auto* format : formats.getFormats())
    {
        if (format->getName() != "LV2")
            continue;

        for (auto* uri : chainPluginUris)
        {
            juce::OwnedArray<juce::PluginDescription> found;
            format->findAllTypesForFile (found, uri);

            if (found.isEmpty())
            {
                std::printf ("the LV2 plug-in %s is not installed (scripts/install-deps.sh)\n", uri);
                return {};
            }

            types.push_back (*found.getFirst());
        }
    }

    if (types.size() != std::size (chainPluginUris))
    {
        std::printf ("this build hosts no LV2 plug-ins\n");
        return {};
    }

    return types;
}

void fillWithNoise (juce::AudioBuffer<float>& buffer, juce::Random& random)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (channel, i, (random.nextFloat() - 0.5f) * 0.5f);
}

/** All the chains' plug-ins (96 instances, so that their state competes for the caches as in the
    engine) called directly in series, chain by chain, each chain on its own stereo buffer of noise:
    the median time per block of all of them (the work), in microseconds, and each type's share.
    Measured twice: back to back, as fast as the machine goes, and at the device's pace, one block
    per period with the thread idle in between as the engine's threads are. Caches and processor
    clocks cool down between paced blocks, so only the paced work is what the engine can be held to.
    A third time back to back with a cheap system call before each chain (outside the time taken):
    what an entry into the kernel, as every wake-up and wait makes, costs the plug-ins after it. */
struct DirectTiming
{
    double work = 0.0, backToBack = 0.0, withSystemCalls = 0.0;
    std::vector<double> plugins;
};

/** The 16 chains' 96 plug-in instances, prepared for that many frames; none, after printing why,
    when one could not be made. */
std::optional<std::vector<SplitChains::Chain>> makeChains (juce::AudioPluginFormatManager& formats,
                                                           const std::vector<juce::PluginDescription>& types, int frames)
{
    std::vector<SplitChains::Chain> chains (numChains);

    for (auto& chain : chains)
    {
        for (auto& type : types)
        {
            juce::String error;
            auto instance = formats.createPluginInstance (type, JackTestServer::sampleRate, frames, error);

            if (instance == nullptr)
            {
                std::printf ("%s could not be made: %s\n", type.name.toRawUTF8(), error.toRawUTF8());
                return {};
            }

            instance->prepareToPlay (JackTestServer::sampleRate, frames);
            chain.push_back (std::move (instance));
        }
    }

    return chains;
}

void releaseChains (std::vector<SplitChains::Chain>& chains)
{
    for (auto& chain : chains)
        for (auto& plugin : chain)
            plugin->releaseResources();
}

std::optional<DirectTiming> timeDirectChains (std::vector<SplitChains::Chain>& chains,
                                              const std::vector<juce::PluginDescription>& types, int frames)
{
    constexpr int numBlocks = 1000, warmUp = 100;

    juce::AudioBuffer<float> input (2, frames), buffer (2, frames);
    juce::MidiBuffer midi;
    juce::Random random (1);
    const juce::ScopedNoDenormals noDenormals;
    const std::chrono::duration<double> period (frames / (double) JackTestServer::sampleRate);

    /** The median per block and per type, with or without pacing. */
    enum class Pace { backToBack, backToBackWithSystemCalls, device };

    const auto measure = [&] (Pace pace)
    {
        std::vector<std::vector<double>> perType (types.size());
        std::vector<double> perBlock;
        auto nextBlock = std::chrono::steady_clock::now();

        for (int block = 0; block < numBlocks + warmUp; ++block)
        {
            if (pace == Pace::device)
            {
                nextBlock += std::chrono::duration_cast<std::chrono::steady_clock::duration> (period);
                std::this_thread::sleep_until (nextBlock);
            }

            fillWithNoise (input, random);
            double blockTime = 0.0;
            std::vector<double> typeTime (types.size());

            for (auto& chain : chains)
            {
                buffer.makeCopyOf (input, true);

                // The cheapest entry into the kernel, as a wake-up or a wait makes one.
                if (pace == Pace::backToBackWithSystemCalls)
                    syscall (SYS_getppid);

                for (size_t i = 0; i < chain.size(); ++i)
                {
                    const auto start = std::chrono::steady_clock::now();
                    chain[i]->processBlock (buffer, midi);
                    const auto micros = getMicrosecondsSince (start);
                    blockTime += micros;
                    typeTime[i] += micros;
                }
            }

            if (block >= warmUp)
            {
                perBlock.push_back (blockTime);

                for (size_t i = 0; i < types.size(); ++i)
                    perType[i].push_back (typeTime[i]);
            }
        }

        DirectTiming timing;
        timing.work = percentile (perBlock, 0.5);

        for (auto& times : perType)
            timing.plugins.push_back (percentile (times, 0.5));

        return timing;
    };

    const auto backToBack = measure (Pace::backToBack);
    const auto withSystemCalls = measure (Pace::backToBackWithSystemCalls);
    auto timing = measure (Pace::device);
    timing.backToBack = backToBack.work;
    timing.withSystemCalls = withSystemCalls.work;
    return timing;
}

//==============================================================================
struct Measurement
{
    int workers = 0;
    size_t blocks = 0;
    double median = 0.0, p99 = 0.0, load = 0.0, cpuPerBlock = 0.0, cpuPercent = 0.0, messageThreadPercent = 0.0,
           feederPercent = 0.0, switchesPerBlock = 0.0, nodeWorkPerBlock = 0.0;
    int xruns = 0;
};

/** The callback's blocks and the process over that many seconds; nodeWork gives the nanoseconds all
    threads spent in the nodes so far. */
Measurement measure (juce::AudioIODevice* device, TimedCallback& timed, const JackTestClient& feeder,
                     const std::function<std::int64_t()>& nodeWork, double seconds, double periodMicros)
{
    const auto xrunsBefore = device != nullptr ? device->getXRunCount() : 0;
    const auto cpuBefore = getCpuMicroseconds (RUSAGE_SELF);
    const auto switchesBefore = getContextSwitches();
    const auto nodeWorkBefore = nodeWork();
    const auto messageThreadBefore = getCpuMicroseconds (RUSAGE_THREAD);
    const auto feederBefore = feeder.getProcessThreadCpuMicroseconds();
    const auto wallBefore = juce::Time::getMillisecondCounterHiRes();
    timed.startRecording();

    runMessageThreadFor (seconds);

    const auto durations = timed.takeDurations();
    const auto feederCpu = feeder.getProcessThreadCpuMicroseconds() - feederBefore;
    const auto cpu = getCpuMicroseconds (RUSAGE_SELF) - cpuBefore - feederCpu;
    const auto messageThreadCpu = getCpuMicroseconds (RUSAGE_THREAD) - messageThreadBefore;
    const auto switches = getContextSwitches() - switchesBefore;
    const auto nodeMicros = 1.0e-3 * (double) (nodeWork() - nodeWorkBefore);
    const auto wall = (juce::Time::getMillisecondCounterHiRes() - wallBefore) * 1000.0;

    Measurement m;
    m.blocks = durations.size();
    m.median = percentile (durations, 0.5);
    m.p99 = percentile (durations, 0.99);
    m.xruns = (device != nullptr ? device->getXRunCount() : 0) - xrunsBefore;
    m.cpuPercent = 100.0 * cpu / std::max (1.0, wall);
    m.messageThreadPercent = 100.0 * messageThreadCpu / std::max (1.0, wall);
    m.feederPercent = 100.0 * feederCpu / std::max (1.0, wall);

    if (! durations.empty())
    {
        double sum = 0.0;

        for (auto d : durations)
            sum += d;

        m.load = 100.0 * sum / ((double) durations.size() * periodMicros);
        m.cpuPerBlock = cpu / (double) durations.size();
        m.switchesPerBlock = switches / (double) durations.size();
        m.nodeWorkPerBlock = nodeMicros / (double) durations.size();
    }

    return m;
}

/** The engine with that many workers. */
Measurement measureEngine (AudioCore& core, TimedCallback& timed, const JackTestClient& feeder, int numWorkers,
                           double seconds, double periodMicros)
{
    auto& graph = core.getProcessingGraph();
    graph.setNumberOfThreads (numWorkers);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (500);

    auto m = measure (core.getCurrentAudioDevice(), timed, feeder, [&graph] { return (std::int64_t) graph.getNodeWorkNanoseconds(); },
                      seconds, periodMicros);
    m.workers = graph.getNumberOfThreads();
    return m;
}

/** Sums of each thread slot's figures between two readings, per block, in microseconds. */
std::vector<SplitChains::Figures> perBlock (const std::vector<SplitChains::Figures>& before,
                                            const std::vector<SplitChains::Figures>& after, std::int64_t blocks)
{
    std::vector<SplitChains::Figures> figures;

    for (size_t i = 0; i < after.size(); ++i)
        figures.push_back ({ (after[i].inPlugins - before[i].inPlugins) / std::max<std::int64_t> (1, blocks) / 1000,
                             (after[i].cpu - before[i].cpu) / std::max<std::int64_t> (1, blocks) / 1000,
                             (after[i].wokenAfter - before[i].wokenAfter) / std::max<std::int64_t> (1, blocks) / 1000 });

    return figures;
}

void printThreads (const char* what, const std::vector<SplitChains::Figures>& figures)
{
    std::printf ("    %s per thread, us a block: in plug-ins", what);

    for (size_t i = 0; i < figures.size(); ++i)
        std::printf ("%s%lld", i == 0 ? " " : "/", (long long) figures[i].inPlugins);

    std::printf (", thread CPU");

    for (size_t i = 0; i < figures.size(); ++i)
        std::printf ("%s%lld", i == 0 ? " " : "/", (long long) figures[i].cpu);

    std::printf (", starts after");

    for (size_t i = 0; i < figures.size(); ++i)
        std::printf ("%s%lld", i == 0 ? " " : "/", (long long) figures[i].wokenAfter);

    std::printf ("\n");
    std::fflush (stdout);
}

/** The same plug-ins (other instances) split over that many plain threads, paced by the device in
    the engine's place: what the machine allows that many threads, without the graph. */
Measurement measureSplit (AudioCore& core, TimedCallback& engineCallback, const JackTestClient& feeder,
                          std::vector<SplitChains::Chain>& chains, int numThreads, int frames, double seconds,
                          double periodMicros, std::vector<SplitChains::Figures>& threads)
{
    SplitChains split (chains, numThreads, frames, JackTestServer::sampleRate);
    TimedCallback timed (split);
    core.removeAudioCallback (&engineCallback);
    core.addAudioCallback (&timed);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (500);

    const auto inPlugins = [&split]
    {
        std::int64_t sum = 0;

        for (auto& f : split.getFigures())
            sum += f.inPlugins;

        return sum;
    };

    const auto before = split.getFigures();
    const auto blocksBefore = split.getNumBlocks();
    auto m = measure (core.getCurrentAudioDevice(), timed, feeder, inPlugins, seconds, periodMicros);
    threads = perBlock (before, split.getFigures(), split.getNumBlocks() - blocksBefore);
    m.workers = numThreads - 1;

    core.removeAudioCallback (&timed);
    core.addAudioCallback (&engineCallback);
    return m;
}

/** Adds the chains, patched from the device inputs to its outputs; false, after printing why, when
    a chain could not be made or a connection was refused. */
bool addChains (DataModule& dataModule, const std::vector<juce::PluginDescription>& types)
{
    auto& processors = dataModule.getProcessorManager();
    auto& router = dataModule.getAudioCore().getRouter();

    for (int i = 0; i < numChains; ++i)
    {
        const auto name = "Bench " + juce::String (i + 1);
        auto chain = processors.getChainManager().addChain (name, false, {}, false, nullptr);

        ProcessorChain::ChainSettings settings;
        settings.name = name;
        settings.busLayout.inputBuses.add (juce::AudioChannelSet::stereo());
        settings.busLayout.outputBuses.add (juce::AudioChannelSet::stereo());
        chain->applyChainSettings (settings, false, false);

        for (auto& type : types)
        {
            auto plugin = processors.createPlugin (type, 0, chain.get(), false);

            if (plugin == nullptr)
            {
                std::printf ("chain %d: %s could not be made\n", i + 1, type.name.toRawUTF8());
                return false;
            }

            chain->addProcessor (plugin, -1);
        }

        const auto chainId = (int) chain->getUid();

        for (int channel = 0; channel < 2; ++channel)
        {
            if (! router.addConnection (Router::hardwareInputNodeId, chainId, channel, channel, false)
                 || ! router.addConnection (chainId, Router::hardwareOutputNodeId, channel, channel, true))
            {
                std::printf ("chain %d: a hardware connection was refused\n", i + 1);
                return false;
            }
        }
    }

    return true;
}

/** True when every chain's outputs show a level; prints the silent ones. */
bool allChainsAudible (DataModule& dataModule)
{
    auto chains = dataModule.getProcessorManager().getChainManager().getChains();
    auto silent = 0;

    for (auto& chain : chains)
        if (chain->getNumOutputLevels() < 2 || chain->getOutputLevel (0) <= 0.0f || chain->getOutputLevel (1) <= 0.0f)
            ++silent;

    if (silent > 0 || (int) chains.size() != numChains)
        std::printf ("%d of %d chains are silent\n", silent + numChains - (int) chains.size(), numChains);

    return silent == 0 && (int) chains.size() == numChains;
}

void printHeader()
{
    std::printf ("%-6s %-12s %-6s %3s %7s %9s %9s %7s %6s %10s %7s %7s %7s %6s %9s %8s\n",
                 "frames", "pool", "work", "wrk", "blocks", "median", "p99", "load", "xruns",
                 "cpu/block", "cpu", "(msg)", "noise", "csw", "limit", "vs limit");
}

void printRow (int frames, const juce::String& pool, const char* work, const Measurement& m, double workMicros)
{
    const auto threads = m.workers + 1;
    const auto limit = workMicros / threads;

    std::printf ("%-6d %-12s %-6s %3d %7zu %7.1fus %7.1fus %6.1f%% %6d %8.1fus %6.1f%% %6.1f%% %6.1f%% %6.1f",
                 frames, pool.toRawUTF8(), work, m.workers, m.blocks, m.median, m.p99, m.load, m.xruns,
                 m.cpuPerBlock, m.cpuPercent, m.messageThreadPercent, m.feederPercent, m.switchesPerBlock);

    if (workMicros > 0.0)
        std::printf (" %7.1fus %7.2fx  cpu/work %.2f  in nodes %.1fus, cpu/in nodes %.2f", limit, m.median / limit,
                     m.cpuPerBlock / workMicros, m.nodeWorkPerBlock, m.cpuPerBlock / std::max (1.0, m.nodeWorkPerBlock));

    std::printf ("\n");
    std::fflush (stdout);
}

/** One pool at one block size: the idle engine, then the chains, at each worker count. */
bool runPool (const Options& options, const juce::String& pool, int frames, const BenchSession& session,
              const std::vector<juce::PluginDescription>& types, double workMicros,
              std::vector<SplitChains::Chain>* splitChains)
{
    appSettings->setValue (SettingsKeys::graphThreadMode, pool);
    appSettings->setValue ("NumberOfThreads", 0);

    DataModule::Ptr dataModule (new DataModule());
    auto& core = dataModule->getAudioCore();

    if (core.getCurrentAudioDevice() == nullptr)
    {
        std::printf ("the JACK device did not open\n");
        return false;
    }

    // The device's change message gives the hardware nodes their channels: before it, every hardware
    // connection is refused.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);

    if (core.getRouter().getHardwareInput()->getTotalNumOutputChannels() != 2
         || core.getRouter().getHardwareOutput()->getTotalNumInputChannels() != 2)
    {
        std::printf ("the hardware nodes did not take the device's channels\n");
        return false;
    }

    JackTestClient noise;

    if (! noise.open (session.getServerName(), "noise", { 0, 2, 0, 0 }, 0.0))
    {
        std::printf ("%s\n", noise.getError().toRawUTF8());
        return false;
    }

    juce::AudioBuffer<float> signal (1, JackTestServer::sampleRate);
    juce::Random random (7);
    fillWithNoise (signal, random);

    for (int channel = 0; channel < 2; ++channel)
    {
        noise.connect (noise.getAudioOutputName (channel), juce::String (JUCE_JACK_CLIENT_NAME ":in_") + juce::String (channel + 1));
        noise.playAudio (channel, signal, true);
    }

    TimedCallback timed (core.getGraphProcessor());
    core.removeAudioCallback (&core.getGraphProcessor());
    core.addAudioCallback (&timed);

    const auto periodMicros = 1.0e6 * frames / JackTestServer::sampleRate;
    auto ok = true;

    for (auto workers : options.workers)
        printRow (frames, pool, "idle", measureEngine (core, timed, noise, workers, options.seconds, periodMicros), 0.0);

    if (addChains (*dataModule, types))
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1000);
        ok = allChainsAudible (*dataModule);

        for (auto workers : options.workers)
        {
            printRow (frames, pool, "chains", measureEngine (core, timed, noise, workers, options.seconds, periodMicros), workMicros);

            // Right after the engine's row, so that both see the same stretch of the machine.
            if (splitChains != nullptr)
            {
                std::vector<SplitChains::Figures> threads;
                printRow (frames, pool, "split", measureSplit (core, timed, noise, *splitChains, workers + 1, frames,
                                                               options.seconds, periodMicros, threads), workMicros);
                printThreads ("split", threads);
            }
        }
    }
    else
    {
        ok = false;
    }

    core.removeAudioCallback (&timed);
    core.addAudioCallback (&core.getGraphProcessor());
    dataModule->getProcessorManager().getChainManager().removeAllChains();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    noise.close();
    return ok;
}

/** The thread counts of the worker counts asked for (the audio thread and its workers). */
std::vector<int> getThreadCounts (const Options& options)
{
    std::vector<int> threads;

    for (auto workers : options.workers)
        threads.push_back (workers + 1);

    return threads;
}

/** How much slower work that shares nothing gets as threads run it at once, for each thread count:
    the machine's part of the plug-ins' slowdown. */
void probeMachine (const Options& options)
{
    std::printf ("the machine, each thread on data of its own, all at once (per thread: ns an arithmetic step, "
                 "GB/s from a 512 KiB array, GB/s from a 64 MiB array):\n");

    for (auto numThreads : getThreadCounts (options))
    {
        std::printf ("  %d thread%s:", numThreads, numThreads == 1 ? " " : "s");

        for (auto& f : ConcurrencyProbe::run (numThreads))
            std::printf (" %.2f/%.0f/%.1f", f.arithmeticNanos, f.cacheGBps, f.memoryGBps);

        std::printf ("\n");
        std::fflush (stdout);
    }
}

/** The chains split over each thread count's plain threads, driven back to back from this thread
    (no device, no sleep between blocks): the plug-ins' own time per thread as threads are added. */
void timeSplitBackToBack (const Options& options, std::vector<SplitChains::Chain>& chains, int frames, double backToBack)
{
    constexpr int numBlocks = 1000, warmUp = 100;
    juce::AudioBuffer<float> input (2, frames), output (2, frames);
    juce::Random random (3);
    fillWithNoise (input, random);
    const juce::ScopedNoDenormals noDenormals;

    for (auto numThreads : getThreadCounts (options))
    {
        SplitChains split (chains, numThreads, frames, JackTestServer::sampleRate);
        std::vector<double> durations;
        std::vector<SplitChains::Figures> before;

        for (int block = 0; block < warmUp + numBlocks; ++block)
        {
            if (block == warmUp)
                before = split.getFigures();

            const auto start = std::chrono::steady_clock::now();
            split.runBlock (input.getArrayOfReadPointers(), 2, output.getArrayOfWritePointers(), 2, frames);

            if (block >= warmUp)
                durations.push_back (getMicrosecondsSince (start));
        }

        std::printf ("  split over %d plain thread%s back to back: median %.1f us a block, %.2fx of the back-to-back work / %d\n",
                     numThreads, numThreads == 1 ? " " : "s", percentile (durations, 0.5),
                     percentile (durations, 0.5) * numThreads / backToBack, numThreads);
        printThreads ("  back to back", perBlock (before, split.getFigures(), numBlocks));
    }
}

std::vector<int> parseNumbers (const juce::String& text)
{
    std::vector<int> numbers;

    for (auto& item : juce::StringArray::fromTokens (text, ",", ""))
        numbers.push_back (item.getIntValue());

    return numbers;
}

Options parseOptions (int argc, char** argv)
{
    Options options;

    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg (argv[i]);
        const auto next = [&] { return i + 1 < argc ? juce::String (argv[++i]) : juce::String(); };

        if (arg == "--realtime")         options.realTime = true;
        else if (arg == "--side-only")   options.sideOnly = true;
        else if (arg == "--no-split")    options.split = false;
        else if (arg == "--seconds")     options.seconds = std::max (0.5, next().getDoubleValue());
        else if (arg == "--frames")      options.frames = parseNumbers (next());
        else if (arg == "--workers")     options.workers = parseNumbers (next());
        else if (arg == "--pools")       options.pools = juce::StringArray::fromTokens (next(), ",", "");
    }

    return options;
}

} // namespace

int main (int argc, char** argv)
{
    const auto options = parseOptions (argc, argv);
    BenchSession session;

    if (! session.start (false))
        return 1;

    juce::AudioPluginFormatManager formats;
    formats.addDefaultFormats();
    const auto types = findChainTypes (formats);

    if (! types)
        return 1;

    std::printf ("%d chains of %d LV2 plug-ins:", numChains, chainLength);

    for (auto& type : *types)
        std::printf (" %s", type.name.toRawUTF8());

    std::printf ("\nJACK dummy server at %d Hz, %s; %.1f s per measurement; machine load %s\n",
                 JackTestServer::sampleRate, options.realTime ? "real-time" : "not real-time", options.seconds,
                 juce::File ("/proc/loadavg").loadFileAsString().trim().toRawUTF8());

    if (options.split)
        probeMachine (options);

    std::map<int, double> workPerBlock;
    std::map<int, std::vector<SplitChains::Chain>> splitChains;

    for (auto frames : options.frames)
    {
        auto chains = makeChains (formats, *types, frames);

        if (! chains)
            return 1;

        const auto direct = timeDirectChains (*chains, *types, frames);

        if (! direct)
            return 1;

        const auto work = workPerBlock[frames] = direct->work;
        std::printf ("side by side, %d frames: the %d chains' plug-ins called directly in series %.1f us per block at the "
                     "device's pace, %.1f us back to back, %.1f us back to back with a system call before each chain "
                     "(at the pace: ", frames, numChains, work, direct->backToBack, direct->withSystemCalls);

        for (size_t i = 0; i < direct->plugins.size(); ++i)
            std::printf ("%s%s %.1f", i > 0 ? ", " : "", (*types)[i].name.toRawUTF8(), direct->plugins[i]);

        std::printf ("); limit for 1/3/5/8 threads %.1f/%.1f/%.1f/%.1f us\n", work, work / 3, work / 5, work / 8);

        if (options.split)
            timeSplitBackToBack (options, *chains, frames, direct->backToBack);

        splitChains[frames] = std::move (*chains);
    }

    if (options.sideOnly)
        return 0;

    auto result = 0;

    for (auto frames : options.frames)
    {
        JackTestServer::Device device;
        device.period = frames;
        device.realTime = options.realTime;
        device.synchronous = false;

        if (! session.startJackServer (device))
            return 1;

        std::printf ("\n%d frames: a period of %.1f us\n", frames, 1.0e6 * frames / JackTestServer::sampleRate);
        printHeader();

        for (auto& pool : options.pools)
            if (! runPool (options, pool, frames, session, *types, workPerBlock[frames],
                           options.split && pool == options.pools[0] ? &splitChains[frames] : nullptr))
                result = 1;
    }

    for (auto& chains : splitChains)
        releaseChains (chains.second);

    return result;
}
