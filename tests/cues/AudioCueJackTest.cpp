// Audio cues fired from a cue list on a real audio thread: the file plays on the audio-cue engine's
// outputs with the cue's levels and section, and stop and fade cues act on it.

#include "engine/JackEngineFixture.h"
#include "engine/TestAudioFiles.h"
#include "app/DispatchMessages.h"
#include "cues/AudioCue.h"
#include "cues/AudioFadeCue.h"
#include "cues/AudioStopCue.h"
#include "cues/CueList.h"
#include "cues/CueListManager.h"
#include "redundancy/LogCapture.h"
#include "support/DamagedAudioFiles.h"
#include "support/FilePermissionsHold.h"

#include <cmath>
#include <sys/stat.h>
#include <vector>

using namespace velmora::test;

namespace
{
    constexpr double audioCueJackSampleRate = JackTestServer::sampleRate;
    constexpr int period = JackTestServer::periodFrames;

    /** The samples of the first channel that are not silent. */
    int countSounding (const juce::AudioBuffer<float>& recorded)
    {
        int count = 0;

        for (int i = 0; i < recorded.getNumSamples(); ++i)
            if (std::abs (recorded.getSample (0, i)) > 1.0e-3f)
                ++count;

        return count;
    }

    /** Every sample of the first channel is silent or at the level. */
    bool onlySilenceOr (const juce::AudioBuffer<float>& recorded, float level)
    {
        for (int i = 0; i < recorded.getNumSamples(); ++i)
            if (const auto s = recorded.getSample (0, i); s != 0.0f && std::abs (s - level) > 1.0e-4f)
                return false;

        return true;
    }

    float lastSample (const juce::AudioBuffer<float>& recorded)
    {
        return recorded.getSample (0, recorded.getNumSamples() - 1);
    }

    /** The peak of the first channel's last two periods: a looping cue is silent in the one block in
        which it reaches its end, and the recording may end there. */
    float lastLoopLevel (const juce::AudioBuffer<float>& recorded)
    {
        const auto length = juce::jmin (recorded.getNumSamples(), 2 * period);
        return recorded.getMagnitude (0, recorded.getNumSamples() - length, length);
    }
}

class AudioCueJackTest  : public JackEngineFixture
{
protected:
    void SetUp() override
    {
        JackEngineFixture::SetUp();

        if (HasFatalFailure())
            return;

        dispatchMessages();

        for (int channel : { 0, 1 })
            ASSERT_TRUE (router().addConnection (Router::audioCueEngineNodeId, Router::hardwareOutputNodeId, channel, channel, true));

        waitForNewGraph();
        list = dataModule->getCueListManager().addCueList();
    }

    template <typename CueType>
    CueType* add (CueType* cue)
    {
        list->insertCue (cue, list->getNumChildren(), false);
        return cue;
    }

    AudioCue* addAudioCue (const juce::File& file)
    {
        auto* cue = add (new AudioCue());
        cue->setAudioFileName (file.getFullPathName());
        return cue;
    }

    /** Records the outputs while the messages are delivered until the condition holds. */
    bool recordUntil (const std::function<bool()>& condition, int timeoutMs = 20000)
    {
        tester.startRecording();
        const bool held = dispatchMessagesUntil (condition, timeoutMs);
        tester.waitForCycles (4);
        tester.stopRecording();
        return held;
    }

    /** Records the outputs for that long while the messages are delivered. */
    void recordWhileRunning (int milliseconds)
    {
        const auto end = juce::Time::getMillisecondCounterHiRes() + milliseconds;
        recordUntil ([end] { return juce::Time::getMillisecondCounterHiRes() >= end; });
    }

    bool finished()    { return list->getNumRunningCues() == 0; }

    TestAudioFiles files { audioCueJackSampleRate };
    CueList* list = nullptr;  // made once the data module exists
};

// Each format plays once through, with master and channel levels applied, and the cue then ends.
TEST_F (AudioCueJackTest, EachFormatPlaysOnceWithItsLevels)
{
    for (const auto* name : { "tone.wav", "tone.flac", "tone.ogg" })
    {
        SCOPED_TRACE (name);
        const bool lossy = juce::String (name).endsWith ("ogg");
        const auto file = files.write (name, 2, (int) (audioCueJackSampleRate * 0.5), [] (int channel, int) { return channel == 0 ? 0.5f : 0.25f; });
        ASSERT_TRUE (file.existsAsFile());

        auto* cue = addAudioCue (file);
        cue->getLevels()->setMasterLevel (0.5);
        cue->getLevels()->setChannelLevel (1, 0.5f);

        list->fireCue (cue, false);
        ASSERT_TRUE (recordUntil ([&] { return finished(); })) << "the cue never ended";
        EXPECT_TRUE (cue->isPlaybackDone());

        const auto left = tester.getRecordedAudio (0), right = tester.getRecordedAudio (1);
        const auto start = firstSoundAt (left);
        ASSERT_GE (start, 0) << "nothing was heard";

        const auto tolerance = lossy ? 0.02f : 1.0e-4f;
        EXPECT_NEAR (left.getSample (0, start + period * 8), 0.25f, tolerance);
        EXPECT_NEAR (right.getSample (0, start + period * 8), 0.0625f, tolerance);
        EXPECT_NEAR (countSounding (left), audioCueJackSampleRate * 0.5, period * 4) << "played once, whole";
        EXPECT_EQ (lastSample (left), 0.0f);
    }
}

// In and out points choose the section; looping repeats it until a stop cue stops the cue.
TEST_F (AudioCueJackTest, SectionLoopAndStopCue)
{
    // Four quarters of a second at 0.1, 0.2, 0.3 and 0.4.
    const auto file = files.write ("steps.wav", 1, (int) audioCueJackSampleRate,
                                   [] (int, int s) { return 0.1f * (float) (1 + s / (int) (audioCueJackSampleRate / 4)); });
    auto* cue = addAudioCue (file);
    cue->setInPoint (0.25);
    cue->setOutPoint (0.5);

    list->fireCue (cue, false);
    ASSERT_TRUE (recordUntil ([&] { return finished(); }));

    auto left = tester.getRecordedAudio (0);
    ASSERT_GE (firstSoundAt (left), 0);
    EXPECT_TRUE (onlySilenceOr (left, 0.2f)) << "only the second quarter";
    EXPECT_NEAR (countSounding (left), audioCueJackSampleRate * 0.25, period * 4);

    auto* stop = add (new AudioStopCue());
    stop->setTargetCue (cue->getUid());
    cue->setLooping (true);

    list->fireCue (cue, false);
    recordWhileRunning (800);
    EXPECT_FALSE (finished()) << "a looping cue runs on";

    left = tester.getRecordedAudio (0);
    EXPECT_GT (countSounding (left), audioCueJackSampleRate * 0.5) << "the section repeats";

    EXPECT_TRUE (onlySilenceOr (left, 0.2f));

    list->fireCue (stop, false);
    ASSERT_TRUE (recordUntil ([&] { return finished(); })) << "the stop cue ends the audio cue";
    EXPECT_FALSE (cue->isRunning());

    recordWhileRunning (200);
    EXPECT_TRUE (isSilent (tester.getRecordedAudio (0)));
}

// A fade cue moves a playing cue to its levels over its fade time; a cue that stops others then ends
// it, and only the new cue sounds.
TEST_F (AudioCueJackTest, FadeCueThenStopOthers)
{
    auto* first = addAudioCue (files.write ("first.wav", 1, (int) audioCueJackSampleRate, [] (int, int) { return 0.5f; }));
    first->setLooping (true);

    auto* fade = add (new AudioFadeCue());
    fade->setTargetCue (first->getUid());
    fade->setFadeTime (300);
    fade->getLevels()->setMasterLevel (0.5);

    auto* second = addAudioCue (files.write ("second.wav", 1, (int) audioCueJackSampleRate, [] (int, int) { return 0.3f; }));
    second->setStopOthers (true);

    list->fireCue (first, false);
    recordWhileRunning (200);
    ASSERT_GE (firstSoundAt (tester.getRecordedAudio (0)), 0);

    list->fireCue (fade, false);
    ASSERT_TRUE (recordUntil ([&] { return ! fade->isRunning(); }));
    recordWhileRunning (200);
    auto left = tester.getRecordedAudio (0);
    EXPECT_NEAR (lastLoopLevel (left), 0.25f, 1.0e-4f) << "the fade's levels hold";
    EXPECT_TRUE (first->isRunning());

    list->fireCue (second, false);
    recordWhileRunning (300);
    EXPECT_FALSE (first->isRunning()) << "stopped by the other cue";
    EXPECT_TRUE (first->isPlaybackDone());
    left = tester.getRecordedAudio (0);
    EXPECT_NEAR (lastSample (left), 0.3f, 1.0e-4f) << "only the new cue sounds";
}

// A fade with FadeAndStop ends its target at the end of the fade; deleting the faded cue during the
// fade is safe and ends the fade cue.
TEST_F (AudioCueJackTest, FadeAndStopAndDeletingTheTarget)
{
    auto* cue = addAudioCue (files.write ("bed.wav", 1, (int) audioCueJackSampleRate, [] (int, int) { return 0.5f; }));
    cue->setLooping (true);

    auto* fade = add (new AudioFadeCue());
    fade->setTargetCue (cue->getUid());
    fade->setFadeTime (200);
    fade->setFadeAndStop (true);
    fade->getLevels()->setMasterLevel (0.0);

    list->fireCue (cue, false);
    recordWhileRunning (100);
    list->fireCue (fade, false);
    ASSERT_TRUE (recordUntil ([&] { return finished(); }));
    EXPECT_TRUE (cue->isPlaybackDone());

    fade->setFadeTime (2000);
    list->fireCue (cue, false);
    recordWhileRunning (100);
    list->fireCue (fade, false);
    recordWhileRunning (100);
    list->removeCue (cue, true);
    ASSERT_TRUE (recordUntil ([&] { return finished(); }, 1500)) << "the fade ends with its target";
    recordWhileRunning (100);
    EXPECT_TRUE (isSilent (tester.getRecordedAudio (0)));
}

// A cue whose file could not be opened tries again at each firing. Fired while its file is missing (a
// show drive mounted late) it is silent, says so, and the debug log says it once, naming the cue and
// the file; fired once the file is there, it plays and the problem is gone.
TEST_F (AudioCueJackTest, ACueWhoseFileCouldNotBeOpenedTriesAgainWhenFired)
{
    redundancytest::LogCapture log;
    const auto late = files.folder.getChildFile ("late.wav");
    auto* cue = addAudioCue (late);
    cue->setCueNumber ("4");
    cue->setCueName ("Doors");

    const auto playsOnce = [&] (AudioCue* c, float level) -> testing::AssertionResult
    {
        list->fireCue (c, false);

        if (! recordUntil ([&] { return finished(); }))
            return testing::AssertionFailure() << "the cue never ended";

        const auto left = tester.getRecordedAudio (0);

        if (firstSoundAt (left) < 0)
            return testing::AssertionFailure() << "nothing was heard";

        if (! onlySilenceOr (left, level) || std::abs (countSounding (left) - audioCueJackSampleRate * 0.3) > period * 4)
            return testing::AssertionFailure() << countSounding (left) << " samples sounded";

        return testing::AssertionSuccess();
    };

    const auto staysSilent = [&] (AudioCue* c, const juce::String& problem) -> testing::AssertionResult
    {
        list->fireCue (c, false);

        if (! recordUntil ([&] { return finished(); }))
            return testing::AssertionFailure() << "the cue never ended";

        // Heard a while after the cue ended too: nothing starts late.
        recordWhileRunning (100);

        if (! isSilent (tester.getRecordedAudio (0)))
            return testing::AssertionFailure() << "the cue sounded";

        if (c->getFileProblem() != problem)
            return testing::AssertionFailure() << "the cue says \"" << c->getFileProblem() << "\"";

        return testing::AssertionSuccess();
    };

    for (int firing = 0; firing < 2; ++firing)
        EXPECT_TRUE (staysSilent (cue, "the file is missing")) << "firing " << firing;

    EXPECT_EQ (log.count ("Audio cue 4 \"Doors\", file \"" + late.getFullPathName() + "\": the file is missing"), 1) << log.lines.joinIntoString ("\n");

    ASSERT_EQ (files.write ("late.wav", 1, (int) (audioCueJackSampleRate * 0.3), [] (int, int) { return 0.5f; }), late);
    EXPECT_TRUE (playsOnce (cue, 0.5f)) << "once the file is there";
    EXPECT_EQ (cue->getFileProblem(), juce::String());
    EXPECT_TRUE (playsOnce (cue, 0.5f)) << "and again";
}

// Cues fired while their folder was away (a show drive not yet mounted) are silent and say their files
// are missing; once the folder is back, the cues fired together in one burst all play at that GO,
// each on a player of its own, none waiting for another's play to end. Each cue's file holds a level
// of its own, one bit of the sum heard, so the recording tells when each cue sounded and for how long.
TEST_F (AudioCueJackTest, CuesWhoseFolderCameBackAllPlayAtTheirBurstOfGos)
{
    constexpr int numCues = 10;
    constexpr int fileFrames = (int) audioCueJackSampleRate;        // one second
    const auto levelOf = [] (int cue) { return std::ldexp (1.0f, -(cue + 2)); };   // 1/4, 1/8 ... 1/2048
    const auto folder = files.folder.getChildFile ("show");
    const auto away = files.folder.getChildFile ("show-unplugged");
    ASSERT_TRUE (folder.createDirectory());

    std::vector<AudioCue*> cues;

    for (int k = 0; k < numCues; ++k)
    {
        const auto file = files.write ("show/cue" + juce::String (k) + ".wav", 1, fileFrames, [&] (int, int) { return levelOf (k); });
        ASSERT_TRUE (file.existsAsFile());
        cues.push_back (addAudioCue (file));
    }

    const auto fireAll = [&]
    {
        tester.startRecording();
        tester.waitForCycles (4);

        for (auto* cue : cues)
            list->fireCue (cue, false);

        const auto ended = dispatchMessagesUntil ([&] { return finished(); }, 20000);
        tester.waitForCycles (4);
        tester.stopRecording();
        return ended;
    };

    ASSERT_TRUE (folder.moveFileTo (away));
    ASSERT_TRUE (fireAll());
    EXPECT_TRUE (isSilent (tester.getRecordedAudio (0)));

    for (auto* cue : cues)
        EXPECT_EQ (cue->getFileProblem(), "the file is missing");

    ASSERT_TRUE (away.moveFileTo (folder));

    for (int burst = 0; burst < 2; ++burst)
    {
        SCOPED_TRACE ("burst " + juce::String (burst));
        ASSERT_TRUE (fireAll()) << "the cues never ended";
        const auto recorded = tester.getRecordedAudio (0);
        const auto first = firstSoundAt (recorded);
        ASSERT_GT (first, 0) << "nothing was heard, or sound came before the GOs";

        // Where each cue is heard: the bits of the sum.
        std::vector<int> firstHeard (numCues, -1), framesHeard (numCues, 0);
        int notASum = 0;

        for (int i = 0; i < recorded.getNumSamples(); ++i)
        {
            const auto scaled = recorded.getSample (0, i) * (float) (1 << (numCues + 1));
            const auto bits = juce::roundToInt (scaled);

            if (std::abs (scaled - (float) bits) > 0.25f || bits < 0 || bits >= (1 << numCues))
            {
                ++notASum;
                continue;
            }

            for (int k = 0; k < numCues; ++k)
            {
                if ((bits & (1 << (numCues - 1 - k))) != 0)
                {
                    firstHeard[(size_t) k] = firstHeard[(size_t) k] < 0 ? i : firstHeard[(size_t) k];
                    ++framesHeard[(size_t) k];
                }
            }
        }

        EXPECT_EQ (notASum, 0) << "something but the cues' levels was heard";

        for (int k = 0; k < numCues; ++k)
        {
            SCOPED_TRACE ("cue " + juce::String (k));
            EXPECT_EQ (cues[(size_t) k]->getFileProblem(), juce::String());
            ASSERT_GE (firstHeard[(size_t) k], first) << "never heard";
            // Waiting for another cue's play to end would start it a whole file later.
            EXPECT_LT (firstHeard[(size_t) k] - first, fileFrames / 5) << "it started late";
            EXPECT_NEAR (framesHeard[(size_t) k], fileFrames, 4 * period) << "it played its file once, whole";
        }
    }
}

// A fired cue whose file cannot be read stays silent (but for what it read before), ends, and its row
// and the debug log name the cause the system reports: a FLAC file renamed away after the cue played it
// is missing, not damaged; a file the program may not read lacks permission; a file whose audio turns
// out damaged beyond its opening frames is damaged. The log says it once while the cause stays, and
// again at each firing that opens the file anew and finds the damage again.
TEST_F (AudioCueJackTest, ACueWhoseFileCannotBeReadNamesTheCause)
{
    const auto tone = [] (int, int) { return 0.5f; };
    const auto renamed = files.write ("renamed.flac", 1, (int) (audioCueJackSampleRate * 0.3), tone);
    const auto locked = files.write ("locked.wav", 1, (int) (audioCueJackSampleRate * 0.3), tone);
    const auto damaged = files.folder.getChildFile ("damaged.flac");
    ASSERT_TRUE (velmora::test::DamagedAudioFiles::writeFlacTurningStereo (damaged, 2));
    constexpr int damagedFramesRead = 2 * 4096;

    auto* playedThenRenamed = addAudioCue (renamed);
    list->fireCue (playedThenRenamed, false);
    ASSERT_TRUE (recordUntil ([&] { return finished(); }));
    ASSERT_GE (firstSoundAt (tester.getRecordedAudio (0)), 0) << "the cue did not play before its file was renamed";
    ASSERT_TRUE (renamed.moveFileTo (renamed.getSiblingFile ("elsewhere.flac")));
    ASSERT_EQ (::chmod (locked.getFullPathName().toRawUTF8(), 0), 0);

    constexpr int numFirings = 2;
    struct Case { const char* what; AudioCue* cue; juce::File file; int mostFramesHeard; const char* problem; int logged; };
    const Case cases[] =
    {
        { "renamed away after it played", playedThenRenamed, renamed, 0, BoundedAudioFileReader::fileMissing, 1 },
        { "unreadable", addAudioCue (locked), locked, 0, BoundedAudioFileReader::noPermission, 1 },
        { "damaged beyond its opening frames", addAudioCue (damaged), damaged, damagedFramesRead, "reading the file failed: it is damaged", numFirings },
    };

    // Run as the superuser, permissions hold only once his overrides are lowered; the cues open their
    // files on this thread, the message thread.
    velmora::test::FilePermissionsHold hold;
    ASSERT_TRUE (hold.holds());
    redundancytest::LogCapture log;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        for (int firing = 0; firing < numFirings; ++firing)
        {
            SCOPED_TRACE ("firing " + juce::String (firing));
            list->fireCue (c.cue, false);
            ASSERT_TRUE (recordUntil ([&] { return finished(); })) << "the cue never ended";
            EXPECT_LE (countSounding (tester.getRecordedAudio (0)), c.mostFramesHeard + 4 * period);
            EXPECT_EQ (c.cue->getFileProblem(), juce::String (c.problem));

            recordWhileRunning (100);
            EXPECT_TRUE (isSilent (tester.getRecordedAudio (0))) << "heard after the cue ended";
        }

        EXPECT_EQ (log.count ("Audio cue \"Audio Cue\", file " + c.file.getFullPathName().quoted() + ": " + c.problem), c.logged)
            << log.lines.joinIntoString ("\n");
    }
}
