// Timecode triggers with real timecode: libltc's signal played by a JACK client into a device input
// routed to the program's timecode reader, which hands each decoded frame to the cue lists.

#include "engine/JackEngineFixture.h"
#include "engine/LtcSignal.h"
#include "app/DispatchMessages.h"
#include "cues/AddCue.h"
#include "cues/CueListManager.h"
#include "cues/CueTCTrigger.h"

using namespace velmora::test;

class CueTimecodeJackTest  : public JackEngineFixture
{
};

TEST_F (CueTimecodeJackTest, TimecodePassingATriggerFiresItsCueOnce)
{
    auto& manager = dataModule->getCueListManager();
    auto& list = *manager.addCueList();
    auto* passed = addCue (list, "1");
    auto* notReached = addCue (list, "2");
    passed->getTimecodeTrigger().setPosition (10, 20, 31, 5);
    notReached->getTimecodeTrigger().setPosition (10, 20, 40, 0);

    for (auto* cue : { passed, notReached })
        cue->getTimecodeTrigger().setActive (true);

    FiredCueRecorder recorder;

    manager.addCueListListener (&recorder);

    auto& reader = core().getLtcReader();
    reader.setEnabled (true);
    // The connection is refused until the device's channels are known, and a second time once made.
    const Router::Connection timecodeInput { Router::hardwareInputNodeId, 0, Router::timecodeReaderNodeId, 0 };
    ASSERT_TRUE (dispatchMessagesUntil ([&]
    {
        router().addConnection (timecodeInput.sourceNodeId, timecodeInput.destNodeId, timecodeInput.sourceChannel,
                                timecodeInput.destChannel, true);
        return router().getConnections().contains (timecodeInput);
    }, 20000));
    waitForNewGraph();

    constexpr int numFrames = 60;
    const auto signal = encodeTimecode (10, 20, 30, 0, numFrames, 30.0, JackTestServer::sampleRate);
    juce::AudioBuffer<float> buffer (1, (int) signal.size());
    buffer.copyFrom (0, 0, signal.data(), (int) signal.size());
    tester.playAudio (0, buffer, false);

    // Until the signal's last seconds have been decoded.
    ASSERT_TRUE (dispatchMessagesUntil ([&] { return reader.getCurrentTimecode().seconds == 31
                                                      && reader.getCurrentTimecode().frames >= 20; }, 20000))
        << LTCreader::timecodeToString (reader.getCurrentTimecode());
    ASSERT_TRUE (deliverPendingMessages());
    manager.removeCueListListener (&recorder);

    EXPECT_EQ (recorder.fired, juce::Array<juce::uint32> ({ passed->getUid() }));
}
