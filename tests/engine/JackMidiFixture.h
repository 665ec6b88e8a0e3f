#pragma once

#include "engine/JackDeviceSetup.h"
#include "engine/WaitForNewGraph.h"
#include "support/JackTestClient.h"
#include "support/JackTestServer.h"
#include "app/AppSupportFolder.h"
#include "app/DataModule.h"
#include "app/DispatchMessages.h"
#include "engine/AudioCore.h"
#include "engine/MidiDeviceSetupIDs.h"
#include "engine/MidiHandler.h"

#include <gtest/gtest.h>

namespace velmora::test
{
    /** The program's engine on a private JACK dummy server with the MIDI devices of an empty project
        made for the ports of a test client: its MIDI outputs feed inputs 10, 11..., its MIDI inputs
        hear outputs 64, 65... */
    class JackMidiFixture  : public ::testing::Test
    {
    protected:
        explicit JackMidiFixture (JackTestClient::Ports ports) : testerPorts (ports) {}

        void SetUp() override
        {
            ASSERT_TRUE (server.start()) << server.getError();
            server.makeDefaultForThisProcess();
            storeJackDeviceSetup (getAppSupportFile ("AudioMidiSettings.xml"));

            // The test client is there before the program: on a busy machine the server refused a client
            // that opened while the program was starting ("Driver is not running"). The program's start
            // is awaited by the server's cycles instead, which run only while every client keeps up.
            ASSERT_TRUE (tester.open (server.getName(), "tester", testerPorts)) << tester.getError() << "\n"
                << server.describeFailure (server.isRunning() ? "jackd runs" : "jackd has ended");

            dataModule = new DataModule();
            ASSERT_EQ (core().getCurrentAudioDeviceType(), "JACK");
            ASSERT_TRUE (tester.waitForCycles (3)) << server.describeFailure ("the server stopped once the program started");

            handler().resetToDefaultDevices();
            waitForNewGraph (tester);
        }

        void TearDown() override
        {
            tester.close();
            dataModule = nullptr;
            getAppSupportFile ("AudioMidiSettings.xml").deleteFile();
            getAppSupportFile (MidiDeviceSetupIDs::defaultSetupFileName).deleteFile();
        }

        AudioCore& core()                   { return dataModule->getAudioCore(); }
        MidiHandler& handler()              { return core().getMidiHandler(); }

        /** Only a safety net: the tests wait for what they expect, however long a busy machine takes. */
        static constexpr int waitMs = 20000;

        const JackTestClient::Ports testerPorts;
        JackTestServer server;
        JackTestClient tester;
        DataModule::Ptr dataModule;
    };
}
