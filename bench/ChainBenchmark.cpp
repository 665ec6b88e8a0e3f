// The chain's own cost: a chain of 8 in-tree test plug-ins (the VST3 gain plug-in) against calling the
// same 8 plug-ins one after another on one buffer, per block at 64 and 256 samples. The difference is
// what the chain adds: its locks, input and output stages, copies and metering. Run by hand on a quiet
// machine:
//   velmora_chain_bench [blocks per measurement]        (default: 20000)

#include "BenchSession.h"

#include "app/AppGlobals.h"
#include "app/DataModule.h"
#include "processors/ChainManager.h"
#include "processors/PluginContainer.h"
#include "processors/PluginTypeManager.h"
#include "processors/ProcessorManager.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{

constexpr int chainLength = 8;
constexpr double sampleRate = 48000.0;

struct Timing
{
    double mean, median;
};

// The clock ticks in microseconds, so blocks are timed in batches and each batch gives its mean.
constexpr int blocksPerBatch = 50;

template <typename Process>
Timing timeBlocks (int numBlocks, juce::AudioBuffer<float>& buffer, Process&& process)
{
    std::vector<double> micros ((size_t) std::max (1, numBlocks / blocksPerBatch));
    juce::MidiBuffer midi;
    juce::Random random (1);

    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (channel, i, random.nextFloat() - 0.5f);

    // The gain plug-ins pass the signal on unchanged, so the buffer keeps carrying noise.
    for (auto& duration : micros)
    {
        const auto start = juce::Time::getHighResolutionTicks();

        for (int block = 0; block < blocksPerBatch; ++block)
            process (buffer, midi);

        duration = juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - start)
                     * 1.0e6 / blocksPerBatch;
    }

    std::sort (micros.begin(), micros.end());
    double sum = 0.0;

    for (auto d : micros)
        sum += d;

    return { sum / (double) micros.size(), micros[micros.size() / 2] };
}

} // namespace

int main (int argc, char** argv)
{
    const auto numBlocks = argc > 1 ? std::max (100, std::atoi (argv[1])) : 20000;

    BenchSession session;

    if (! session.startWithGainPlugin (false))
        return 1;

    const auto& type = session.gainType;
    auto& processors = session.dataModule->getProcessorManager();
    auto chain = processors.getChainManager().addChain ("Bench", false, {}, false, nullptr);

    ProcessorChain::ChainSettings settings;
    settings.name = "Bench";
    settings.busLayout.inputBuses.add (juce::AudioChannelSet::stereo());
    settings.busLayout.outputBuses.add (juce::AudioChannelSet::stereo());
    chain->applyChainSettings (settings, false, false);

    for (int i = 0; i < chainLength; ++i)
        chain->addProcessor (processors.createPlugin (*type, 0, chain.get(), false), -1);

    std::printf ("%d blocks per measurement, times in microseconds per block (mean / median)\n", numBlocks);
    std::printf ("%8s %20s %20s %20s\n", "block", "plug-ins directly", "chain", "chain overhead");

    for (const auto blockSize : { 64, 256 })
    {
        chain->prepareToPlay (sampleRate, blockSize);
        juce::AudioBuffer<float> buffer (2, blockSize);

        auto direct = [&chain] (juce::AudioBuffer<float>& b, juce::MidiBuffer& m)
        {
            for (auto& plugin : chain->getProcessors())
                plugin->processBlock (b, m);
        };

        auto chained = [&chain] (juce::AudioBuffer<float>& b, juce::MidiBuffer& m) { chain->processBlock (b, m); };

        // Warm up both paths, then measure each twice in alternation and keep the better run.
        timeBlocks (numBlocks / 10, buffer, direct);
        timeBlocks (numBlocks / 10, buffer, chained);

        auto best = [] (Timing a, Timing b) { return a.median <= b.median ? a : b; };
        const auto d1 = timeBlocks (numBlocks, buffer, direct);
        const auto c1 = timeBlocks (numBlocks, buffer, chained);
        const auto directTime = best (d1, timeBlocks (numBlocks, buffer, direct));
        const auto chainTime = best (c1, timeBlocks (numBlocks, buffer, chained));

        std::printf ("%8d %9.2f / %8.2f %9.2f / %8.2f %9.2f / %8.2f\n", blockSize,
                     directTime.mean, directTime.median, chainTime.mean, chainTime.median,
                     chainTime.mean - directTime.mean, chainTime.median - directTime.median);
    }

    processors.getChainManager().removeAllChains();
    return 0;
}
