#pragma once

#include <gtest/gtest.h>

#include "app/ApiController.h"
#include "app/AppGlobals.h"
#include "app/DataModule.h"
#include "engine/ProcessorWithoutExtras.h"
#include "controllers/PlaceholderAssignment.h"
#include "processors/MidiProperties.h"

#include <memory>

namespace processortest
{
    /** The least concrete processor: the base's behaviour with the feedback it hands on recorded. */
    class TestProcessor  : public ProcessorWithoutExtras<VmProcessorBase>
    {
    public:
        explicit TestProcessor (DataModule& dm, juce::uint32 newUid = 0) : ProcessorWithoutExtras (dm)
        {
            setUid (newUid);
        }

        bool hasRoutableAudioInput() override                       { return true; }
        bool hasRoutableAudioOutput() override                      { return true; }
        bool hasRoutableMidiInput() override                        { return true; }
        bool hasRoutableMidiOutput() override                       { return true; }
        int getProcessorType() override                             { return hostedPlugin; }
        juce::String getControllableType() override                 { return "TestProcessor"; }
        bool isInChain() override                                   { return getChainId() != 0; }
        void nameChanged() override                                 { ++nameChangedCalls; }

        void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
        bool acceptsMidi() const override                           { return true; }
        bool producesMidi() const override                          { return true; }

        // The feedback drain asks for each entry's text, in order.
        juce::String getParameterText (int controlId, float value) override
        {
            feedback.push_back ({ controlId, value });
            return VmProcessorBase::getParameterText (controlId, value);
        }

        /** Drains the controller feedback queued so far. */
        std::vector<std::pair<int, float>> takeFeedback()
        {
            while (handleQueuedUpdate()) {}
            return std::exchange (feedback, {});
        }

        std::vector<std::pair<int, float>> feedback;
        int nameChangedCalls = 0;
    };

    /** One data module for every processor test: building it reads files and opens no device. The
        facade is in place as in the program, since new ids are checked against those in use through it. */
    class ProcessorFixture  : public ::testing::Test
    {
    protected:
        static void SetUpTestSuite()
        {
            dataModule = new DataModule();
            facade = std::make_unique<ApiController> (dataModule);
            apiController = facade.get();
        }

        static void TearDownTestSuite()
        {
            apiController = nullptr;
            facade.reset();
            dataModule = nullptr;
        }

        static DataModule& getDataModule()          { return *dataModule; }

        static inline DataModule::Ptr dataModule;
        static inline std::unique_ptr<ApiController> facade;
    };
}
