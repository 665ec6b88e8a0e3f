/*
 * Stands in for a plug-in in the chain tests, so that a chain's output, latency and calls can be
 * worked out in advance. The options are fixed at construction: they choose the buses and latency
 * there, the layouts accepted later and what each block does to audio and MIDI. A test sets the
 * two callbacks after construction, before the event it wants to see, and reads the counters
 * afterwards.
 */
#pragma once

#include "engine/ProcessorWithoutExtras.h"
#include "processors/InternalPlugin.h"

#include <atomic>
#include <functional>
#include <thread>

namespace processortest
{
    /**
        A hosted instance with exactly known behaviour for the chain tests: it multiplies its own
        channels by a factor (mono only; stereo, taking mono or stereo on either side; or stereo only), reports a latency, can replace its MIDI by one note-on of
        its own, and counts its calls. It tells the test how it was prepared and on which thread it was
        destroyed.
    */
    class ChainTestInstance  : public ProcessorWithoutExtras<InternalPlugin>
    {
    public:
        /* With one channel the layout check returns before it looks at stereoOnly, so the flag
           matters only for other channel counts. */
        struct Options
        {
            float factor = 1.0f;
            int channels = 2;
            int latency = 0;
            bool emitsNote = false;
            bool stereoOnly = false;
        };

        static constexpr int emittedNote = 99;

        /* The buses are built from the parameter o because options, a member, is not initialised
           until the base class has been constructed. */
        explicit ChainTestInstance (Options o)
            : ProcessorWithoutExtras (BusesProperties().withInput ("Input", setFor (o.channels))
                                               .withOutput ("Output", setFor (o.channels))),
              options (o)
        {
            setLatencySamples (o.latency);
        }

        ~ChainTestInstance() override
        {
            /* Runs on whichever thread deletes the instance, so whatever the callback captures
               must outlive the instance and be usable from that thread. */
            if (onDestroyed != nullptr)
                onDestroyed (std::this_thread::get_id());
        }

        static juce::AudioChannelSet setFor (int channels)
        {
            /* Every count other than 1 gives stereo, 0 and 4 included. */
            return channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        }

        bool isBusesLayoutSupported (const BusesLayout& layout) const override
        {
            const auto in = layout.getMainInputChannelSet();
            const auto out = layout.getMainOutputChannelSet();
            const auto mono = juce::AudioChannelSet::mono(), stereo = juce::AudioChannelSet::stereo();

            if (options.channels == 1)
                return in == mono && out == mono;

            if (options.stereoOnly)
                return in == stereo && out == stereo;

            return (in == mono || in == stereo) && (out == mono || out == stereo);
        }

        void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
        {
            ++calls;
            /* Counted before the block may be cleared below, so the instance's own note is not
               included. */
            midiEventsReceived += midi.getNumEvents();

            /* Bounded by both counts: with channels 1 and a two-channel buffer only channel 0 is
               scaled, and channel 1 is left as it came. */
            for (int channel = 0; channel < juce::jmin (options.channels, buffer.getNumChannels()); ++channel)
                buffer.applyGain (channel, 0, buffer.getNumSamples(), options.factor);

            if (options.emitsNote)
            {
                /* Clearing first makes the note the only event left, at sample 0, however many
                   came in. */
                midi.clear();
                midi.addEvent (juce::MidiMessage::noteOn (1, emittedNote, 1.0f), 0);
            }
        }

        void fillInPluginDescription (juce::PluginDescription& description) const override
        {
            description.name = description.descriptiveName = "Chain Test";
            description.pluginFormatName = "Internal";
            description.fileOrIdentifier = "chain-test";
            description.numInputChannels = description.numOutputChannels = options.channels;
        }

        const juce::String getName() const override                 { return "Chain Test"; }
        void prepareToPlay (double sampleRate, int blockSize) override
        {
            if (onPrepared != nullptr)
                onPrepared (sampleRate, blockSize);
        }

        bool acceptsMidi() const override                           { return true; }
        bool producesMidi() const override                          { return true; }

        const Options options;
        std::atomic<int> calls { 0 };
        std::atomic<int> midiEventsReceived { 0 };
        std::function<void (std::thread::id)> onDestroyed;
        std::function<void (double, int)> onPrepared;
    };
}
