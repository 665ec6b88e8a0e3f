// A JACK server that ends under the running engine, stopped or killed, and comes back under its name:
// the engine notices, logs it, names it in the device notice, tries the device every second and plays
// through it again once the server is back. A server that stalls and refuses the MIDI client leaves the
// device playing.

#include "engine/CountedDeviceType.h"
#include "engine/EngineTestProcessor.h"
#include "engine/JackEngineFixture.h"
#include "app/DispatchMessages.h"
#include "app/ProjectManager.h"
#include "engine/MidiHandler.h"
#include "support/ProgramJackPorts.h"
#include "support/JackCycleHolder.h"

#include <csignal>

using namespace velmora::test;

namespace
{
    constexpr float inputLevel = 0.5f;

    enum class ServerEnd { stopped, killed };

    std::string describe (const testing::TestParamInfo<ServerEnd>& info)
    {
        return info.param == ServerEnd::killed ? "Killed" : "Stopped";
    }

    /** Delivers messages (the engine's change messages and its retries) until the condition holds. */
    bool dispatchUntil (const std::function<bool()>& condition)
    {
        return dispatchMessagesUntil (condition, 30000);
    }

    bool containsLine (const juce::StringArray& lines, const juce::String& text)
    {
        for (auto& line : lines)
            if (line.contains (text))
                return true;

        return false;
    }
}

/** The engine routing device input 1 to device output 1, fed and recorded by the test client. */
class RoutedJackEngine  : public JackEngineFixture
{
protected:
    void SetUp() override
    {
        JackEngineFixture::SetUp();

        if (HasFatalFailure())
            return;

        dispatchMessages();
        ASSERT_TRUE (router().addConnection (Router::hardwareInputNodeId, Router::hardwareOutputNodeId, 0, 0, false));
        dispatchMessages();
        tester.playAudio (0, constantSignal (inputLevel), true);
    }

    /** Opens the test client on the server again, connected as the fixture connects it. */
    void reconnectTester()
    {
        ASSERT_TRUE (tester.open (jack.server.getName(), "tester", { 2, 2, 0, 0 })) << tester.getError();
        ASSERT_TRUE (JackTestClient::waitFor ([&] { return tester.getPortNames (false, false).contains (velmora::test::programJackPort ("in_1")); }, 10000));
        ASSERT_TRUE (tester.connect (tester.getAudioOutputName (0), velmora::test::programJackPort ("in_1")));
        ASSERT_TRUE (tester.connect (velmora::test::programJackPort ("out_1"), tester.getAudioInputName (0)));
        tester.playAudio (0, constantSignal (inputLevel), true);
    }
};

class JackServerLossTest  : public RoutedJackEngine,
                            public testing::WithParamInterface<ServerEnd>
{
protected:
    void endServer()
    {
        // The test client goes first: libjack frees the clients of a process whose server ended at the
        // next client it opens, which would leave the tester's handle dangling.
        tester.close();

        jack.server.end (GetParam() == ServerEnd::killed ? SIGKILL : SIGTERM);
    }
};

TEST_P (JackServerLossTest, NoticesTheLossTriesEverySecondAndPlaysAgainOnceTheServerIsBack)
{
    ASSERT_TRUE (holdsLevel (recordOutputs (0.3).first, 2 * JackTestServer::periodFrames, inputLevel));
    EXPECT_TRUE (core().deviceNotice.toString().isEmpty());

    LogCapture log;
    endServer();

    ASSERT_TRUE (dispatchUntil ([&] { return core().isWaitingForDevice(); })) << "the lost server was not noticed";
    const auto notice = core().deviceNotice.toString();
    EXPECT_TRUE (notice.contains ("\"system\" (JACK) has stopped")) << notice;
    EXPECT_TRUE (notice.contains ("every second")) << notice;

    auto lines = log.take();
    EXPECT_TRUE (containsLine (lines, "AudioCore: the audio device \"system\" (JACK) has stopped; trying it again every second"))
        << lines.joinIntoString ("\n");

    // The stopped device stays the current one, so the routing keeps its hardware channels meanwhile.
    EXPECT_NE (core().getCurrentAudioDevice(), nullptr);
    EXPECT_EQ (router().getHardwareInput()->getTotalNumOutputChannels(), 2);
    EXPECT_EQ (router().getHardwareOutput()->getTotalNumInputChannels(), 2);

    ASSERT_TRUE (jack.server.start()) << jack.server.getError();

    ASSERT_TRUE (dispatchUntil ([&] { return ! core().isWaitingForDevice(); })) << "the device was not opened again";
    ASSERT_NE (core().getCurrentAudioDevice(), nullptr);
    EXPECT_TRUE (core().getCurrentAudioDevice()->isOpen());
    EXPECT_TRUE (core().deviceNotice.toString().isEmpty());
    EXPECT_TRUE (containsLine (log.take(), "AudioCore: the audio device \"system\" (JACK) answers again"));

    reconnectTester();
    dispatchMessages();
    EXPECT_TRUE (holdsLevel (recordOutputs (0.3).first, 2 * JackTestServer::periodFrames, inputLevel))
        << "the routing does not pass audio after the reconnection";
}

// The server ends while the message thread is busy (as while the main window is built at start-up):
// the device's port update queued by the disconnections before the end waits, and meanwhile the busy
// code asks for the MIDI ports. Opening a JACK client then would make libjack free every client of the
// process, and the queued update would abort the program in libjack. It is a notice and a reconnect,
// MIDI through JACK included.
TEST_P (JackServerLossTest, AnEndWhileTheMessageThreadIsBusyIsANoticeAndAReconnect)
{
    dispatchMessages();
    auto& midi = core().getMidiHandler();
    ASSERT_TRUE (midi.getPortLayer().isJackOpen());

    endServer();

    auto* stopped = core().getCurrentAudioDevice();
    ASSERT_NE (stopped, nullptr);
    ASSERT_TRUE (JackTestClient::waitFor ([&] { return ! stopped->isOpen(); }, 10000)) << "the device did not stop";
    ASSERT_TRUE (JackTestClient::waitFor ([&] { return ! midi.getPortLayer().isJackOpen(); }, 10000))
        << "the MIDI client did not notice the end";

    ASSERT_TRUE (dispatchUntil ([&] { return core().isWaitingForDevice(); })) << "the lost server was not noticed";
    EXPECT_TRUE (core().deviceNotice.toString().contains ("\"system\" (JACK) has stopped"));
    EXPECT_FALSE (midi.getPortLayer().isJackOpen());

    ASSERT_TRUE (jack.server.start()) << jack.server.getError();
    ASSERT_TRUE (dispatchUntil ([&] { return ! core().isWaitingForDevice(); })) << "the device was not opened again";
    ASSERT_TRUE (dispatchUntil ([&] { return midi.getPortLayer().isJackOpen(); })) << "MIDI through JACK did not come back";

    reconnectTester();
    dispatchMessages();
    EXPECT_TRUE (holdsLevel (recordOutputs (0.3).first, 2 * JackTestServer::periodFrames, inputLevel));
}

// The project saves the device setup the user chose, not what a loss and the reconnection leave behind:
// once the server is back and the program plays on the same device, a project saved before the loss
// writes the same device section and has nothing to ask about, nor has one that started during the
// loss. A channel switched off then is an edit.
TEST_P (JackServerLossTest, AProjectSavedBeforeTheLossHasNoChangeOnceTheServerIsBack)
{
    auto& projects = jack.dataModule->getProjectManager();
    projects.resetToEmptyProject();
    ASSERT_TRUE (dispatchUntil ([&] { return ! projects.isBusy() && ! projects.getProject().changed; }));
    dispatchMessages();

    auto deviceSection = [this]
    {
        juce::ValueTree section ("AudioMidiHardware");
        core().writeDeviceProperties (section);
        return section.toXmlString();
    };

    const auto before = deviceSection();
    ASSERT_FALSE (projects.hasUnsavedChanges());

    endServer();
    ASSERT_TRUE (dispatchUntil ([&] { return core().isWaitingForDevice(); })) << "the lost server was not noticed";
    ASSERT_TRUE (jack.server.start()) << jack.server.getError();
    ASSERT_TRUE (dispatchUntil ([&] { return ! core().isWaitingForDevice(); })) << "the device was not opened again";
    reconnectTester();
    dispatchMessages();

    EXPECT_EQ (deviceSection(), before);
    EXPECT_FALSE (projects.hasUnsavedChanges());

    // A project that starts while the device is missing takes it as the device chosen, not as none.
    endServer();
    ASSERT_TRUE (dispatchUntil ([&] { return core().isWaitingForDevice(); })) << "the lost server was not noticed";
    projects.resetToEmptyProject();
    ASSERT_TRUE (dispatchUntil ([&] { return ! projects.isBusy() && ! projects.getProject().changed; }));
    dispatchMessages();
    ASSERT_TRUE (jack.server.start()) << jack.server.getError();
    ASSERT_TRUE (dispatchUntil ([&] { return ! core().isWaitingForDevice(); })) << "the device was not opened again";
    reconnectTester();
    dispatchMessages();
    EXPECT_FALSE (projects.hasUnsavedChanges()) << "the device came back";

    core().setOutputChannelActive (1, false);
    dispatchMessages();
    EXPECT_TRUE (projects.hasUnsavedChanges()) << "a channel the user switched off is an edit";
}

INSTANTIATE_TEST_SUITE_P (ServerEnds, JackServerLossTest, testing::Values (ServerEnd::stopped, ServerEnd::killed), describe);

// A server that runs no cycles for a while (here a client stopped on a server whose cycles wait for
// every client) refuses a new client and drops its connection, and libjack then frees every client of
// the process at the next opening. The MIDI client, which opens just after the device, is the one most
// often refused (at start-up): it does not try again by itself, so the device keeps its client and plays
// on once the server runs cycles, instead of losing it without a word while the server waits for it. The
// test client, open throughout, would be freed as well. The MIDI client opens again with the device's
// next client.
using JackMidiClientRefused = RoutedJackEngine;

TEST_F (JackMidiClientRefused, TheDevicePlaysOnAndTheMidiClientComesBackWithTheDevicesNextClient)
{
    // On the test client's second input, where the device's silent second output goes too.
    JackCycleHolder holder;
    ASSERT_TRUE (holder.start (tester, 1)) << jack.server.describeFailure (holder.getError());

    // The MIDI client opens again at the next look at the ports, as it does after the device at a start.
    auto& midi = core().getMidiHandler();
    ASSERT_TRUE (midi.getPortLayer().isJackOpen());
    midi.closeJackClient();
    holder.hold();

    LogCapture log;
    EXPECT_FALSE (midi.getPortLayer().isJackOpen());
    EXPECT_TRUE (containsLine (log.take(), "MidiHandler: the JACK server did not take the client \"Velmora MIDI\""));
    holder.release();

    // Every list of MIDI ports looks again, and the device's change messages come.
    EXPECT_FALSE (midi.getPortLayer().isJackOpen());
    dispatchMessages();
    EXPECT_FALSE (midi.getPortLayer().isJackOpen());
    EXPECT_TRUE (holdsLevel (recordOutputs (0.3).first, 2 * JackTestServer::periodFrames, inputLevel))
        << jack.server.describeFailure ("the device does not play once the server runs cycles again");
    EXPECT_FALSE (core().isWaitingForDevice());

    // The device's next client: after the server's end and return, the device opens anew. (The test
    // client closes once the server has gone: a server that waited for a client for longer than its
    // time-out takes 48 s to let go of the next one that leaves.)
    jack.server.end (SIGKILL);
    tester.close();
    ASSERT_TRUE (dispatchUntil ([&] { return core().isWaitingForDevice(); })) << "the lost server was not noticed";
    ASSERT_TRUE (jack.server.start()) << jack.server.getError();
    ASSERT_TRUE (dispatchUntil ([&] { return ! core().isWaitingForDevice(); })) << "the device was not opened again";
    EXPECT_TRUE (dispatchUntil ([&] { return midi.getPortLayer().isJackOpen(); })) << "MIDI through JACK did not come back";
}

TEST (JackServerLoss, AStartWithoutTheStoredDeviceSaysSoAndPlaysOnItOnceItAnswers)
{
    // Started and killed first: this process then holds the turn for JACK test servers, so no other
    // process's server answers under the same name while the device is missing.
    JackDataModule jack;
    ASSERT_TRUE (jack.server.start()) << jack.server.getError();
    jack.server.end (SIGKILL);
    jack.server.makeDefaultForThisProcess();
    storeJackDeviceSetup (getAppSupportFile ("AudioMidiSettings.xml"));

    LogCapture log;
    jack.dataModule = new DataModule();
    auto& core = jack.core();

    EXPECT_EQ (core.getCurrentAudioDevice(), nullptr);
    EXPECT_TRUE (core.isWaitingForDevice());
    const auto notice = core.deviceNotice.toString();
    EXPECT_TRUE (notice.contains ("The audio device \"system\" (JACK) could not be opened")) << notice;
    EXPECT_TRUE (containsLine (log.take(), "AudioCore: the audio device \"system\" (JACK) could not be opened"));

    ASSERT_TRUE (jack.server.start()) << jack.server.getError();
    ASSERT_TRUE (dispatchUntil ([&] { return ! core.isWaitingForDevice(); })) << "the stored device was not opened";
    ASSERT_NE (core.getCurrentAudioDevice(), nullptr);
    EXPECT_EQ (core.getCurrentAudioDeviceType(), "JACK");
    EXPECT_EQ (core.getAudioDeviceSetup().outputDeviceName, "system");
    EXPECT_TRUE (core.deviceNotice.toString().isEmpty());
    EXPECT_TRUE (containsLine (log.take(), "AudioCore: the audio device \"system\" (JACK) answers again"));

    dispatchMessages();
    EXPECT_EQ (core.getRouter().getHardwareOutput()->getTotalNumInputChannels(), 2);

    core.saveAudioMidiSettings();
    auto stored = readStoredDeviceSetup (getAppSupportFile ("AudioMidiSettings.xml"));
    ASSERT_NE (stored, nullptr) << "the stored choice was lost while the device was missing";
    EXPECT_EQ (stored->getStringAttribute ("audioOutputDeviceName"), "system");
}

// While a JACK device whose server ended is still closing it reads open at 0 Hz. A JACK MIDI client
// opened then makes libjack cancel the thread that is closing the device, which ends the process: the
// MIDI ports open their client only once the device runs at a rate.
TEST (JackServerLoss, TheMidiClientOpensOnlyWhileTheJackDeviceRunsAtARate)
{
    JackDataModule jack;
    jack.start();
    ASSERT_FALSE (testing::Test::HasFatalFailure());

    juce::AudioDeviceManager devices;
    devices.addAudioDeviceType (std::make_unique<CountedDeviceType> ("JACK"));
    devices.setCurrentAudioDeviceType ("JACK", true);
    ASSERT_TRUE (devices.initialiseWithDefaultDevices (2, 2).isEmpty());
    auto* device = dynamic_cast<CountedDevice*> (devices.getCurrentAudioDevice());
    ASSERT_NE (device, nullptr);
    device->serverLost = true;

    MidiHandler handler (jack.core().getRouter(), devices);
    devices.sendChangeMessage();
    dispatchMessages();
    EXPECT_FALSE (handler.getPortLayer().isJackOpen()) << "a client was opened while the device read 0 Hz";

    device->serverLost = false;
    devices.sendChangeMessage();
    EXPECT_TRUE (dispatchUntil ([&] { return handler.getPortLayer().isJackOpen(); })) << "no client once the device runs";
}
