#pragma once

#include "controllers/MidiControllerTestKit.h"

#include "app/AppSupportFolder.h"
#include "engine/JackDataModule.h"
#include "engine/MidiDeviceSetupIDs.h"
#include "engine/MidiHandler.h"
#include "engine/WaitForNewGraph.h"
#include "support/JackTestClient.h"

namespace controllertest
{
    /** The program's model on a private JACK dummy server with a test client that plays two MIDI
        devices: its MIDI outputs feed the program's inputs 10 and 11, its MIDI inputs record what the
        program sends to its outputs 64 and 65. */
    class MidiControllerJackFixture  : public ::testing::Test
    {
    protected:
        /** Only a safety net: the tests wait for what they expect, however long a busy machine takes. */
        static constexpr int waitMs = 20000;

        void SetUp() override
        {
            jack.start (tester, { 0, 0, 2, 2 });

            if (HasFatalFailure())
                return;

            jack.core().getMidiHandler().resetToDefaultDevices();
            velmora::test::waitForNewGraph (tester);
        }

        void TearDown() override
        {
            if (dataModule != nullptr)
                for (auto& p : processors)
                    dataModule->getProcessorManager().processorRemoved (*p);

            processors.clear();
            tester.close();
            dataModule = nullptr;
            getAppSupportFile (MidiDeviceSetupIDs::defaultSetupFileName).deleteFile();
        }

        ControllerManager& manager()        { return dataModule->getControllerManager(); }

        template <typename Kind>
        Kind& addController (int inputId, int outputId)
        {
            auto& controller = *static_cast<Kind*> (manager().addController (std::make_unique<Kind> (dataModule.get())));
            controller.setMidiInput (inputId);
            controller.setMidiOutput (outputId);
            return controller;
        }

        /** A control of the controller that has learned the message, as the learn button leaves it. */
        static MidiControl& addLearned (MidiController& controller, int style, const juce::MidiMessage& learned)
        {
            auto& control = *static_cast<MidiControl*> (controller.addControl (style));
            control.learnMessage (learned);
            return control;
        }

        /** A processor with continuous parameters that the controller manager finds by its id. */
        KnobProcessor& addProcessor (juce::uint32 uid = 501)
        {
            auto processor = std::make_shared<KnobProcessor> (*dataModule, uid);
            processors.push_back (processor);
            dataModule->getProcessorManager().processorAdded (processor);
            return *processor;
        }

        /** What the test client's MIDI input has received since recording started, as bytes. */
        std::vector<Bytes> receivedOn (int testerInput)
        {
            std::vector<Bytes> messages;

            for (auto& recorded : tester.getRecordedMidi())
                if (recorded.input == testerInput)
                    messages.push_back (bytesOf (recorded.message));

            return messages;
        }

        /** Runs the program's message loop (its timers included) until that many messages have arrived. */
        bool waitForReceived (int testerInput, size_t count)
        {
            return velmora::test::dispatchMessagesUntil ([&] { return receivedOn (testerInput).size() >= count; }, waitMs);
        }

        /** Nothing more arrives for a while: counted in the server's cycles, with the program's messages
            delivered. */
        void settle()
        {
            ASSERT_TRUE (tester.waitForCycles (16)) << "the server stopped";
            ASSERT_TRUE (velmora::test::deliverPendingMessages());
            ASSERT_TRUE (tester.waitForCycles (16)) << "the server stopped";
        }

        velmora::test::JackDataModule jack;
        DataModule::Ptr& dataModule { jack.dataModule };
        velmora::test::JackTestClient tester;
        std::vector<std::shared_ptr<KnobProcessor>> processors;
    };
}
