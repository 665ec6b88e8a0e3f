// The real program on a private JACK dummy server plays a looping audio cue on its first output while
// the cue of each damaged audio file is fired, through the OSC remote, onto its second output: the FLAC
// files from their start and from 0.1 s too (a seek). The program plays on, the looping cue sounds on
// unchanged at the outputs (silent only in the block where it reaches its end), a refused file's cue
// stays silent and a played one gives only numbers within +-4.0, each damaged cue's row and the debug
// log say why its file does not play as it should (the log once, though the last cue is fired twice),
// and the program quits cleanly at the end. Among them, files whose headers name sample rates of
// thousands of millions or of millions of hertz: each is refused from its header and costs no memory.
// Then a cue whose file comes back: silent while its file is missing, it plays once the file is there,
// and a cue whose file finds no descriptor free says so and plays once descriptors are free.

#include "engine/JackDeviceSetup.h"
#include "support/AppDriver.h"
#include "support/DamagedAudioFiles.h"
#include "support/DescriptorShortage.h"
#include "support/JackTestClient.h"
#include "support/JackTestServer.h"
#include "support/LoopbackPorts.h"
#include "support/ProgramJackPorts.h"
#include "support/WaitForProgramOnServer.h"
#include "SettingsXml.h"

#include <juce_osc/juce_osc.h>

#include <gtest/gtest.h>

// Named: the test sources are compiled in batches, where unnamed namespaces meet.
namespace damagedaudiofilesjacktest
{
    using namespace velmora::test;

    constexpr float loopLevel = 0.25f;
    constexpr int audioCueEngineNode = 159, hardwareOutputNode = 2;

    const char* const heldSamples = "the file holds samples beyond +12 dBFS or not numbers; they are held";
    const char* const sevenOverTwo = "the file's header says 7 channels, but its audio holds 2";
    const char* const frameTooLarge = "the file's frames of 3000 channels of 16 bits are 6000 bytes, more than the 5760 bytes an audio cue reads at once";
    const char* const damagedHeader = "the file's FLAC header is damaged";
    const char* const rate2g = "the file's sample rate of 2147483647 Hz is above the 768000 Hz an audio cue plays at most";
    const char* const rate4g = "the file's sample rate of 4294967295 Hz is above the 768000 Hz an audio cue plays at most";
    const char* const rate100m = "the file's sample rate of 100000000 Hz is above the 768000 Hz an audio cue plays at most";
    const char* const rate25m = "the file's sample rate of 25000000 Hz is above the 768000 Hz an audio cue plays at most";

    struct DamagedCue
    {
        const char* file;
        double inPoint;
        const char* problem;
    };

    // Numbered from 2 in this order; cue 1 is the looping one.
    const DamagedCue damagedCues[] =
    {
        { "seven-channels.flac", 0.0, sevenOverTwo },
        { "seven-channels.flac", 0.1, sevenOverTwo },
        { "header-seven-channels-fuzzed.flac", 0.0, sevenOverTwo },
        { "header-seven-channels-fuzzed.flac", 0.1, sevenOverTwo },
        { "decoder-never-ends.flac", 0.0, damagedHeader },
        { "decoder-never-ends.flac", 0.1, damagedHeader },
        { "spin.wav", 0.0, frameTooLarge },
        { "spin.aiff", 0.0, frameTooLarge },
        { "rate-2g-stereo.wav", 0.0, rate2g },
        { "rate-2g-mono.wav", 0.0, rate2g },
        { "ogg-rate-2g.ogg", 0.0, rate2g },
        { "ogg-rate-4g.ogg", 0.0, rate4g },
        { "rate-100m.wav", 0.0, rate100m },
        { "rate-25m.wav", 0.0, rate25m },
        { "nan.wav", 0.0, heldSamples },
        { "inf.wav", 0.0, heldSamples },
        { "huge.wav", 0.0, heldSamples },
        { "noise-float.wav", 0.0, heldSamples },
    };

    /** An audio cue on one output of the engine. */
    juce::ValueTree audioCue (int number, const juce::File& file, double inPoint, bool looping, int output)
    {
        juce::ValueTree cue ("VMCue", { { "CueTypeId", 31 }, { "CueUid", 7000 + number }, { "CueNumber", juce::String (number) },
                                        { "CueName", file.getFileNameWithoutExtension() },
                                        { "AudioFileName", file.getFullPathName() }, { "AudioInPoint", inPoint },
                                        { "Looping", looping } });
        juce::ValueTree levels ("AudioCueLevels", { { "MasterLevel", 1.0 } });

        for (int ch = 0; ch < 16; ++ch)
            levels.setProperty ("ChMaster" + juce::String (ch), ch == output ? 1.0 : 0.0, nullptr);

        cue.appendChild (levels, nullptr);
        return cue;
    }

    /** A project whose one list holds these cues (numbered from 1), whose audio-cue engine feeds the
        device's first two outputs, and whose OSC remote listens on the port. */
    void writeProject (const juce::File& project, const juce::Array<juce::ValueTree>& audioCues, int remotePort)
    {
        juce::ValueTree root ("VelmoraProjectFile", { { "isTemplate", false } });
        root.appendChild (juce::ValueTree ("GlobalOscController", { { "enabled", true }, { "hostIp", "127.0.0.1" },
                                                                     { "inputPort", remotePort }, { "outputPort", LoopbackPorts::freeUdp() } }), nullptr);

        juce::ValueTree cues ("CueGroupSubItems");

        for (const auto& c : audioCues)
            cues.appendChild (c, nullptr);

        juce::ValueTree list ("CueList", { { "CueTypeId", 1 }, { "CueUid", 6999 }, { "CueName", "Damaged" }, { "ListNumber", "1" } });
        list.appendChild (cues, nullptr);
        juce::ValueTree lists ("CueLists");
        lists.appendChild (list, nullptr);
        root.appendChild (lists, nullptr);

        // The last state's patch: the engine's first two outputs to the device's.
        juce::ValueTree patch ("AudioPatch");

        for (int ch = 0; ch < 2; ++ch)
        {
            juce::ValueTree output ("outputs", { { "nodeId", audioCueEngineNode }, { "channelId", ch } });
            output.appendChild (juce::ValueTree ("point", { { "outputNodeId", audioCueEngineNode }, { "outputChannelId", ch },
                                                            { "inputNodeId", hardwareOutputNode }, { "inputChannelId", ch },
                                                            { "isMidi", false } }), nullptr);
            patch.appendChild (output, nullptr);
        }

        juce::ValueTree lastState ("GlobalSnapshot", { { "GSid", 1 }, { "GSname", "last" } });
        lastState.appendChild (patch, nullptr);
        root.appendChild (lastState, nullptr);

        project.deleteFile();
        juce::FileOutputStream out (project);
        root.writeToStream (out);
    }

    struct DamagedAudioFilesOnJack  : public ::testing::Test
    {
        JackTestServer server { { JackTestServer::sampleRate, JackTestServer::periodFrames, 2, 2 } };
        JackTestClient tester;
        AppDriver app;
        DamagedAudioFiles damaged { juce::File (VELMORA_TEST_DATA_DIR) };
        const int remotePort = LoopbackPorts::freeUdp();

        void SetUp() override
        {
            ASSERT_TRUE (server.start()) << server.getError();
            ASSERT_TRUE (tester.open (server.getName(), "tester", { 2, 0, 0, 0 })) << tester.getError();

            app.setEnvironmentVariable ("JACK_DEFAULT_SERVER", server.getName());
            SettingsXml::write (app.appSupportFile ("settings.xml"), { { "CreatePluginThumnails", "0" }, { "ShowSaveDialogOnClose", "0" } });
            storeJackDeviceSetup (app.appSupportFile ("AudioMidiSettings.xml"), 2, 2);
            ASSERT_TRUE (app.start ({ "splash" })) << app.getError() << app.getProgramOutput();
            ASSERT_TRUE (waitForProgramOnServer (server, tester, app, "out_2"));

            for (int ch = 0; ch < 2; ++ch)
                ASSERT_TRUE (JackTestClient::waitFor ([&] { return tester.connect (programJackPort ("out_" + juce::String (ch + 1)),
                                                                                  tester.getAudioInputName (ch)); }, 20000));
        }

        void TearDown() override
        {
            app.end();
            tester.close();
        }

        bool fire (int number)
        {
            juce::OSCSender sender;
            return sender.connect ("127.0.0.1", remotePort) && sender.send ("/Cue/Recall", juce::String ("1"), juce::String (number));
        }

        /** Records a while: the first output at the loop's level, the second only numbers within
            +-4.0, or silent where the damaged cue's file was refused; a failure says what came. */
        testing::AssertionResult outputsHoldForAWhile (bool secondSilent)
        {
            tester.recordFor (0.4);
            const auto loop = tester.getRecordedAudio (0), other = tester.getRecordedAudio (1);

            if (loop.getNumSamples() < JackTestServer::sampleRate / 4)
                return testing::AssertionFailure() << "only " << loop.getNumSamples() << " samples recorded";

            // The loop's file lasts a second: a recording this short meets at most one of the silent blocks
            // in which the loop reaches its end, with the few samples after it that the transport's
            // resampler had read ahead there.
            int silentRuns = 0, silentRun = 0;

            for (int i = 0; i < loop.getNumSamples(); ++i)
            {
                const auto s = loop.getSample (0, i);

                if (std::abs (s - loopLevel) <= 1.0e-4f)
                {
                    silentRun = 0;
                    continue;
                }

                if (s != 0.0f || ++silentRun > 2 * JackTestServer::periodFrames || (silentRun == 1 && ++silentRuns > 1))
                    return testing::AssertionFailure() << "the looping cue's output carried " << s << " at sample " << i;
            }

            for (int i = 0; i < other.getNumSamples(); ++i)
                if (const auto s = other.getSample (0, i); ! std::isfinite (s) || std::abs (s) > (secondSilent ? 0.0f : 4.0f))
                    return testing::AssertionFailure() << "the second output carried " << s << " at sample " << i;

            return testing::AssertionSuccess();
        }

        int countLogLines (const juce::String& text) const
        {
            juce::StringArray lines;
            lines.addLines (app.appSupportFile ("CrashLogs/debuglog.log").loadFileAsString());
            int count = 0;

            for (const auto& line : lines)
                count += line.contains (text) ? 1 : 0;

            return count;
        }

        /** A float WAV at the level, in the program's folder. */
        juce::File writeSteadyWav (const juce::String& name, float level, int seconds = 1)
        {
            const auto file = app.appSupportFile (name);
            juce::MemoryOutputStream samples;

            for (int i = 0; i < seconds * 2 * JackTestServer::sampleRate; ++i)
                samples.writeFloat (level);

            DamagedAudioFiles::writeFloatWav (file, samples.getMemoryBlock());
            return file;
        }

        /** Opens the project of these cues with its list in the centre view, where each row shows its cue. */
        void openProject (const juce::Array<juce::ValueTree>& cues)
        {
            const auto project = app.appSupportFile ("Damaged.rack2");
            writeProject (project, cues, remotePort);
            ASSERT_TRUE (app.send ("LoadProject", args ({ { "projectPath", project.getFullPathName() } })).ok()) << app.getProgramOutput();
            ASSERT_TRUE (app.click ("cueListModeButton").ok());
            ASSERT_TRUE (app.waitUntil ([&] { return app.getText ("comboList") == "Damaged"
                                                     || (app.click ("comboList").ok() && app.choosePopupItem ("Damaged").ok()); }))
                << app.getProgramOutput();
        }

        /** Waits until the output has held the level for a while. */
        bool waitForSteadyLevel (int output, float level)
        {
            return JackTestClient::waitFor ([&]
            {
                tester.recordFor (0.1);
                const auto last = tester.getLastPeriodLevel (output);
                return last && last->isSteadyAt (level);
            }, 20000);
        }

        void quitCleanly()
        {
            const auto quitAt = juce::Time::getMillisecondCounterHiRes();
            ASSERT_TRUE (app.quit().ok());
            EXPECT_EQ (app.waitForExit (AppDriver::exitTimeoutMs), 0) << app.getProgramOutput();
            EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - quitAt, 10000.0) << "the quit took that long";
        }
    };
}

using namespace damagedaudiofilesjacktest;

TEST_F (DamagedAudioFilesOnJack, EachDamagedFileCostsOnlyItsCueAndTheProgramQuitsCleanly)
{
    juce::Array<juce::ValueTree> cues { audioCue (1, writeSteadyWav ("loop.wav", loopLevel), 0.0, true, 0) };
    int number = 2;

    for (const auto& c : damagedCues)
        cues.add (audioCue (number++, damaged.get (c.file), c.inPoint, false, 1));

    ASSERT_NO_FATAL_FAILURE (openProject (cues));
    ASSERT_TRUE (fire (1));
    ASSERT_TRUE (waitForSteadyLevel (0, loopLevel)) << "the looping cue never sounded\n" << app.getProgramOutput();

    number = 2;

    for (const auto& c : damagedCues)
    {
        SCOPED_TRACE (juce::String (c.file) + " from " + juce::String (c.inPoint) + " s, cue " + juce::String (number));
        const auto row = "cueFileProblem-" + juce::String (number);

        // A refused file does not sound; a damaged one that plays is held. Heard as the cue starts, and
        // again once its row tells.
        const auto refused = juce::String (c.problem) != heldSamples;
        ASSERT_TRUE (fire (number));
        EXPECT_TRUE (outputsHoldForAWhile (refused)) << "as the cue starts";
        EXPECT_TRUE (app.waitUntil ([&] { return app.getText (row).endsWith (c.problem); }, 20000))
            << "the row shows \"" << app.getText (row) << "\"\n" << app.getProgramOutput();
        EXPECT_TRUE (outputsHoldForAWhile (refused)) << "once the row tells";

        if (const auto status = app.waitForExit (0))
            FAIL() << "the program ended with status " << *status << " (128 + the signal that ended it)\n" << app.getProgramOutput();

        // Two damaged cues at once could add up beyond the bound of each: the next waits for this one's end.
        EXPECT_TRUE (waitForSteadyLevel (1, 0.0f)) << "the damaged cue went on sounding";
        ++number;
    }

    // Every cue's problem is in the debug log once, naming the cue and its file, though the last is fired again.
    ASSERT_TRUE (fire (number - 1));
    EXPECT_TRUE (outputsHoldForAWhile (false));
    number = 2;

    for (const auto& c : damagedCues)
    {
        const auto file = damaged.get (c.file);
        EXPECT_EQ (countLogLines ("Audio cue " + juce::String (number) + " " + file.getFileNameWithoutExtension().quoted()
                                  + ", file " + file.getFullPathName().quoted() + ": " + c.problem), 1) << "cue " << number;
        ++number;
    }

    quitCleanly();
}

// A show opened while a cue's file is missing (a show drive mounted late): the cue fired is silent and
// its row and the debug log say the file is missing; once the file is there, the next firing plays it.
// A cue whose file finds no descriptor free (the program's limit of open files reached) says that on
// its row and in the debug log (written while no descriptor is free), not that the file is missing, and
// plays when fired once descriptors are free again.
TEST_F (DamagedAudioFilesOnJack, ACueWhoseFileComesBackPlaysWhenFiredAgain)
{
    // Files of three seconds, so that each is heard a while before it ends.
    const auto late = app.appSupportFile ("late.wav");
    const auto spare = writeSteadyWav ("spare.wav", 0.5f, 3);
    ASSERT_NO_FATAL_FAILURE (openProject ({ audioCue (1, late, 0.0, false, 1), audioCue (2, spare, 0.0, false, 1) }));

    const auto firedAndSilent = [&] (int number, const juce::String& problem)
    {
        SCOPED_TRACE ("cue " + juce::String (number));
        const auto row = "cueFileProblem-" + juce::String (number);
        ASSERT_TRUE (fire (number));
        EXPECT_TRUE (app.waitUntil ([&] { return app.getText (row).endsWith (problem); }, 20000))
            << "the row shows \"" << app.getText (row) << "\"\n" << app.getProgramOutput();
        EXPECT_TRUE (app.isVisible (row));
        tester.recordFor (0.4);
        const auto recorded = tester.getRecordedAudio (1);
        EXPECT_GT (recorded.getNumSamples(), JackTestServer::sampleRate / 4);
        EXPECT_EQ (recorded.getMagnitude (0, 0, recorded.getNumSamples()), 0.0f) << "the cue sounded";
    };

    const auto firedAndHeard = [&] (int number, const char* what)
    {
        SCOPED_TRACE (what);
        ASSERT_TRUE (fire (number));
        EXPECT_TRUE (waitForSteadyLevel (1, 0.5f)) << app.getProgramOutput();
        EXPECT_TRUE (app.waitUntil ([&] { return ! app.isVisible ("cueFileProblem-" + juce::String (number)); }, 20000))
            << app.getText ("cueFileProblem-" + juce::String (number));

        // It stays so: the file sounds on, and its row keeps no problem. Then it plays to its end.
        tester.recordFor (0.4);
        const auto recorded = tester.getRecordedAudio (1);
        EXPECT_GT (recorded.getNumSamples(), JackTestServer::sampleRate / 4);
        EXPECT_EQ (recorded.getMagnitude (0, 0, recorded.getNumSamples()), 0.5f);
        EXPECT_EQ (recorded.findMinMax (0, 0, recorded.getNumSamples()).getStart(), 0.5f) << "the file paused";
        EXPECT_FALSE (app.isVisible ("cueFileProblem-" + juce::String (number)));
        EXPECT_TRUE (waitForSteadyLevel (1, 0.0f)) << "the file never ended";
    };

    for (int firing = 0; firing < 2; ++firing)
        firedAndSilent (1, "the file is missing");

    EXPECT_EQ (countLogLines ("Audio cue 1 \"late\", file " + late.getFullPathName().quoted() + ": the file is missing"), 1);

    ASSERT_TRUE (writeSteadyWav ("late.wav", 0.5f).existsAsFile());
    firedAndHeard (1, "the file came back");

    {
        DescriptorShortage shortage (app.getProcessId(), 0);
        ASSERT_TRUE (shortage.apply());
        firedAndSilent (2, "too many files are open: the system's limit of open files is reached");
        ASSERT_TRUE (app.isRunning()) << app.getProgramOutput();
        EXPECT_EQ (countLogLines ("Audio cue 2 \"spare\", file " + spare.getFullPathName().quoted()
                                  + ": too many files are open: the system's limit of open files is reached"), 1);
    }

    firedAndHeard (2, "descriptors are free again");
    quitCleanly();
}
