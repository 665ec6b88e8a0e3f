// The audio cue pages heard on a real audio thread: the preview started, paused and resumed from the
// page "Source" goes on where it paused, and a pair fader of the page "Levels" sets what its outputs play.

#include "CueEditorTestKit.h"
#include "../shell/WidgetWindow.h"

#include "engine/JackEngineFixture.h"
#include "engine/TestAudioFiles.h"
#include "cues/AudioCue.h"
#include "cues/CueList.h"
#include "cues/CueListManager.h"
#include "engine/AudioCuePlayer.h"
#include "ui/cues/AudioCueLevelChannel.h"
#include "ui/cues/AudioCueLevelsEditor.h"
#include "ui/cues/AudioCueSourceEditor.h"

using namespace velmora::test;

namespace
{
    // The files use the server's own rate, so one file sample corresponds to one recorded sample.
    constexpr double rate = JackTestServer::sampleRate;
    constexpr int rampLength = (int) (rate * 4.0);

    /** The file rises from 0.1 to 0.9 over four seconds, so that each sample tells where it was read. */
    float ramp (double seconds)   { return 0.1f + 0.8f * (float) (seconds * rate / rampLength); }
}

// Adds nothing to the engine fixture and only gives the test its suite name.
class AudioCuePagesJackTest  : public JackEngineFixture {};

TEST_F (AudioCuePagesJackTest, PreviewResumesWhereItPausedAndPairFaderIsHeard)
{
    dispatchMessages();

    // Output 1 hears the engine's first output, output 2 its third (the pair 3/4).
    ASSERT_TRUE (router().addConnection (Router::audioCueEngineNodeId, Router::hardwareOutputNodeId, 0, 0, true));
    // Channels count from 0 here, so 2 is the engine's third output and 1 the second hardware
    // output.
    ASSERT_TRUE (router().addConnection (Router::audioCueEngineNodeId, Router::hardwareOutputNodeId, 2, 1, true));
    waitForNewGraph();

    TestAudioFiles files { rate };
    auto* list = dataModule->getCueListManager().addCueList();
    auto* cue = new AudioCue();
    cue->setAudioFileName (files.write ("ramp.wav", 1, rampLength, [] (int, int s) { return 0.1f + 0.8f * (float) s / rampLength; }).getFullPathName());
    list->insertCue (cue, 0, false);

    AudioCueLevelsEditor levels (cue, *dataModule, false);
    // The number in the ID is the pair's first channel, counted from 0: ChMaster2 sets channels 2
    // and 3.
    auto* pair = dynamic_cast<AudioCueLevelChannel*> (levels.findChildWithID ("ChMaster2"));
    ASSERT_NE (pair, nullptr);
    // Set before playback starts, so the whole recording has the halved level on the second
    // output.
    pair->getSlider().setValue (0.5, juce::sendNotificationSync);

    AudioCueSourceEditor page (cue, *dataModule);
    widgettest::Window window (page, { 0, 0, 600, 400 });
    auto* player = cue->getPlayer();
    ASSERT_NE (player, nullptr);
    auto& play = *cueeditortest::find<juce::Button> (page, "playStopButton");
    // The same button starts, pauses and resumes, so the order of the three presses gives each its
    // meaning.
    const auto press = [&play] { widgettest::click (play, play.getLocalBounds().getCentre()); };

    tester.startRecording();
    press();
    ASSERT_TRUE (dispatchMessagesUntil ([&] { return player->getPositionSeconds() > 0.5; }, 10000));
    press();
    ASSERT_TRUE (player->isPaused());
    const auto pausedAt = player->getPositionSeconds();
    // Lets some cycles of silence into the recording, so that the pause can be found in it.
    tester.waitForCycles (8);
    press();
    ASSERT_TRUE (dispatchMessagesUntil ([&] { return player->getPositionSeconds() > pausedAt + 0.3; }, 10000));
    tester.waitForCycles (4);
    tester.stopRecording();
    player->stop (false);

    const auto left = tester.getRecordedAudio (0), right = tester.getRecordedAudio (1);
    const auto first = firstSoundAt (left);
    ASSERT_GE (first, 0) << "the preview was not heard";

    // The ramp never falls below 0.1, so an exact zero after the first sound can only be the
    // pause.
    int gap = first;
    while (gap < left.getNumSamples() && left.getSample (0, gap) != 0.0f)
        ++gap;

    // The first sample that is not zero after the gap is where playback went on.
    int resumed = gap;
    while (resumed < left.getNumSamples() && left.getSample (0, resumed) == 0.0f)
        ++resumed;

    ASSERT_LT (gap, left.getNumSamples()) << "the pause was not heard";
    ASSERT_LT (resumed, left.getNumSamples()) << "the preview did not resume";
    EXPECT_NEAR (left.getSample (0, first), ramp (0.0), 0.01f) << "started at the in point";
    // A pause at 0.5 s gives 0.1 + 0.8 * 0.125 = 0.2, while a restart at the in point would give
    // 0.1, well outside the tolerance.
    EXPECT_NEAR (left.getSample (0, resumed), ramp (pausedAt), 0.02f) << "resumed where it paused, not at the in point";

    // Measured 100 samples past each start. The ratio cancels the ramp's own value and leaves the
    // fader: 20 * log10 (0.5) is -6.02 dB.
    for (int i : { first + 100, resumed + 100 })
        EXPECT_NEAR (20.0 * std::log10 (right.getSample (0, i) / left.getSample (0, i)), -6.02, 0.01) << i;
}
