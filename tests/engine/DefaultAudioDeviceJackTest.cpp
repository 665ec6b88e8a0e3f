// The device the program opens when nothing is stored, with a JACK server running: on a machine without
// a sound card ALSA lists its bridge to that server first, and the framework crashes closing that bridge
// once the server has gone.

#include "support/JackTestServer.h"
#include "app/AppGlobals.h"
#include "app/AppSupportFolder.h"
#include "app/DataModule.h"
#include "app/DispatchMessages.h"
#include "app/SettingsFile.h"
#include "engine/AudioCore.h"

#include <gtest/gtest.h>

using namespace velmora::test;

TEST (DefaultAudioDevice, WithNothingStoredTheRunningJackServerIsTakenDirectly)
{
    auto settingsFile = openSettingsFile();
    appSettings = settingsFile.get();
    const auto stored = getAppSupportFile ("AudioMidiSettings.xml");
    stored.deleteFile();

    JackTestServer server;
    ASSERT_TRUE (server.start()) << server.getError();
    server.makeDefaultForThisProcess();

    DataModule::Ptr dataModule (new DataModule());
    auto& core = dataModule->getAudioCore();
    auto* device = core.getCurrentAudioDevice();
    ASSERT_NE (device, nullptr);
    EXPECT_EQ (core.getCurrentAudioDeviceType(), "JACK") << device->getName();
    EXPECT_TRUE (device->isOpen());
    dispatchMessages();
    dataModule = nullptr;

    appSettings = nullptr;
    settingsFile->getFile().deleteFile();
    stored.deleteFile();
}
