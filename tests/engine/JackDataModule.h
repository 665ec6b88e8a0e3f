#pragma once

#include "engine/JackDeviceSetup.h"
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
            ASSERT_TRUE (server.start()) << server.getError();
            server.makeDefaultForThisProcess();
            storeJackDeviceSetup (getAppSupportFile ("AudioMidiSettings.xml"));

            dataModule = new DataModule();
            ASSERT_NE (core().getCurrentAudioDevice(), nullptr) << "the stored JACK device did not open";
            dispatchMessages();
        }

        AudioCore& core()               { return dataModule->getAudioCore(); }

        std::unique_ptr<SettingsFile> settingsFile { openSettingsFile() };
        JackTestServer server;
        DataModule::Ptr dataModule;
    };
}
