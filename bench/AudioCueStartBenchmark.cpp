// Measures how long a fired audio cue takes to be heard: a private JACK dummy server (48000 Hz, 256
// frames), the program's data module with the JACK device, the audio-cue engine's outputs routed to
// the device outputs, and a JACK client recording them. For each trial it notes the server's frame
// time of a GO on the cue in a cue list (the message thread's command, which starts the player at
// once) and the frame of the first sound at the device output. Goals: a median within one block, and
// every start within one block plus 5 ms. Run by hand:
//   velmora_cue_start_bench [trials]        (default: 20)

#include "BenchSession.h"

#include "app/DataModule.h"
#include "cues/AudioCue.h"
#include "cues/CueList.h"
#include "cues/CueListManager.h"
#include "engine/AudioCore.h"
#include "engine/TestAudioFiles.h"
#include "support/JackTestClient.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{

using AudioEngine::Router;
using velmora::test::JackTestClient;
using velmora::test::JackTestServer;

constexpr double sampleRate = JackTestServer::sampleRate;
constexpr double worstMarginMs = 5.0;

double framesToMs (double frames)     { return 1000.0 * frames / sampleRate; }

void runMessageLoop (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

/** Frames from the command to the first sound at the device output, or -1 when nothing was heard.
    JACK numbers a cycle's samples from the start of its period, but computes the cycle once that period
    has passed: the block of the cycle starting at frame S can sound from S + period on at the earliest,
    which is where its samples are counted from here. */
juce::int64 measureOneStart (JackTestClient& tester, CueList& list, AudioCue& cue)
{
    tester.startRecording();
    runMessageLoop (50);

    const auto commandFrame = tester.getFrameTime();
    list.fireCue (&cue, false);
    runMessageLoop (150);
    tester.stopRecording();
    list.stopRunningCues();

    const auto recorded = tester.getRecordedAudio (0);

    for (int i = 0; i < recorded.getNumSamples(); ++i)
        if (recorded.getSample (0, i) != 0.0f)
            return tester.getRecordingStartFrame() + JackTestServer::periodFrames + i - commandFrame;

    return -1;
}

int run (int numTrials, const juce::String& serverName)
{
    DataModule::Ptr dataModule (new DataModule());
    auto& core = dataModule->getAudioCore();

    if (core.getCurrentAudioDevice() == nullptr)
    {
        std::printf ("the JACK device did not open\n");
        return 1;
    }

    JackTestClient tester;

    if (! tester.open (serverName, "tester", { 1, 0, 0, 0 })
        || ! tester.connect (JUCE_JACK_CLIENT_NAME ":out_1", tester.getAudioInputName (0)))
    {
        std::printf ("%s\n", tester.getError().toRawUTF8());
        return 1;
    }

    // The device's channels are known once its change message is delivered.
    runMessageLoop (100);

    if (! core.getRouter().addConnection (Router::audioCueEngineNodeId, Router::hardwareOutputNodeId, 0, 0, true))
        return 1;

    runMessageLoop (200);

    velmora::test::TestAudioFiles files (sampleRate);
    auto& list = *dataModule->getCueListManager().addCueList();
    auto* cue = new AudioCue();
    list.insertCue (cue, 0, false);
    cue->setAudioFileName (files.write ("start.wav", 1, (int) sampleRate, [] (int, int) { return 0.5f; }).getFullPathName());
    auto* player = core.getAudioCueEngine().getFreePlayer();

    if (player == nullptr)
        return 1;

    // Bound before the first GO, so that no trial includes opening the file.
    cue->setPlayer (player);
    std::vector<double> latencies;

    for (int i = 0; i < numTrials; ++i)
    {
        const auto frames = measureOneStart (tester, list, *cue);

        if (frames < 0)
        {
            std::printf ("trial %d: the cue was not heard\n", i + 1);
            return 1;
        }

        latencies.push_back (framesToMs ((double) frames));
    }

    player->stop (true);
    tester.close();

    std::sort (latencies.begin(), latencies.end());
    const auto block = framesToMs (JackTestServer::periodFrames);
    const auto median = latencies[latencies.size() / 2];
    const auto worst = latencies.back();

    std::printf ("start latency over %d starts: min %.2f ms, median %.2f ms (goal <= %.2f ms: %s), max %.2f ms (goal <= %.2f ms: %s)\n",
                 numTrials, latencies.front(), median, block, median <= block ? "met" : "missed",
                 worst, block + worstMarginMs, worst <= block + worstMarginMs ? "met" : "missed");
    return 0;
}

} // namespace

int main (int argc, char** argv)
{
    BenchSession session;

    if (! session.start (true))
        return 1;

    return run (argc > 1 ? std::max (1, std::atoi (argv[1])) : 20, session.getServerName());
}
