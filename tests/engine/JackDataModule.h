#pragma once

#include "engine/JackDeviceSetup.h"
#include "support/JackTestClient.h"
#include "support/JackTestServer.h"
#include "app/AppGlobals.h"
#include "app/AppSupportFolder.h"
#include "app/DataModule.h"
#include "app/DispatchMessages.h"
#include "app/SettingsFile.h"
#include "engine/AudioCore.h"

#include <gtest/gtest.h>

namespace velmora::test
{
    /** A data module on the "system" device of a private JACK dummy server of the given shape, with
        "settings.xml" of the private test home as the program's settings. Call start() from SetUp
        (after filling settings, which the engine reads when it is built). */
    class JackDataModule
    {
    public:
        explicit JackDataModule (JackTestServer::Device device = JackTestServer::Device())
            : server (device)
        {
            appSettings = settingsFile.get();
        }

        ~JackDataModule()
        {
            dataModule = nullptr;
            appSettings = nullptr;
            settingsFile->getFile().deleteFile();
            getAppSupportFile ("AudioMidiSettings.xml").deleteFile();
        }

        /** Starts the server and builds the data module on it; a gtest failure when either fails. */
        void start()
        {
            startServer();

            if (! ::testing::Test::HasFatalFailure())
                startProgram();
        }

        /** Starts the server, opens the test client "tester" with those ports on it and only then builds
            the data module, whose start is awaited by the server's cycles; a gtest failure, with jackd's
            messages, when any step fails.

            With the server's cycles waiting for every client, one of the program's clients that a busy
            machine ran late while the program started kept the server from taking a client that opened
            meanwhile ("Driver is not running"); a client that is already there waits for the cycles.
        */
        void start (JackTestClient& tester, JackTestClient::Ports ports)
        {
            startServer();

            if (::testing::Test::HasFatalFailure())
                return;

            ASSERT_TRUE (tester.open (server.getName(), "tester", ports)) << tester.getError() << "\n"
                << server.describeFailure (server.isRunning() ? "jackd runs" : "jackd has ended");

            startProgram();

            if (::testing::Test::HasFatalFailure())
                return;

            ASSERT_TRUE (tester.waitForCycles (3)) << server.describeFailure ("the server ran no cycles once the program started");
        }

        AudioCore& core()               { return dataModule->getAudioCore(); }

        std::unique_ptr<SettingsFile> settingsFile { openSettingsFile() };
        JackTestServer server;
        DataModule::Ptr dataModule;

    private:
        void startServer()
        {
            ASSERT_TRUE (server.start()) << server.getError();
            server.makeDefaultForThisProcess();
            storeJackDeviceSetup (getAppSupportFile ("AudioMidiSettings.xml"));
        }

        void startProgram()
        {
            dataModule = new DataModule();
            ASSERT_NE (core().getCurrentAudioDevice(), nullptr) << "the stored JACK device did not open";
            dispatchMessages();
        }
    };
}
