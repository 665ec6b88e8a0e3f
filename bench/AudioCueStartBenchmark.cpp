// Measures how long a fired audio cue takes to be heard: a private JACK dummy server (48000 Hz, 256
// frames), the program's data module with the JACK device, the audio-cue engine's outputs routed to
// the device outputs, and a JACK client recording them. For each trial it gives a GO on the cue in a
// cue list (the message thread's command, which starts the player at once), counts the frames the
// recorder had before it and finds the first sounding frame after it. On a server that keeps its
// pace the GO fell at most one period before the first block computed after it, so the latency is at
// most one period plus the frames from that block's start to the sound: the figure printed, the
// engine's share, to which every device adds its own output buffering. (libjack's frame time of the
// GO, an estimate from the wall clock, drifts by periods from the frames a loaded server computes,
// which it then computes in a burst: it cannot place the GO.) Goals: a median within one block, and
// every start within one block plus 5 ms. Run by hand:
//   velmora_cue_start_bench [trials] [--first-firing] [--player] [--in-point]      (default: 20 trials)
// --first-firing releases the cue's player before each GO, so that each GO opens the file, as a show's
// first GO of each cue does; --player starts the cue's player at the GO's moment instead of handing the
// GO to the cue engine, which shows what the engine's tick adds; --in-point gives the cue an in point
// at 2 s, so that each trial's stop leaves the player where the next GO's section begins, or not.

#include "BenchSession.h"

#include "app/DataModule.h"
#include "cues/AudioCue.h"
#include "cues/CueList.h"
#include "cues/CueListManager.h"
#include "engine/AudioCore.h"
#include "engine/AudioCueEngine.h"
#include "engine/TestAudioFiles.h"
#include "support/JackTestClient.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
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

/** How each trial's GO reaches the player. */
struct Mode
{
    bool firstFiring = false;   // the cue holds no player at the GO: the GO opens its file
    bool playerOnly = false;    // the player is started at the GO's moment, not through the cue engine
    bool inPoint = false;       // the cue's section starts 2 s into the file
};

/** One start, counted in the server's frames. */
struct Start
{
    double latencyMs = 0;       // at most this long from the GO to the first sound
    int blocksAfterGo = 0;      // 0: carried by the first block the server computed after the GO
};

/** Fires the cue and finds its first sound in the recording; nothing when it was not heard, or was
    heard before the GO (printed). */
std::optional<Start> measureOneStart (JackTestClient& tester, CueList& list, AudioCue& cue, AudioCueEngine& engine, Mode mode)
{
    if (mode.firstFiring)
        if (auto* player = cue.getPlayer())
            player->stop (true);

    tester.startRecording();
    runMessageLoop (50);

    const auto recordedBeforeGo = tester.getRecordedAudio (0).getNumSamples();

    if (mode.playerOnly)
    {
        if (cue.getPlayer() == nullptr)
            cue.setPlayer (engine.getFreePlayer());

        cue.getPlayer()->start();
    }
    else
    {
        list.fireCue (&cue, false);
    }

    runMessageLoop (150);
    tester.stopRecording();
    list.stopRunningCues();

    // The list stops only the cues it runs.
    if (mode.playerOnly)
        cue.stop();

    const auto recorded = tester.getRecordedAudio (0);

    for (int i = 0; i < recorded.getNumSamples(); ++i)
    {
        if (recorded.getSample (0, i) == 0.0f)
            continue;

        if (i < recordedBeforeGo)
        {
            std::printf ("the cue sounded before its GO\n");
            return {};
        }

        const auto framesAfterGo = i - recordedBeforeGo;
        return Start { framesToMs ((double) (JackTestServer::periodFrames + framesAfterGo)),
                       framesAfterGo / JackTestServer::periodFrames };
    }

    return {};
}

int run (int numTrials, Mode mode, const juce::String& serverName)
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

    // The device's channels are known once its change message is delivered: before it, a connection
    // to the hardware output is refused.
    auto& router = core.getRouter();

    if (! JackTestClient::waitFor ([&]
                                   {
                                       runMessageLoop (10);
                                       return router.getHardwareOutput()->getTotalNumInputChannels() > 0;
                                   }, 10000)
         || ! router.addConnection (Router::audioCueEngineNodeId, Router::hardwareOutputNodeId, 0, 0, true))
    {
        std::printf ("the cue engine could not be routed to the device\n");
        return 1;
    }

    // The graph is rebuilt when the router's change is delivered; a few cycles later the server plays it.
    runMessageLoop (50);

    if (! tester.waitForCycles (3))
    {
        std::printf ("the server stopped\n");
        return 1;
    }

    velmora::test::TestAudioFiles files (sampleRate);
    auto& list = *dataModule->getCueListManager().addCueList();
    auto* cue = new AudioCue();
    list.insertCue (cue, 0, false);
    // A file longer than the player reads ahead, with an out point before its end, as a show's cues
    // have: every trial's stop rewinds the player while its read-ahead is full.
    cue->setAudioFileName (files.write ("start.wav", 1, 10 * (int) sampleRate, [] (int, int) { return 0.5f; }).getFullPathName());
    cue->setOutPoint (8.0);

    if (mode.inPoint)
        cue->setInPoint (2.0);

    auto& engine = core.getAudioCueEngine();

    // Bound before the first GO, so that no trial includes opening the file but with --first-firing.
    cue->setPlayer (engine.getFreePlayer());

    if (cue->getPlayer() == nullptr)
        return 1;
    std::vector<double> latencies;
    int inFirstBlock = 0;

    for (int i = 0; i < numTrials; ++i)
    {
        const auto start = measureOneStart (tester, list, *cue, engine, mode);

        if (! start)
        {
            std::printf ("trial %d: the cue was not heard after its GO\n", i + 1);
            return 1;
        }

        latencies.push_back (start->latencyMs);
        inFirstBlock += start->blocksAfterGo == 0 ? 1 : 0;
    }

    if (auto* player = cue->getPlayer())
        player->stop (true);

    tester.close();

    std::sort (latencies.begin(), latencies.end());
    const auto block = framesToMs (JackTestServer::periodFrames);
    const auto median = latencies[latencies.size() / 2];
    const auto worst = latencies.back();

    std::printf ("%s%s%sstart latency (at most) over %d starts: min %.2f ms, median %.2f ms (goal <= %.2f ms: %s), max %.2f ms (goal <= %.2f ms: %s); "
                 "%d carried by the first block after the GO; machine load %s\n",
                 mode.firstFiring ? "first firings, " : "", mode.inPoint ? "in point at 2 s, " : "", mode.playerOnly ? "the player started at the GO, " : "",
                 numTrials, latencies.front(), median, block, median <= block ? "met" : "missed",
                 worst, block + worstMarginMs, worst <= block + worstMarginMs ? "met" : "missed", inFirstBlock,
                 juce::File ("/proc/loadavg").loadFileAsString().trim().toRawUTF8());
    return 0;
}

} // namespace

int main (int argc, char** argv)
{
    BenchSession session;

    if (! session.start (true))
        return 1;

    int numTrials = 20;
    Mode mode;

    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg (argv[i]);

        if (arg == "--first-firing")
            mode.firstFiring = true;
        else if (arg == "--player")
            mode.playerOnly = true;
        else if (arg == "--in-point")
            mode.inPoint = true;
        else
            numTrials = std::max (1, arg.getIntValue());
    }

    return run (numTrials, mode, session.getServerName());
}
