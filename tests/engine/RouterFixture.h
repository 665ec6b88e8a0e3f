#pragma once

#include "app/DispatchMessages.h"

#include <gtest/gtest.h>

#include "app/DataModule.h"
#include "engine/AudioCore.h"
#include "processors/ProcessorManager.h"
#include "processors/TestProcessor.h"

namespace velmora::test
{
    /** A processor with the given channel counts and MIDI ends. */
    class StubProcessor  : public processortest::TestProcessor
    {
    public:
        StubProcessor (DataModule& dm, juce::uint32 id, int numInputs = 2, int numOutputs = 2,
                       bool midiIn = true, bool midiOut = true)
            : TestProcessor (dm, id), takesMidi (midiIn), givesMidi (midiOut)
        {
            BusesLayout layout;
            layout.inputBuses.add (juce::AudioChannelSet::canonicalChannelSet (numInputs));
            layout.outputBuses.add (juce::AudioChannelSet::canonicalChannelSet (numOutputs));
            setBusesLayout (layout);
        }

        bool acceptsMidi() const override               { return takesMidi; }
        bool producesMidi() const override              { return givesMidi; }
        bool hasRoutableMidiInput() override            { return takesMidi; }
        bool hasRoutableMidiOutput() override           { return givesMidi; }

    private:
        const bool takesMidi, givesMidi;
    };

    /** A data module with its router, and a way to add processors as nodes that the processor manager
        also lists (so that isolation applies to them). */
    struct RouterFixture  : public ::testing::Test
    {
        using Router = AudioEngine::Router;
        using Connection = Router::Connection;
        static constexpr int midi = Router::midiChannelIndex;

        // The audio core answers the device manager's first change message (no device: no hardware
        // channels); it is delivered here so that it does not land in the middle of a test.
        RouterFixture()  { velmora::test::dispatchMessages(); }

        std::shared_ptr<StubProcessor> addProcessor (int id, int numInputs = 2, int numOutputs = 2,
                                                     bool midiIn = true, bool midiOut = true)
        {
            auto processor = std::make_shared<StubProcessor> (*dataModule, (juce::uint32) id, numInputs, numOutputs, midiIn, midiOut);
            router.addNode (processor.get(), processor, id);
            dataModule->getProcessorManager().processorAdded (processor);
            return processor;
        }

        bool connect (int source, int sourceChannel, int dest, int destChannel)
        {
            return router.addConnection (source, dest, sourceChannel, destChannel, false);
        }

        static juce::Array<Connection> listOf (std::initializer_list<Connection> items)
        {
            juce::Array<Connection> result;

            for (const auto& c : items)
                result.add (c);

            return result;
        }

        bool has (int source, int sourceChannel, int dest, int destChannel) const
        {
            return router.getConnections().contains ({ source, sourceChannel, dest, destChannel });
        }

        DataModule::Ptr dataModule { new DataModule() };
        Router& router { dataModule->getAudioCore().getRouter() };
    };
}
