// A global snapshot recall of a rig of 32 chains of 8 in-tree test plug-ins (the VST3 gain plug-in), all
// chains fed from the hardware inputs and summed to the hardware outputs, timed on the message thread
// while the engine runs on a private JACK dummy server. Each round alternates between two snapshots that
// differ in every plug-in's gain and bypass, every chain's name and the tempo, with a filter that leaves
// nothing out (patches and chain order are applied too). Goal: a recall under 20 ms, and no xrun during the rounds (a quiet stretch
// of the same length is counted first, for comparison). Run by hand on a quiet machine:
//   velmora_gs_recall_bench [rounds]        (default: 200)

#include "BenchSession.h"

#include "app/AppGlobals.h"
#include "app/DataModule.h"
#include "engine/AudioCore.h"
#include "processors/ChainManager.h"
#include "processors/GlobalSnapshotList.h"
#include "processors/PluginContainer.h"
#include "processors/PluginTypeManager.h"
#include "processors/ProcessorManager.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{

constexpr int numChains = 32;
constexpr int chainLength = 8;
constexpr double goalMs = 20.0;

void buildRig (DataModule& dataModule, const juce::PluginDescription& type)
{
    auto& processors = dataModule.getProcessorManager();
    auto& router = dataModule.getAudioCore().getRouter();

    for (int c = 0; c < numChains; ++c)
    {
        auto chain = processors.getChainManager().addChain ("Chain " + juce::String (c), false, {}, false, nullptr);

        for (int i = 0; i < chainLength; ++i)
            chain->addProcessor (processors.createPlugin (type, 0, chain.get(), false), -1);

        for (int channel = 0; channel < 2; ++channel)
        {
            router.addConnection (AudioEngine::Router::hardwareInputNodeId, (int) chain->getUid(), channel, channel, false);
            router.addConnection ((int) chain->getUid(), AudioEngine::Router::hardwareOutputNodeId, channel, channel, false);
        }
    }

    router.sendChangeMessage();
}

/** Every plug-in's gain and bypass, every chain's name and the tempo, one way or the other. */
void setState (DataModule& dataModule, bool second)
{
    auto& processors = dataModule.getProcessorManager();

    for (auto& plugin : processors.getPlugins())
    {
        plugin->setOutputGain (second ? 0.9f : 1.0f, false);
        plugin->setBypassed (second, false);
    }

    for (auto& chain : processors.getChainManager().getChains())
        chain->setName (chain->getName().upToFirstOccurrenceOf (" *", false, false) + (second ? " *" : ""), false);

    dataModule.getAudioCore().getGraphProcessor().setTempo (second ? 132.0 : 120.0);
}

} // namespace

int main (int argc, char** argv)
{
    const auto rounds = argc > 1 ? std::max (10, std::atoi (argv[1])) : 200;

    BenchSession session;

    if (! session.startWithGainPlugin (true))
        return 1;

    auto& dataModule = session.dataModule;
    const auto& type = session.gainType;
    auto& core = dataModule->getAudioCore();

    if (core.getCurrentAudioDevice() == nullptr)
    {
        std::printf ("the JACK device did not open\n");
        return 1;
    }

    // The device's change message gives the hardware nodes their channels.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);

    dataModule->setGlobalSnapshotList (std::make_unique<GlobalSnapshotList> (*dataModule));
    auto& list = *dataModule->getGlobalSnapshotList();
    buildRig (*dataModule, *type);

    GlobalSnapshot* snapshots[2];

    for (const auto second : { false, true })
    {
        setState (*dataModule, second);
        juce::String name (second ? "B" : "A");
        snapshots[second ? 1 : 0] = list.addNewSnapshot (name);
        snapshots[second ? 1 : 0]->getFilter().setFilterTree (SnapshotFilter().getFilterTree());
    }

    // Let the graph settle before measuring.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (1000);

    // The xruns of a quiet stretch as long as the rounds: what the machine's load alone gives.
    auto* device = core.getCurrentAudioDevice();
    const auto idleXruns = device->getXRunCount();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (rounds * 20);
    const auto xrunsBefore = device->getXRunCount();
    std::vector<double> millis;

    for (int round = 0; round < rounds; ++round)
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        list.recallSnapshot (snapshots[round % 2]);
        millis.push_back (juce::Time::getMillisecondCounterHiRes() - start);

        // The graph follows the router's change message between recalls, as it does in a show.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }

    const auto xruns = device->getXRunCount() - xrunsBefore;
    std::sort (millis.begin(), millis.end());

    const auto median = millis[millis.size() / 2];
    const auto worst = millis.back();
    std::printf ("%d chains x %d plug-ins, %d recalls: median %.2f ms, p95 %.2f ms, worst %.2f ms (goal %.0f ms), "
                 "xruns %d (as long without recalls: %d)\n",
                 numChains, chainLength, rounds, median, millis[millis.size() * 95 / 100], worst, goalMs, xruns,
                 xrunsBefore - idleXruns);

    dataModule->getProcessorManager().getChainManager().removeAllChains();
    return median < goalMs && xruns == 0 ? 0 : 2;
}
