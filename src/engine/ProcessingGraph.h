#pragma once

#include "engine/ProcessorWithoutExtras.h"
#include "engine/AudioHardwareProcessor.h"
#include "engine/GraphStructureListener.h"
#include "engine/ThreadPoolJuceSem.h"
#include "engine/graph/LockFreeMultiThreadedNodePlayer.h"
#include "engine/graph/ThreadPoolStrategy.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>

namespace AudioEngine
{

class Router;

/**
    The router's nodes and connections as a real-time graph, played once per audio block.

    Every structural change of the router ends, on the message thread, in a complete rebuild: the new
    graph is prepared there and handed to the node player, which the audio thread takes over at the
    start of its next block without locking. Worker threads from the pool chosen by "GraphThreadMode"
    evaluate the nodes beside the audio thread: the program's own real-time pool for "applesilicon",
    which has threads only while the device manager has a device open, otherwise one of the graph
    library's pools.

    A watchdog (isStalled) notices when the audio thread has been inside the graph for more than
    2000 ms. From then on the engine counts as stalled for the rest of the run, and the operations
    that would wait for the audio thread (prepare, rebuild, clear) log and do nothing, so that the
    message thread never hangs on a stuck plug-in.

    To its caller, the graph processor, this is one framework processor: prepareToPlay and
    processBlock. Everything but processBlock runs on the message thread.
*/
class ProcessingGraph  : public ProcessorWithoutExtras<juce::AudioProcessor>,
                         public GraphStructureListener
{
public:
    ProcessingGraph (Router&, juce::AudioDeviceManager&);
    ~ProcessingGraph() override;

    //==============================================================================
    const juce::String getName() const override                    { return "ProcessingGraph"; }
    void prepareToPlay (double sampleRate, int blockSize) override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    bool acceptsMidi() const override                               { return false; }
    bool producesMidi() const override                              { return false; }

    void graphStructureChanged() override                           { rebuildGraph(); }

    //==============================================================================
    /** Builds a new graph from the router and hands it to the audio thread. */
    void rebuildGraph();

    /** Empties the node player; the audio thread then plays nothing until the next rebuild. */
    void clearGraph();

    /** The watchdog: true once the audio thread has been inside the graph for more than 2000 ms. */
    bool isStalled();

    /** Writes "NumberOfThreads" and restarts the workers with that many when the count changed. */
    void setNumberOfThreads (int count);
    int getNumberOfThreads() const noexcept                         { return nodePlayer->getNumThreads(); }

    /** The time the audio thread and the workers have spent processing nodes so far (see
        graph::LockFreeMultiThreadedNodePlayer::getTotalWorkNanoseconds()). */
    std::int64_t getNodeWorkNanoseconds() const noexcept            { return nodePlayer->getTotalWorkNanoseconds(); }

    /** The worker count a machine with that many active cores gets: min (max (cores, 3), 7) − 2. */
    static int getDefaultNumberOfThreads (int numActiveCores) noexcept;

    /** "applesilicon" for a processor that calls itself "Apple", otherwise "realtime". */
    static juce::String getDefaultThreadMode (const juce::String& processorVendor);

    /** The library pool a "GraphThreadMode" value selects: exactly "hybrid" or "semaphore", else the
        real-time pool. ("applesilicon" selects the program's own pool instead.) */
    static graph::ThreadPoolStrategy getThreadPoolStrategy (const juce::String& threadMode) noexcept;

    /** The program's own pool when "GraphThreadMode" chose it, else null. */
    juce::ThreadPoolJuceSem* getOwnPool() const noexcept     { return ownPool; }

private:
    juce::String readThreadMode() const;
    graph::LockFreeMultiThreadedNodePlayer::ThreadPoolCreator makePoolCreator (const juce::String& threadMode,
                                                                               juce::AudioDeviceManager&);

    Router& router;
    std::atomic<bool> prepared { false };
    std::shared_ptr<AudioHardwareProcessor> hardwareInput;
    juce::AudioBuffer<float> outputBuffer;
    std::unique_ptr<graph::LockFreeMultiThreadedNodePlayer> nodePlayer;
    juce::ThreadPoolJuceSem* ownPool = nullptr;   // owned by the node player
    std::atomic<bool> insideGraph { false };
    std::atomic<double> graphEntryTimeMs { 0.0 };
    std::atomic<bool> stalled { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProcessingGraph)
};

} // namespace AudioEngine
