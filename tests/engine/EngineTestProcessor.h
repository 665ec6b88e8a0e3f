/*
 * Lets engine tests observe what happens inside a processing graph and in the log. The processor
 * publishes its block count, channel count and sample rate through atomics, so a test can poll
 * them while another thread processes. The log capture puts itself in place of the current logger,
 * gathers lines under a lock, and hands them over on request.
 */
#pragma once

#include "engine/ProcessorWithoutExtras.h"

#include <atomic>
#include <functional>

namespace velmora::test
{
    /** A router processor for engine tests: given channel counts, optional MIDI ends, a count of the
        blocks it processed and an optional action run on each block (on the audio or a worker thread). */
    class EngineTestProcessor  : public ProcessorWithoutExtras<juce::AudioProcessor>
    {
    public:
        using Action = std::function<void (juce::AudioBuffer<float>&, juce::MidiBuffer&)>;

        EngineTestProcessor (int numInputs, int numOutputs, bool midi = false, Action blockAction = {})
            : usesMidi (midi), action (std::move (blockAction))
        {
            /* The counts become one bus each way, for example 1 gives mono and 2 gives stereo. */
            BusesLayout layout;
            layout.inputBuses.add (juce::AudioChannelSet::canonicalChannelSet (numInputs));
            layout.outputBuses.add (juce::AudioChannelSet::canonicalChannelSet (numOutputs));
            setBusesLayout (layout);
        }

        void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
        {
            lastNumChannels = buffer.getNumChannels();

            /* Calling an empty std::function would throw, so a processor made without an action
               only counts. */
            if (action)
                action (buffer, midi);

            /* Counted last: a test that sees the first block counted also sees its channel count
               and what its action wrote. */
            ++numBlocks;
        }

        const juce::String getName() const override                    { return "EngineTest"; }
        void prepareToPlay (double rate, int) override                  { preparedRate = rate; }
        bool acceptsMidi() const override                               { return usesMidi; }
        bool producesMidi() const override                              { return usesMidi; }

        std::atomic<int> numBlocks { 0 };
        /* Stays -1 until a block comes, which tells "never run" from a buffer with no channels. */
        std::atomic<int> lastNumChannels { -1 };
        std::atomic<double> preparedRate { 0.0 };

    private:
        const bool usesMidi;
        const Action action;
    };

    /** Captures what is written to the application's log while it lives. */
    class LogCapture  : public juce::Logger
    {
    public:
        LogCapture()                { previous = juce::Logger::getCurrentLogger(); juce::Logger::setCurrentLogger (this); }
        /* Captures that overlap must end in reverse order, or an ended one would be made the
           current logger again. */
        ~LogCapture() override      { juce::Logger::setCurrentLogger (previous); }

        juce::StringArray take()
        {
            const juce::ScopedLock sl (lock);
            /* Empties the store as well, so each call returns only the lines logged since the one
               before. */
            return std::exchange (lines, {});
        }

    private:
        void logMessage (const juce::String& message) override
        {
            const juce::ScopedLock sl (lock);
            lines.add (message);
        }

        juce::Logger* previous = nullptr;
        juce::CriticalSection lock;
        juce::StringArray lines;
    };
}
