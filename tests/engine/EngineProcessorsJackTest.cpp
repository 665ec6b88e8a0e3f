// The engine's own processors on a real audio thread: timecode fed into a device input reaches the
// reader's listeners, and a fired audio cue plays at the device outputs.

#include "engine/JackEngineFixture.h"
#include "engine/LtcSignal.h"
#include "engine/TestAudioFiles.h"
#include "app/DispatchMessages.h"
#include "cues/AudioCue.h"

using namespace velmora::test;

namespace
{
    constexpr double engineProcessorsJackSampleRate = JackTestServer::sampleRate;

    juce::AudioBuffer<float> toBuffer (const std::vector<float>& samples)
    {
        juce::AudioBuffer<float> buffer (1, (int) samples.size());
        buffer.copyFrom (0, 0, samples.data(), (int) samples.size());
        return buffer;
    }

}

class EngineProcessorsJackTest  : public JackEngineFixture
{
protected:
    /** Connects, once the device's channels are known, and waits until the rebuilt graph plays. */
    void connectAndWait (std::initializer_list<Router::Connection> connections)
    {
        dispatchMessages();

        for (const auto& c : connections)
            ASSERT_TRUE (router().addConnection (c.sourceNodeId, c.destNodeId, c.sourceChannel, c.destChannel, true));

        waitForNewGraph();
    }
};

TEST_F (EngineProcessorsJackTest, TimecodeAtADeviceInputReachesTheReadersListenersFrameByFrame)
{
    auto& reader = core().getLtcReader();
    RecordingTimecodeListener listener;
    reader.addListener (&listener);
    reader.setEnabled (true);

    connectAndWait ({ { Router::hardwareInputNodeId, 0, Router::timecodeReaderNodeId, 0 } });
    ASSERT_FALSE (HasFatalFailure());

    constexpr int numFrames = 45;
    const auto signal = toBuffer (encodeTimecode (10, 20, 30, 0, numFrames, 30.0, engineProcessorsJackSampleRate));
    tester.playAudio (0, signal, false);

    // The reader reports the frames on its timer as they end; the last one ends with the signal and
    // may not be read whole.
    dispatchMessagesUntil ([&] { return listener.received.size() >= numFrames - 1; }, 20000);
    reader.removeListener (&listener);

    juce::StringArray expected;

    for (int frame = 0; frame < numFrames; ++frame)
        expected.add (juce::String::formatted ("10:20:%02d:%02d", 30 + frame / 30, frame % 30));

    // Frames arrive whole and in order; a block that misses its cycle on a loaded machine (the dummy
    // server is not real-time) may cost a frame now and then.
    ASSERT_GE (listener.received.size(), numFrames - 5) << listener.received.joinIntoString (" ");
    int previous = -1;

    for (const auto& text : listener.received)
    {
        const auto index = expected.indexOf (text);
        EXPECT_GT (index, previous) << text << " in " << listener.received.joinIntoString (" ");
        previous = index;
    }

    EXPECT_EQ (LTCreader::timecodeToString (reader.getCurrentTimecode()), listener.received[listener.received.size() - 1]);
}

TEST_F (EngineProcessorsJackTest, AFiredAudioCuePlaysAtTheDeviceOutputs)
{
    TestAudioFiles files (engineProcessorsJackSampleRate);
    const auto file = files.write ("tone.wav", 2, (int) engineProcessorsJackSampleRate * 2,
                                   [] (int channel, int) { return channel == 0 ? 0.5f : 0.25f; });
    ASSERT_TRUE (file.existsAsFile());

    connectAndWait ({ { Router::audioCueEngineNodeId, 0, Router::hardwareOutputNodeId, 0 },
                      { Router::audioCueEngineNodeId, 1, Router::hardwareOutputNodeId, 1 } });
    ASSERT_FALSE (HasFatalFailure());

    auto cue = std::make_unique<AudioCue>();
    cue->setAudioFileName (file.getFullPathName());
    auto* player = core().getAudioCueEngine().getFreePlayer();
    ASSERT_NE (player, nullptr);
    cue->setPlayer (player);
    ASSERT_TRUE (player->isLoaded());

    // Some silence first, then the cue, recorded until a good stretch of it has come.
    tester.startRecording();
    ASSERT_TRUE (tester.waitForCycles (4)) << "the server stopped";
    player->start();
    dispatchMessagesUntil ([&]
    {
        const auto recorded = tester.getRecordedAudio (0);
        const auto soundAt = firstSoundAt (recorded);
        return soundAt >= 0 && recorded.getNumSamples() - soundAt > (int) (0.3 * engineProcessorsJackSampleRate);
    }, 20000);
    tester.stopRecording();

    const auto left = tester.getRecordedAudio (0), right = tester.getRecordedAudio (1);
    const auto start = firstSoundAt (left);

    ASSERT_GE (start, 0) << "the cue never reached the outputs";
    EXPECT_GT (start, 0) << "nothing played before the command";

    ASSERT_GT (left.getNumSamples() - start, (int) (0.2 * engineProcessorsJackSampleRate));
    EXPECT_NEAR (left.getMagnitude (0, start, left.getNumSamples() - start), 0.5f, 1.0e-4f);
    EXPECT_TRUE (holdsLevel (left, start, 0.5f)) << "the left channel plays on even outputs";
    EXPECT_TRUE (holdsLevel (right, start, 0.25f)) << "the right channel plays on odd outputs";

    player->stop (true);
    cue = nullptr;
}
