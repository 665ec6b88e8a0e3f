// The device the program opens when nothing is stored, with a JACK server running: on a machine without
// a sound card ALSA lists its bridge to that server first, and the framework crashes closing that bridge
// once the server has gone. A server that runs no cycles for a while does not take the program's client.

#include "engine/EngineTestProcessor.h"
#include "support/JackCycleHolder.h"
#include "support/JackTestClient.h"
#include "support/JackTestServer.h"
#include "app/AppGlobals.h"
#include "app/AppSupportFolder.h"
#include "app/DataModule.h"
#include "app/DispatchMessages.h"
#include "app/SettingsFile.h"
#include "engine/AudioCore.h"
#include "engine/MidiHandler.h"

#include <gtest/gtest.h>

using namespace velmora::test;

namespace
{
    /** The program's settings with no audio device stored, removed again at the end. */
    struct NothingStored
    {
        NothingStored()     { appSettings = settingsFile.get(); stored.deleteFile(); }
        ~NothingStored()    { appSettings = nullptr; settingsFile->getFile().deleteFile(); stored.deleteFile(); }

        std::unique_ptr<SettingsFile> settingsFile { openSettingsFile() };
        const juce::File stored { getAppSupportFile ("AudioMidiSettings.xml") };
    };

    bool isOpenOnJack (AudioCore& core)
    {
        auto* device = core.getCurrentAudioDevice();
        return device != nullptr && device->isOpen() && core.getCurrentAudioDeviceType() == "JACK";
    }
}

TEST (DefaultAudioDevice, WithNothingStoredTheRunningJackServerIsTakenDirectly)
{
    NothingStored nothingStored;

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
}

TEST (DefaultAudioDevice, ARunningJackServerThatTakesNoClientAtStartIsTriedAgainEverySecond)
{
    NothingStored nothingStored;

    // Each cycle of the test server waits for every client: a client that is stopped holds the cycles,
    // and the server takes no new client while none runs.
    JackTestServer server;
    ASSERT_TRUE (server.start()) << server.getError();
    server.makeDefaultForThisProcess();

    JackCycleHolder holder;

    {
        JackTestClient tester;
        ASSERT_TRUE (tester.open (server.getName(), "tester", { 1, 0, 0, 0 })) << tester.getError();
        ASSERT_TRUE (holder.start (tester, 0)) << server.describeFailure (holder.getError());
    }

    DataModule::Ptr dataModule (new DataModule());
    auto& core = dataModule->getAudioCore();
    ASSERT_TRUE (isOpenOnJack (core));
    dispatchMessages();

    // The start again, from the device's list that the start made, while the server holds its cycles;
    // as at a start, no client of the program is on the server. (Once a client's opening has failed,
    // libjack frees every client of the process at the next opening.)
    core.closeAudioDevice();
    core.getMidiHandler().closeJackClient();
    holder.hold();
    LogCapture log;
    core.loadAudioMidiSettings();
    dispatchMessages();

    EXPECT_FALSE (isOpenOnJack (core));
    EXPECT_TRUE (core.isWaitingForDevice()) << "the running server was given up after one attempt";
    const auto notice = core.deviceNotice.toString();
    EXPECT_TRUE (notice.contains ("The audio device \"system\" (JACK) could not be opened")) << notice;

    holder.release();
    EXPECT_TRUE (dispatchMessagesUntil ([&] { return ! core.isWaitingForDevice(); }, 30000))
        << server.describeFailure ("the device was not opened once the server ran again");
    EXPECT_TRUE (isOpenOnJack (core));
    EXPECT_EQ (core.getAudioDeviceSetup().outputDeviceName, "system");
    EXPECT_TRUE (core.deviceNotice.toString().isEmpty());
    EXPECT_TRUE (log.take().joinIntoString ("\n").contains ("AudioCore: the audio device \"system\" (JACK) answers again"));
}
