// Times the whole engine on a real audio thread: a private JACK dummy server (48000 Hz, 256 frames),
// the program's data module with the JACK device, and N parallel chains of light processors (8 biquads
// each) from the device inputs to its outputs, for each worker-pool mode. Prints the time the device
// callback takes per block and the headroom left in the 5.33 ms block. Run by hand on a quiet machine:
//   velmora_engine_bench [chains ...]        (default: 1 16 64)

#include "BenchSession.h"
#include "BiquadProcessor.h"

#include "app/AppGlobals.h"
#include "app/DataModule.h"
#include "app/SettingsKeys.h"
#include "engine/AudioCore.h"
#include "support/JackTestServer.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{

using AudioEngine::Router;
using velmora::test::JackTestServer;

constexpr int chainLength = 8;
constexpr double runSeconds = 4.0;
constexpr double periodMicroseconds = 1.0e6 * JackTestServer::periodFrames / JackTestServer::sampleRate;

/** Stands in for the graph processor as the device callback and times each of its blocks. */
class TimedCallback  : public juce::AudioIODeviceCallback
{
public:
    explicit TimedCallback (juce::AudioIODeviceCallback& inner) : callback (inner)
    {
        durations.resize (100000);
    }

    void audioDeviceIOCallbackWithContext (const float* const* ins, int numIns, float* const* outs, int numOuts,
                                           int numSamples, const juce::AudioIODeviceCallbackContext& context) override
    {
        const auto start = juce::Time::getHighResolutionTicks();
        callback.audioDeviceIOCallbackWithContext (ins, numIns, outs, numOuts, numSamples, context);
        const auto end = juce::Time::getHighResolutionTicks();

        const auto index = numBlocks.load();

        if (recording.load() && index < durations.size())
        {
            durations[index] = juce::Time::highResolutionTicksToSeconds (end - start) * 1.0e6;
            numBlocks = index + 1;
        }
    }

    void audioDeviceAboutToStart (juce::AudioIODevice* device) override  { callback.audioDeviceAboutToStart (device); }
    void audioDeviceStopped() override                                   { callback.audioDeviceStopped(); }

    std::vector<double> takeDurations()
    {
        recording = false;
        return { durations.begin(), durations.begin() + (std::ptrdiff_t) numBlocks.load() };
    }

    std::atomic<bool> recording { false };

private:
    juce::AudioIODeviceCallback& callback;
    std::vector<double> durations;
    std::atomic<size_t> numBlocks { 0 };
};

void addChains (Router& router, int numChains, std::vector<std::shared_ptr<BiquadProcessor>>& processors)
{
    int nodeId = 200000;

    for (int chain = 0; chain < numChains; ++chain)
    {
        int previous = Router::hardwareInputNodeId;

        for (int link = 0; link < chainLength; ++link)
        {
            auto processor = std::make_shared<BiquadProcessor>();
            router.addNode (processor.get(), processor, ++nodeId);
            processors.push_back (processor);

            for (int channel = 0; channel < 2; ++channel)
                router.addConnection (previous, nodeId, channel, channel, false);

            previous = nodeId;
        }

        for (int channel = 0; channel < 2; ++channel)
            router.addConnection (previous, Router::hardwareOutputNodeId, channel, channel, false);
    }
}

double percentile (std::vector<double>& values, double fraction)
{
    std::sort (values.begin(), values.end());
    return values[(size_t) std::min ((double) values.size() - 1, fraction * (double) values.size())];
}

bool runOnce (const juce::String& mode, int numChains)
{
    appSettings->setValue (SettingsKeys::graphThreadMode, mode);

    DataModule::Ptr dataModule (new DataModule());
    auto& core = dataModule->getAudioCore();

    if (core.getCurrentAudioDevice() == nullptr)
    {
        std::printf ("the JACK device did not open\n");
        return false;
    }

    TimedCallback timed (core.getGraphProcessor());
    core.removeAudioCallback (&core.getGraphProcessor());
    core.addAudioCallback (&timed);

    std::vector<std::shared_ptr<BiquadProcessor>> processors;
    addChains (core.getRouter(), numChains, processors);

    // Let the graph be built and settle before timing it.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (500);
    timed.recording = true;
    juce::MessageManager::getInstance()->runDispatchLoopUntil ((int) (runSeconds * 1000));
    auto durations = timed.takeDurations();

    core.removeAudioCallback (&timed);
    core.addAudioCallback (&core.getGraphProcessor());

    if (durations.empty())
    {
        std::printf ("no blocks were played\n");
        return false;
    }

    const auto median = percentile (durations, 0.5), p99 = percentile (durations, 0.99), worst = durations.back();
    std::printf ("%-10s %6d chains x %d %7d threads %6zu blocks   median %8.1f us   p99 %8.1f us   max %8.1f us   headroom (p99) %5.1f %%\n",
                 mode.toRawUTF8(), numChains, chainLength, core.getProcessingGraph().getNumberOfThreads(), durations.size(),
                 median, p99, worst, 100.0 * (1.0 - p99 / periodMicroseconds));
    return true;
}

} // namespace

int main (int argc, char** argv)
{
    std::vector<int> chainCounts;

    for (int i = 1; i < argc; ++i)
        chainCounts.push_back (std::max (1, std::atoi (argv[i])));

    if (chainCounts.empty())
        chainCounts = { 1, 16, 64 };

    BenchSession session;

    if (! session.start (true))
        return 1;

    std::printf ("block %d frames at %d Hz: %.1f us\n", JackTestServer::periodFrames, JackTestServer::sampleRate, periodMicroseconds);
    auto result = 0;

    for (auto numChains : chainCounts)
        for (auto* mode : { "realtime", "hybrid", "semaphore" })
            if (! runOnce (mode, numChains))
                result = 1;

    return result;
}
