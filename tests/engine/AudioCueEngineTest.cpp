#include "app/DispatchMessages.h"
#include "cues/AudioCue.h"
#include "engine/AudioCueEngine.h"
#include "engine/TestAudioFiles.h"
#include "processors/TestProcessor.h"
#include "support/DamagedAudioFiles.h"

#include <array>
#include <cmath>
#include <functional>
#include <mutex>
#include <set>
#include <thread>

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;
    constexpr int numOutputs = AudioCueEngine::numOutputs;

    float sine (float amplitude, int sample)
    {
        return amplitude * std::sin (juce::MathConstants<float>::twoPi * 1000.0f * (float) sample / (float) sampleRate);
    }

    /** Runs the engine's blocks on another thread, as a graph worker would, until it is destroyed. */
    class AudioThread
    {
    public:
        /** Blocks follow each other after that pause; a real device leaves one block's duration. */
        explicit AudioThread (AudioCueEngine& e, std::chrono::microseconds pause = std::chrono::microseconds (500))
            : engine (e)
        {
            thread = std::thread ([this, pause]
            {
                juce::AudioBuffer<float> block (numOutputs, blockSize);
                juce::MidiBuffer midi;

                while (running.load())
                {
                    block.clear();
                    engine.processBlock (block, midi);
                    blocks.fetch_add (1);
                    std::this_thread::sleep_for (pause);
                }
            });
        }

        ~AudioThread()
        {
            running = false;
            thread.join();
        }

        std::atomic<int> blocks { 0 };

    private:
        AudioCueEngine& engine;
        std::atomic<bool> running { true };
        std::thread thread;
    };

    /** Stands in for a slow disk or a costly decoder: every read of its files stalls until the gate
        opens (or for stallMs), and notes the thread it ran on. */
    struct StallGate
    {
        juce::WaitableEvent open { true };
        std::mutex mutex;
        std::set<std::thread::id> readingThreads;
        std::atomic<int> readsBegun { 0 };
        std::atomic<int> stallMs { 2000 };
        std::atomic<bool> readOnAudioThread { false };
    };

    // Marks the test's audio thread: the id of a thread that has ended may be given to a reader's helper
    // made after it, so the thread is known by this mark instead.
    thread_local bool onTestAudioThread = false;

    class StallingReader  : public juce::AudioFormatReader
    {
    public:
        StallingReader (juce::InputStream* in, StallGate& g)  : AudioFormatReader (in, "Stalling"), gate (g)
        {
            sampleRate = 48000.0;
            bitsPerSample = 32;
            usesFloatingPointData = true;
            lengthInSamples = 48000;
            numChannels = 1;
        }

        bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                          juce::int64, int numSamples) override
        {
            {
                const std::lock_guard<std::mutex> lock (gate.mutex);
                gate.readingThreads.insert (std::this_thread::get_id());
            }

            if (onTestAudioThread)
                gate.readOnAudioThread = true;

            gate.readsBegun.fetch_add (1);
            gate.open.wait (gate.stallMs.load());

            for (int ch = 0; ch < numDestChannels; ++ch)
                if (destChannels[ch] != nullptr)
                    juce::FloatVectorOperations::fill (reinterpret_cast<float*> (destChannels[ch]) + startOffsetInDestBuffer, 0.5f, numSamples);

            return true;
        }

    private:
        StallGate& gate;
    };

    class StallingFormat  : public juce::AudioFormat
    {
    public:
        explicit StallingFormat (StallGate& g)  : AudioFormat ("Stalling", ".stall"), gate (g) {}

        juce::Array<int> getPossibleSampleRates() override  { return { 48000 }; }
        juce::Array<int> getPossibleBitDepths() override    { return { 32 }; }
        bool canDoStereo() override                         { return false; }
        bool canDoMono() override                           { return true; }

        juce::AudioFormatReader* createReaderFor (juce::InputStream* in, bool) override
        {
            return new StallingReader (in, gate);
        }

        juce::AudioFormatWriter* createWriterFor (juce::OutputStream*, double, unsigned int, int,
                                                  const juce::StringPairArray&, int) override
        {
            return nullptr;
        }

    private:
        StallGate& gate;
    };

    class AudioCueEngineTest  : public processortest::ProcessorFixture
    {
    protected:
        void SetUp() override
        {
            engine = std::make_unique<AudioCueEngine> (getDataModule());
            engine->prepareToPlay (sampleRate, blockSize);
        }

        void TearDown() override
        {
            // Halting a playing player waits for the audio thread to confirm the transport's stop.
            if (engine != nullptr)
            {
                AudioThread audio (*engine);
                cues.clear();
            }
        }

        AudioCue& makeCue (const juce::File& file)
        {
            auto* cue = cues.add (new AudioCue());
            cue->setAudioFileName (file.getFullPathName());
            return *cue;
        }

        AudioCuePlayer& fire (AudioCue& cue)
        {
            auto* player = cue.getPlayer();

            if (player == nullptr)
            {
                player = engine->getFreePlayer();
                EXPECT_NE (player, nullptr);
                cue.setPlayer (player);
            }

            player->start();
            return *player;
        }

        /** Waits, with no block pulled meanwhile, until the streaming thread has read the player's
            next numSamples ahead; false after 20 s. */
        static bool waitUntilBuffered (const AudioCuePlayer& player, int numSamples)
        {
            for (int waited = 0; ! player.isBuffered (numSamples) && waited < 20000; ++waited)
                std::this_thread::sleep_for (std::chrono::milliseconds (1));

            return player.isBuffered (numSamples);
        }

        /** Pulls one block at once, whatever the streaming thread has read. */
        juce::AudioBuffer<float> takeBlock()
        {
            juce::AudioBuffer<float> block (numOutputs, blockSize);
            block.clear();
            juce::MidiBuffer midi;
            engine->processBlock (block, midi);
            return block;
        }

        /** Waits, as a device's block period would, until the streaming thread has read ahead far
            enough for every playing player, then pulls one block. Messages stay undelivered, so the
            engine's tick does not run meanwhile. */
        juce::AudioBuffer<float> pullBlock()
        {
            for (int i = 0; i < engine->getNumPlayers(); ++i)
            {
                const auto* player = engine->getPlayer (i);
                EXPECT_TRUE (! player->isPlaying() || waitUntilBuffered (*player, blockSize));
            }

            return takeBlock();
        }

        /** A mono file of constant level 0.5, one second long. */
        juce::File writeConstantFile()
        {
            return files.write ("constant.wav", 1, (int) sampleRate, [] (int, int) { return 0.5f; });
        }

        /** A cue on a file that the gate stalls, with a player that reads such files. */
        AudioCuePlayer& bindToStallingFile (AudioCue& cue, StallGate& gate)
        {
            auto* player = engine->getFreePlayer();
            EXPECT_NE (player, nullptr);
            player->getFormatManager().registerFormat (new StallingFormat (gate), false);
            cue.setPlayer (player);
            return *player;
        }

        /** A looping cue of 0.25 on the first output only. */
        AudioCuePlayer& fireLoopOnFirstOutput()
        {
            auto& cue = makeCue (files.write ("quarter.wav", 1, (int) sampleRate, [] (int, int) { return 0.25f; }));
            cue.setLooping (true);
            playOnlyOn (cue, 0);
            return fire (cue);
        }

        /** Follows the looping cue of fireLoopOnFirstOutput block by block: 0.25 throughout, but for the
            block that reaches the end of its one-second file, which is silent, and the first few samples
            of the block after it (the transport's resampler had read them ahead, as silence, at that end). */
        struct LoopWatch
        {
            explicit LoopWatch (const AudioCuePlayer& p) : loop (p) {}

            /** Before the block is taken: whether it starts the file again or reaches its end. */
            void next()
            {
                const auto position = std::llround (loop.getPositionSeconds() * sampleRate);
                restarts = position == 0;
                reachesEnd = position + blockSize >= (juce::int64) sampleRate;
            }

            testing::AssertionResult holds (const juce::AudioBuffer<float>& block) const
            {
                for (int i = 0; i < block.getNumSamples(); ++i)
                {
                    const auto sample = block.getSample (0, i);
                    const auto silent = reachesEnd || (restarts && i < resamplerLookAhead);

                    if (! (std::abs (sample - 0.25f) <= 1.0e-6f && ! reachesEnd) && ! (silent && sample == 0.0f))
                        return testing::AssertionFailure() << "the looping cue gave " << sample << " at sample " << i
                                                           << (reachesEnd ? " of the block that reaches its end" : "");
                }

                return testing::AssertionSuccess();
            }

            static constexpr int resamplerLookAhead = 8;
            const AudioCuePlayer& loop;
            bool reachesEnd = false, restarts = false;
        };

        static void playOnlyOn (AudioCue& cue, int output)
        {
            for (int i = 0; i < numOutputs; ++i)
                cue.getLevels()->setChannelLevel (i, i == output ? 1.0f : 0.0f);
        }

        /** Every sample of the output is the level. */
        static bool isSteadyAt (const juce::AudioBuffer<float>& block, int output, float level)
        {
            for (int i = 0; i < block.getNumSamples(); ++i)
                if (std::abs (block.getSample (output, i) - level) > 1.0e-6f)
                    return false;

            return true;
        }

        /** Every sample of the output is a number within +-4.0. */
        static bool isHeld (const juce::AudioBuffer<float>& block, int output)
        {
            for (int i = 0; i < block.getNumSamples(); ++i)
                if (const auto s = block.getSample (output, i); ! std::isfinite (s) || std::abs (s) > 4.0f)
                    return false;

            return true;
        }

        velmora::test::TestAudioFiles files { sampleRate };
        std::unique_ptr<AudioCueEngine> engine;
        juce::OwnedArray<AudioCue> cues;
    };

    //==============================================================================
    TEST_F (AudioCueEngineTest, EngineIdentity)
    {
        EXPECT_EQ (engine->getNumPlayers(), AudioCueEngine::initialNumPlayers);
        EXPECT_EQ (engine->getTotalNumInputChannels(), 0);
        EXPECT_EQ (engine->getTotalNumOutputChannels(), numOutputs);
        EXPECT_EQ (engine->getControllableType(), "AudioCueEngine");
        EXPECT_EQ (engine->getProcessorType(), VmProcessorBase::engineProcessor);
        EXPECT_TRUE (engine->hasRoutableAudioOutput());
        EXPECT_FALSE (engine->hasRoutableAudioInput());
    }

    // The engine's message-thread tick runs only while a player is active: it starts with a cue and
    // stops once the end of its section has been acted on.
    TEST_F (AudioCueEngineTest, TheTickRunsOnlyWhileAPlayerIsActive)
    {
        auto& cue = makeCue (files.write ("short.wav", 1, (int) sampleRate / 10, [] (int, int) { return 0.5f; }));
        ASSERT_TRUE (velmora::test::deliverPendingMessages());
        EXPECT_FALSE (engine->isTicking());

        auto& player = fire (cue);
        ASSERT_TRUE (velmora::test::dispatchMessagesUntil ([&] { return engine->isTicking(); }, 20000));

        {
            AudioThread audio (*engine);
            EXPECT_TRUE (velmora::test::dispatchMessagesUntil ([&] { return ! engine->isTicking(); }, 20000));
        }

        EXPECT_FALSE (player.isActive());
        EXPECT_TRUE (cue.isPlaybackDone());

        // A second start brings the tick back.
        fire (cue);
        EXPECT_TRUE (velmora::test::dispatchMessagesUntil ([&] { return engine->isTicking(); }, 20000));
    }

    // Every format plays through the engine: a mono file on all 16 outputs, a stereo one left on the even
    // outputs and right on the odd ones.
    TEST_F (AudioCueEngineTest, EachFormatPlaysWithTheChannelMapping)
    {
        for (const auto* extension : { "wav", "aiff", "flac", "ogg" })
        {
            for (const int numChannels : { 1, 2 })
            {
                SCOPED_TRACE (juce::String (extension) + " " + juce::String (numChannels));
                const auto file = files.write (juce::String (numChannels) + "ch." + extension, numChannels, (int) sampleRate,
                                               [] (int channel, int s) { return sine (channel == 0 ? 0.5f : 0.125f, s); });
                auto& cue = makeCue (file);
                auto& player = fire (cue);
                ASSERT_TRUE (player.isLoaded());
                EXPECT_EQ (player.getFileChannels(), numChannels);

                for (int i = 0; i < 10; ++i)
                    pullBlock();

                const auto block = pullBlock();
                const auto leftRms = 0.5f / std::sqrt (2.0f);
                const auto rightRms = numChannels == 1 ? leftRms : 0.125f / std::sqrt (2.0f);

                for (int out = 0; out < numOutputs; ++out)
                    EXPECT_NEAR (block.getRMSLevel (out, 0, blockSize), out % 2 == 0 ? leftRms : rightRms, 0.1f * leftRms) << out;

                AudioThread audio (*engine);
                player.stop (true);
            }
        }
    }

    // A file of more channels than the engine has outputs plays its first 16, each on its own output;
    // the rest are not heard.
    TEST_F (AudioCueEngineTest, AFileOfMoreChannelsThanOutputsPlaysItsFirstSixteen)
    {
        constexpr int numFileChannels = 24;
        const auto levelOf = [] (int channel) { return (float) (channel + 1) / 32.0f; };

        for (const auto* extension : { "wav", "aiff" })
        {
            SCOPED_TRACE (extension);
            const auto file = files.write (juce::String ("wide.") + extension, numFileChannels, (int) sampleRate,
                                           [&] (int channel, int) { return levelOf (channel); });
            auto& player = fire (makeCue (file));
            ASSERT_TRUE (player.isLoaded());
            EXPECT_EQ (player.getFileChannels(), numFileChannels);

            const auto block = pullBlock();

            for (int out = 0; out < numOutputs; ++out)
            {
                EXPECT_NEAR (block.getSample (out, 0), levelOf (out), 1.0e-5f) << out;
                EXPECT_NEAR (block.getSample (out, blockSize - 1), levelOf (out), 1.0e-5f) << out;
            }

            AudioThread audio (*engine);
            player.stop (true);
        }
    }

    // The file is read and decoded on the streaming thread, ahead of playback: a file that stalls its
    // reads never holds up a block, and the audio plays once the reads come through.
    TEST_F (AudioCueEngineTest, BlocksNeverWaitOnASlowFile)
    {
        // The player keeps its reader after the test's end, until the engine goes: so does the gate.
        static StallGate gate;
        const auto file = files.folder.getChildFile ("slow.stall");
        ASSERT_TRUE (file.replaceWithText ("stand-in"));

        auto& cue = makeCue (file);
        auto* player = engine->getFreePlayer();
        ASSERT_NE (player, nullptr);
        player->getFormatManager().registerFormat (new StallingFormat (gate), false);
        cue.setPlayer (player);
        ASSERT_TRUE (player->isLoaded());
        player->start();

        double slowestMs = 0.0;
        std::thread audio ([&]
        {
            onTestAudioThread = true;
            juce::AudioBuffer<float> block (numOutputs, blockSize);
            juce::MidiBuffer midi;

            for (int i = 0; i < 5; ++i)
            {
                block.clear();
                const auto started = juce::Time::getMillisecondCounterHiRes();
                engine->processBlock (block, midi);
                slowestMs = juce::jmax (slowestMs, juce::Time::getMillisecondCounterHiRes() - started);
            }
        });

        audio.join();

        // A read stalls for seconds; a block that waited on one would take that long.
        EXPECT_LT (slowestMs, 100.0);

        // The transport's resampler may still hold a few samples of the silence before.
        gate.open.signal();
        const auto block = pullBlock();
        EXPECT_FLOAT_EQ (block.getSample (0, blockSize - 1), 0.5f);
        EXPECT_FLOAT_EQ (block.getSample (numOutputs - 1, blockSize - 1), 0.5f);

        EXPECT_GT (gate.readsBegun.load(), 0);
        const std::lock_guard<std::mutex> lock (gate.mutex);
        EXPECT_FALSE (gate.readOnAudioThread.load());
        EXPECT_EQ (gate.readingThreads.count (std::this_thread::get_id()), 0u);
    }

    TEST_F (AudioCueEngineTest, ChannelGainsAndLiveEdits)
    {
        auto& cue = makeCue (writeConstantFile());
        cue.getLevels()->setMasterLevel (0.5);
        cue.getLevels()->setChannelLevel (1, 0.5f);
        cue.getLevels()->setChannelLevel (3, 0.0f);
        fire (cue);

        auto block = pullBlock();
        EXPECT_FLOAT_EQ (block.getSample (0, 100), 0.25f);
        EXPECT_FLOAT_EQ (block.getSample (1, 100), 0.125f);
        EXPECT_EQ (block.getMagnitude (3, 0, blockSize), 0.0f);

        // An edit of the cue's matrix reaches the playing player through its change message.
        cue.getLevels()->setChannelLevel (3, 2.0f);
        ASSERT_TRUE (velmora::test::deliverPendingMessages());
        block = pullBlock();
        EXPECT_FLOAT_EQ (block.getSample (3, 100), 0.5f);
    }

    TEST_F (AudioCueEngineTest, FadeMovesTowardsTheTargetWhichThenStays)
    {
        auto& cue = makeCue (writeConstantFile());
        auto& player = fire (cue);
        pullBlock();

        auto target = std::make_shared<AudioCueLevelMatrix>();
        target->setMasterLevel (0.0);
        player.beginFade (target);
        EXPECT_FLOAT_EQ (pullBlock().getSample (0, 10), 0.5f);

        player.setFadeProgress (0.5f);
        EXPECT_FLOAT_EQ (pullBlock().getSample (5, 10), 0.25f);

        player.setFadeProgress (1.0f);
        EXPECT_EQ (pullBlock().getMagnitude (0, blockSize), 0.0f);
        EXPECT_EQ (player.getLevels(), target);
        EXPECT_EQ (player.getFadeTarget(), nullptr);

        // The completed fade's matrix is now the player's levels: its edits act directly.
        target->setMasterLevel (2.0);
        ASSERT_TRUE (velmora::test::deliverPendingMessages());
        EXPECT_FLOAT_EQ (pullBlock().getSample (7, 10), 1.0f);
    }

    TEST_F (AudioCueEngineTest, FadeBegunDuringAFadeStartsFromWhatSounds)
    {
        auto& cue = makeCue (writeConstantFile());
        auto& player = fire (cue);

        auto silent = std::make_shared<AudioCueLevelMatrix>();
        silent->setMasterLevel (0.0);
        player.beginFade (silent);
        player.setFadeProgress (0.5f);

        auto loud = std::make_shared<AudioCueLevelMatrix>();
        loud->setMasterLevel (2.0);
        player.beginFade (loud);
        EXPECT_FLOAT_EQ (pullBlock().getSample (0, 0), 0.25f);

        player.setFadeProgress (0.5f);
        EXPECT_FLOAT_EQ (pullBlock().getSample (0, 0), 0.5f * (0.5f * 2.0f + 0.5f * 0.5f));
    }

    TEST_F (AudioCueEngineTest, OutPointZeroOrBeyondTheFileMeansItsEnd)
    {
        const auto file = writeConstantFile();

        auto& toEnd = makeCue (file);
        auto& player = fire (toEnd);
        EXPECT_DOUBLE_EQ (toEnd.getOutPoint(), 1.0);
        EXPECT_DOUBLE_EQ (player.getOutPoint(), 1.0);

        auto& beyond = makeCue (file);
        beyond.setOutPoint (5.0);
        auto& secondPlayer = fire (beyond);
        EXPECT_DOUBLE_EQ (secondPlayer.getOutPoint(), 1.0);
        EXPECT_DOUBLE_EQ (beyond.getOutPoint(), 5.0);
    }

    // A ramp file tells from each sample where in the file the player is.
    TEST_F (AudioCueEngineTest, InPointStartsThereAndOutPointEndsTheSection)
    {
        const auto file = files.write ("ramp.wav", 1, (int) sampleRate, [] (int, int s) { return (float) s / (float) sampleRate; });
        auto& cue = makeCue (file);
        cue.setInPoint (0.5);
        cue.setOutPoint (0.6);
        auto& player = fire (cue);

        EXPECT_NEAR (pullBlock().getSample (0, 0), 0.5f, 0.001f);

        // 0.1 s is 4800 samples: nine whole blocks sound, the tenth passes the out point and is silent.
        int audibleBlocks = 1;

        while (pullBlock().getMagnitude (0, blockSize) > 0.0f && audibleBlocks < 100)
            ++audibleBlocks;

        EXPECT_EQ (audibleBlocks, 9);
        EXPECT_TRUE (player.isFinished());
        EXPECT_EQ (pullBlock().getMagnitude (0, blockSize), 0.0f);

        // The message thread's tick then stops the transport, marks the cue done and keeps the file.
        {
            AudioThread audio (*engine, std::chrono::microseconds ((int) (1.0e6 * blockSize / sampleRate)));
            EXPECT_TRUE (velmora::test::dispatchMessagesUntil ([&cue] { return cue.isPlaybackDone(); }, 20000));
        }

        EXPECT_FALSE (player.isActive());
        EXPECT_TRUE (player.isLoaded());
        EXPECT_TRUE (cue.isPlaybackDone());
        EXPECT_EQ (player.getCue(), &cue);
    }

    // A cue fired again after its section ended plays again, once or looping, even when the streaming
    // thread is too busy to take up the new position before the next blocks: those blocks are silence
    // while the file is read, not the end of the new run.
    // GO for a cue whose run has ended, before its stream has read the new run's start: the old run's end
    // does not end the new one, which plays once the read comes.
    TEST_F (AudioCueEngineTest, FiredAgainBeforeItsFileIsReadItPlaysAgain)
    {
        // The players keep their readers after the test's end, until the engine goes: so do the gates.
        // Each case has its own, so the first case's stalled file, once let through, stays so.
        static std::array<StallGate, 2> gates;
        const auto slowFile = files.folder.getChildFile ("slow.stall");
        ASSERT_TRUE (slowFile.replaceWithText ("stand-in"));

        for (const bool loopSecondTime : { false, true })
        {
            SCOPED_TRACE (loopSecondTime ? "looping the second time" : "once again");
            auto& gate = gates[loopSecondTime ? 1 : 0];
            gate.open.signal();

            auto& cue = makeCue (slowFile);
            cue.setOutPoint (0.05);
            auto& player = bindToStallingFile (cue, gate);
            player.start();

            for (int i = 0; i < 100 && ! player.isFinished(); ++i)
                pullBlock();

            ASSERT_TRUE (player.isFinished());

            {
                AudioThread audio (*engine);
                ASSERT_TRUE (velmora::test::dispatchMessagesUntil ([&] { return cue.isPlaybackDone() && ! player.isActive(); }, 20000));
            }

            // The new run's start is read anew, and that read stalls.
            gate.open.reset();
            cue.setLooping (loopSecondTime);
            fire (cue);

            for (int i = 0; i < 4; ++i)
                EXPECT_EQ (takeBlock().getMagnitude (0, blockSize), 0.0f) << "nothing is read yet";

            EXPECT_FALSE (player.isFinished()) << "the last run's end ended the new one";
            EXPECT_TRUE (player.isPlaying());

            gate.open.signal();
            EXPECT_FLOAT_EQ (pullBlock().getSample (0, blockSize - 1), 0.5f);
            EXPECT_FALSE (cue.isPlaybackDone());
        }
    }

    // A cue's file is read from its in point as it is attached, so a start right after (a cue's first GO)
    // plays from the first block. A decoder that stalls holds the attaching for a moment only: its read
    // is left to the streaming thread, which takes the samples when they come.
    TEST_F (AudioCueEngineTest, AttachingAFileReadsItsOpeningFramesAtOnce)
    {
        auto& cue = makeCue (files.write ("opening.wav", 1, (int) sampleRate, [] (int, int s) { return s < 12000 ? 0.25f : 0.5f; }));
        cue.setInPoint (0.25);
        auto* player = engine->getFreePlayer();
        ASSERT_NE (player, nullptr);
        cue.setPlayer (player);
        EXPECT_TRUE (player->isBuffered (blockSize)) << "nothing read as the file was attached";
        player->start();
        EXPECT_FLOAT_EQ (takeBlock().getSample (0, blockSize - 1), 0.5f) << "the first block missed the in point's audio";

        static StallGate gate;
        gate.open.reset();
        const auto slowFile = files.folder.getChildFile ("opening.stall");
        ASSERT_TRUE (slowFile.replaceWithText ("stand-in"));
        auto& stalled = makeCue (slowFile);

        const auto bindingAt = juce::Time::getMillisecondCounterHiRes();
        auto& slowPlayer = bindToStallingFile (stalled, gate);
        const auto bindingMs = juce::Time::getMillisecondCounterHiRes() - bindingAt;
        EXPECT_GE (bindingMs, 15.0) << "the attaching did not wait for the opening frames";
        EXPECT_LT (bindingMs, 1000.0) << "the attaching waited on the stalled decoder";
        EXPECT_FALSE (slowPlayer.isBuffered (blockSize));

        // One read waits on the stalled decoder, however long: it is not begun again beside it. Once the
        // decoder answers, the streaming thread may read further ahead.
        for (int waited = 0; gate.readsBegun.load() == 0 && waited < 20000; ++waited)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));

        EXPECT_EQ (gate.readsBegun.load(), 1);
        gate.open.signal();
        EXPECT_TRUE (waitUntilBuffered (slowPlayer, blockSize)) << "the streaming thread did not take the read up";
    }

    // One damaged file costs only its own cue: beside a looping cue on the first output, each file of the
    // damaged set is fired onto the second, from its start and from 0.1 s (a seek). The looping cue sounds
    // on unchanged, only numbers within +-4.0 leave the engine, and the cue is told why its file does
    // not play as it should.
    TEST_F (AudioCueEngineTest, EachDamagedFileCostsOnlyItsCue)
    {
        velmora::test::DamagedAudioFiles damaged (juce::File (juce::SystemStats::getEnvironmentVariable ("VELMORA_TEST_DATA", {})));
        const auto held = "the file holds samples beyond +12 dBFS or not numbers; they are held";
        const auto frameTooLarge = "the file's frames of 3000 channels of 16 bits are 6000 bytes, more than the 5760 bytes an audio cue reads at once";
        const auto sevenOverTwo = "the file's header says 7 channels, but its audio holds 2";

        const std::pair<const char*, const char*> cases[] =
        {
            { "seven-channels.flac", sevenOverTwo },
            { "header-seven-channels-fuzzed.flac", sevenOverTwo },
            { "decoder-never-ends.flac", "the file's FLAC header is damaged" },
            { "spin.wav", frameTooLarge },
            { "spin.aiff", frameTooLarge },
            { "rate-2g-stereo.wav", "the file's sample rate of 2147483647 Hz is above the 768000 Hz an audio cue plays at most" },
            { "rate-2g-mono.wav", "the file's sample rate of 2147483647 Hz is above the 768000 Hz an audio cue plays at most" },
            { "ogg-rate-2g.ogg", "the file's sample rate of 2147483647 Hz is above the 768000 Hz an audio cue plays at most" },
            { "ogg-rate-4g.ogg", "the file's sample rate of 4294967295 Hz is above the 768000 Hz an audio cue plays at most" },
            { "rate-100m.wav", "the file's sample rate of 100000000 Hz is above the 768000 Hz an audio cue plays at most" },
            { "nan.wav", held },
            { "inf.wav", held },
            { "huge.wav", held },
            { "noise-float.wav", held },
        };

        auto& loop = fireLoopOnFirstOutput();
        LoopWatch watch (loop);

        for (const auto inPoint : { 0.0, 0.1 })
        {
            for (auto [name, problem] : cases)
            {
                SCOPED_TRACE (juce::String (name) + " from " + juce::String (inPoint));
                auto& cue = makeCue (damaged.get (name));
                cue.setInPoint (inPoint);
                playOnlyOn (cue, 1);
                fire (cue);

                for (int i = 0; i < 20; ++i)
                {
                    watch.next();
                    const auto block = pullBlock();
                    ASSERT_TRUE (watch.holds (block));
                    ASSERT_TRUE (isHeld (block, 1));
                }

                EXPECT_TRUE (velmora::test::dispatchMessagesUntil ([&] { return cue.getFileProblem() == problem; }, 20000)) << cue.getFileProblem();

                {
                    AudioThread audio (*engine);
                    cue.stop();
                }

                EXPECT_TRUE (loop.isPlaying());
            }
        }

        // A sound file beyond full scale at a gain above 1: what the cue adds is held at 4.0, and the file
        // is no damage to tell of.
        const auto loud = damaged.folder.getChildFile ("loud.wav");
        juce::MemoryOutputStream threes;

        for (int i = 0; i < 2 * (int) sampleRate; ++i)
            threes.writeFloat (3.0f);

        velmora::test::DamagedAudioFiles::writeFloatWav (loud, threes.getMemoryBlock());
        auto& cue = makeCue (loud);
        playOnlyOn (cue, 1);
        cue.getLevels()->setMasterLevel (2.0);
        fire (cue);

        for (int i = 0; i < 5; ++i)
        {
            watch.next();
            pullBlock();
        }

        watch.next();
        const auto block = pullBlock();
        EXPECT_TRUE (isSteadyAt (block, 1, 4.0f));
        EXPECT_TRUE (watch.holds (block));
        velmora::test::dispatchMessages();
        EXPECT_EQ (cue.getFileProblem(), juce::String());
    }

    // A decoder that never comes back costs only its cue: the other cue's reads go on meanwhile, the cue
    // ends, silent, at the reads' deadline and says why, fired again it stays silent, and the engine
    // goes at once while the read is still stuck.
    TEST_F (AudioCueEngineTest, AStuckDecoderCostsOnlyItsCueAndTheEngineGoesAtOnce)
    {
        // The stuck read holds its reader beyond the test, until the gate opens: so does the gate.
        static StallGate gate;
        gate.stallMs = 60000;
        gate.open.reset();
        const auto slowFile = files.folder.getChildFile ("stuck.stall");
        ASSERT_TRUE (slowFile.replaceWithText ("stand-in"));

        auto& loop = fireLoopOnFirstOutput();
        LoopWatch watch (loop);
        auto& cue = makeCue (slowFile);
        playOnlyOn (cue, 1);
        auto& player = bindToStallingFile (cue, gate);
        player.start();

        const auto started = juce::Time::getMillisecondCounterHiRes();
        int blocks = 0;

        while (cue.getFileProblem().isEmpty() && juce::Time::getMillisecondCounterHiRes() - started < 30000.0)
        {
            ASSERT_TRUE (waitUntilBuffered (loop, blockSize));
            watch.next();
            ASSERT_TRUE (watch.holds (takeBlock())) << "after " << blocks << " blocks";
            ++blocks;
            velmora::test::dispatchMessages();
        }

        EXPECT_EQ (cue.getFileProblem(), "reading the file took longer than 3.0 s");
        EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - started, 3000.0);
        EXPECT_FALSE (player.isActive());
        EXPECT_TRUE (cue.isPlaybackDone());
        EXPECT_EQ (gate.readsBegun.load(), 1);

        fire (cue);
        EXPECT_FALSE (player.isActive()) << "fired again, it plays nothing";
        EXPECT_TRUE (loop.isPlaying());

        const auto ending = juce::Time::getMillisecondCounterHiRes();
        {
            AudioThread audio (*engine);
            cues.clear();
        }
        engine.reset();
        EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - ending, 2000.0) << "the engine waited on the stuck read";

        gate.open.signal();
    }

    // GO comes after the section's end and before the engine's tick has handled it: the cue plays again.
    TEST_F (AudioCueEngineTest, AGoBetweenTheEndAndTheTickPlaysAgain)
    {
        auto& cue = makeCue (writeConstantFile());
        cue.setOutPoint (0.5);
        auto& player = fire (cue);

        for (int i = 0; i < 400 && ! player.isFinished(); ++i)
            pullBlock();

        ASSERT_TRUE (player.isFinished());

        {
            AudioThread audio (*engine);
            fire (cue);
        }

        player.handlePendingAudioEvents();  // the engine's next tick
        EXPECT_TRUE (player.isPlaying()) << "the last run's end stopped the new one";
        EXPECT_FALSE (cue.isPlaybackDone());
        EXPECT_FLOAT_EQ (pullBlock().getSample (0, blockSize - 1), 0.5f);
    }

    // The block of a looping cue that reaches the out point is silent; the next block starts again at
    // the in point (after the few samples that the transport's resampler read ahead, as silence, at the
    // end).
    TEST_F (AudioCueEngineTest, LoopIsSilentInTheBlockThatReachesTheOutPointThenStartsAtTheInPoint)
    {
        const auto file = files.write ("ramp.wav", 1, (int) sampleRate, [] (int, int s) { return (float) s / (float) sampleRate; });
        auto& cue = makeCue (file);
        cue.setInPoint (0.2);
        cue.setOutPoint (0.3);
        cue.setLooping (true);
        auto& player = fire (cue);

        // The section's 4800 samples fill nine whole blocks of 512; the tenth reaches the out point.
        constexpr int blocksPerRun = 10;
        auto expected = 0.2f;
        bool restarts = false;

        for (int i = 0; i < 4 * blocksPerRun; ++i)
        {
            const auto block = pullBlock();

            if (i % blocksPerRun == blocksPerRun - 1)
            {
                EXPECT_EQ (block.getMagnitude (0, 0, blockSize), 0.0f) << "block " << i;
                expected = 0.2f;
                restarts = true;
                continue;
            }

            for (int s = 0; s < blockSize; ++s)
            {
                const auto value = block.getSample (0, s);

                if (restarts && value == 0.0f && s < LoopWatch::resamplerLookAhead)
                    continue;

                restarts = false;
                ASSERT_NEAR (value, expected, 1.0e-5f) << "block " << i << " sample " << s;
                expected += 1.0f / (float) sampleRate;
            }
        }

        EXPECT_FALSE (player.isFinished());
        EXPECT_TRUE (player.isPlaying());
    }

    TEST_F (AudioCueEngineTest, PauseKeepsThePositionAndStartResumes)
    {
        const auto file = files.write ("ramp.wav", 1, (int) sampleRate, [] (int, int s) { return (float) s / (float) sampleRate; });
        auto& cue = makeCue (file);
        auto& player = fire (cue);

        for (int i = 0; i < 20; ++i)
            pullBlock();

        {
            AudioThread audio (*engine);
            player.pause();
        }

        EXPECT_TRUE (player.isActive());
        const auto position = player.getPositionSeconds();
        EXPECT_GT (position, 0.2);

        player.start();
        EXPECT_NEAR (pullBlock().getSample (0, 0), (float) position, 0.001f);
    }

    // Stopping an audio cue halts its player and rewinds it to the in point: its progress reads 0 again,
    // the cue keeps the player for its next GO, and the stopped player reads the in point ahead, so that
    // GO sounds from its first block. A file of three seconds stops with its read-ahead (about a second)
    // full: the rewind must make room for the in point while no block is played.
    TEST_F (AudioCueEngineTest, StoppingTheCueRewindsItsPlayer)
    {
        for (const int seconds : { 1, 3 })
        {
            SCOPED_TRACE (juce::String (seconds) + " s");
            const auto file = files.write ("ramp" + juce::String (seconds) + ".wav", 1, seconds * (int) sampleRate,
                                           [] (int, int s) { return (float) s / (float) sampleRate / 4.0f; });
            auto& cue = makeCue (file);
            cue.setInPoint (0.25);
            auto& player = fire (cue);

            for (int i = 0; i < 20; ++i)
                pullBlock();

            EXPECT_GT (cue.getProgress(), 0.2f / (float) seconds);
            ASSERT_TRUE (waitUntilBuffered (player, (int) sampleRate * 99 / 100));

            {
                AudioThread audio (*engine);
                cue.stop();
            }

            EXPECT_FALSE (player.isActive());
            EXPECT_EQ (cue.getPlayer(), &player);
            EXPECT_NEAR (player.getPositionSeconds(), 0.25, 0.001);
            EXPECT_NEAR (cue.getProgress(), 0.0f, 0.001f);

            EXPECT_TRUE (waitUntilBuffered (player, blockSize)) << "the stopped player did not read its in point ahead";
            fire (cue);
            const auto block = takeBlock();
            EXPECT_NEAR (block.getSample (0, 0), 0.25f / 4.0f, 0.0001f);
            EXPECT_NEAR (block.getSample (0, blockSize - 1), (0.25f + (float) (blockSize - 1) / (float) sampleRate) / 4.0f, 0.0001f);

            AudioThread audio (*engine);
            cue.stop();
        }
    }

    // A cue loaded ahead of its GO sounds from its first block, whatever its section: the streaming
    // thread read ahead the very section the start plays, so the start asks for nothing new.
    TEST_F (AudioCueEngineTest, ALoadedCueSoundsFromItsFirstBlock)
    {
        const auto file = files.write ("ramp.wav", 1, 3 * (int) sampleRate, [] (int, int s) { return (float) s / (float) sampleRate / 4.0f; });

        struct Section { double in, out; bool loop; };

        for (const auto section : { Section { 0.0, 0.0, false }, Section { 0.0, 2.0, false }, Section { 0.5, 0.75, false },
                                    Section { 0.5, 0.75, true } })
        {
            SCOPED_TRACE (juce::String (section.in) + " to " + juce::String (section.out) + (section.loop ? ", looping" : ""));
            auto& cue = makeCue (file);
            cue.setInPoint (section.in);
            cue.setOutPoint (section.out);
            cue.setLooping (section.loop);

            auto* player = engine->getFreePlayer();
            ASSERT_NE (player, nullptr);
            cue.setPlayer (player);
            ASSERT_TRUE (player->isLoaded());
            ASSERT_TRUE (waitUntilBuffered (*player, blockSize));

            player->start();
            EXPECT_TRUE (player->isBuffered (blockSize)) << "the start moved the stream away from what it read";
            EXPECT_NEAR (takeBlock().getSample (0, blockSize - 1), ((float) section.in + (float) (blockSize - 1) / (float) sampleRate) / 4.0f, 0.0001f);

            AudioThread audio (*engine);
            cue.stop();
        }
    }

    TEST_F (AudioCueEngineTest, UnplayableFilesLeaveThePlayerUnloaded)
    {
        files.write ("text.txt", 1, 10, [] (int, int) { return 0.0f; });
        juce::File ("/nonexistent/file.wav").deleteFile();
        const auto notAudio = files.folder.getChildFile ("notaudio.wav");
        notAudio.replaceWithText ("this is no audio file");

        for (const auto& path : { juce::String(), juce::String ("/nonexistent/file.wav"), files.folder.getFullPathName(),
                                  files.folder.getChildFile ("text.txt").getFullPathName(), notAudio.getFullPathName() })
        {
            SCOPED_TRACE (path);
            auto& cue = makeCue (juce::File());
            cue.setAudioFileName (path);
            auto& player = fire (cue);

            EXPECT_FALSE (player.isLoaded());
            EXPECT_FALSE (player.isActive());
            EXPECT_EQ (pullBlock().getMagnitude (0, blockSize), 0.0f);
        }
    }

    //==============================================================================
    TEST_F (AudioCueEngineTest, PoolGrowsPastSixteenAndStopsAtSixtyFour)
    {
        const auto file = writeConstantFile();

        for (int i = 0; i < AudioCueEngine::initialNumPlayers; ++i)
            fire (makeCue (file));

        EXPECT_EQ (engine->getNumPlayers(), 16);

        auto& seventeenth = fire (makeCue (file));
        EXPECT_EQ (engine->getNumPlayers(), 17);
        EXPECT_EQ (&seventeenth, engine->getPlayer (16));

        // The new player was prepared at the engine's rate: it sounds in the next block.
        EXPECT_FLOAT_EQ (pullBlock().getSample (0, 0), 17 * 0.5f);

        for (int i = 17; i < AudioCueEngine::maxNumPlayers; ++i)
            fire (makeCue (file));

        EXPECT_EQ (engine->getNumPlayers(), 64);
        EXPECT_EQ (engine->getFreePlayer(), nullptr);
        EXPECT_EQ (engine->getNumPlayers(), 64);
    }

    TEST_F (AudioCueEngineTest, IdlePlayerIsTakenFromItsPreviousCue)
    {
        const auto file = writeConstantFile();

        for (int i = 0; i < AudioCueEngine::initialNumPlayers; ++i)
            makeCue (file).setPlayer (engine->getFreePlayer());

        // Every player is loaded but none plays: the first is released and reused.
        auto* player = engine->getFreePlayer();
        EXPECT_EQ (player, engine->getPlayer (0));
        EXPECT_EQ (cues[0]->getPlayer(), nullptr);
        EXPECT_EQ (player->getCue(), nullptr);
        EXPECT_EQ (engine->getNumPlayers(), 16);
    }

    // Each cue whose file could not be opened keeps a player of its own, unloaded; when the pool has no
    // other, such a player is handed on released from its cue, which takes another at its next GO: no
    // two cues ever hold one player.
    TEST_F (AudioCueEngineTest, AnUnloadedPlayerIsHandedOnReleasedFromItsCue)
    {
        for (int i = 0; i < AudioCueEngine::initialNumPlayers; ++i)
            makeCue (files.folder.getChildFile ("missing" + juce::String (i) + ".wav")).setPlayer (engine->getFreePlayer());

        std::set<AudioCuePlayer*> held;

        for (int i = 0; i < AudioCueEngine::initialNumPlayers; ++i)
        {
            auto* player = cues[i]->getPlayer();
            ASSERT_NE (player, nullptr);
            EXPECT_FALSE (player->isLoaded());
            EXPECT_EQ (player->getCue(), cues[i]);
            held.insert (player);
        }

        EXPECT_EQ (held.size(), (size_t) AudioCueEngine::initialNumPlayers) << "cues share players";

        auto& next = makeCue (writeConstantFile());
        auto& player = fire (next);
        EXPECT_EQ (&player, engine->getPlayer (0));
        EXPECT_EQ (cues[0]->getPlayer(), nullptr) << "still bound to the player another cue plays on";
        EXPECT_EQ (player.getCue(), &next);
        EXPECT_EQ (engine->getNumPlayers(), AudioCueEngine::initialNumPlayers);

        AudioThread audio (*engine);
        player.stop (true);
    }

    // Stopping a playing player must not hold the message thread until the transport gives up (about a
    // second): the engine keeps processing the player until the stop is confirmed.
    TEST_F (AudioCueEngineTest, StoppingAPlayingPlayerReturnsPromptly)
    {
        const auto file = writeConstantFile();
        AudioThread audio (*engine);

        for (const bool releaseCue : { false, true })
        {
            auto& cue = makeCue (file);
            auto& player = fire (cue);

            const auto started = juce::Time::getMillisecondCounterHiRes();
            player.stop (releaseCue);
            const auto elapsed = juce::Time::getMillisecondCounterHiRes() - started;

            EXPECT_LT (elapsed, 500.0);
            EXPECT_FALSE (player.isActive());
            EXPECT_FALSE (player.isLoaded());
            EXPECT_TRUE (cue.isPlaybackDone());
            EXPECT_EQ (cue.getPlayer(), releaseCue ? nullptr : &player);
        }
    }

    // Cues and fade targets are deleted on the message thread while another thread runs the audio
    // path: the players keep what they mix with alive, so nothing freed is ever read.
    TEST_F (AudioCueEngineTest, DeletingCuesWhileTheyPlay)
    {
        const auto file = writeConstantFile();
        AudioThread audio (*engine);
        juce::Random random (42);

        for (int round = 0; round < 300; ++round)
        {
            auto& cue = makeCue (file);
            auto& player = fire (cue);

            if (random.nextBool())
            {
                auto target = std::make_shared<AudioCueLevelMatrix>();
                target->setMasterLevel (random.nextDouble());
                player.beginFade (std::move (target));   // the player holds the only reference
                player.setFadeProgress (random.nextFloat() * 1.2f);
            }

            if (cues.size() > 20 || random.nextInt (3) == 0)
                cues.remove (random.nextInt (cues.size()));

            if (round % 20 == 0)
                velmora::test::dispatchMessages();
        }

        cues.clear();
        velmora::test::dispatchMessagesUntil ([this]
        {
            for (int i = 0; i < engine->getNumPlayers(); ++i)
                if (engine->getPlayer (i)->getCue() != nullptr || engine->getPlayer (i)->isActive())
                    return false;

            return true;
        }, 20000);

        for (int i = 0; i < engine->getNumPlayers(); ++i)
        {
            EXPECT_EQ (engine->getPlayer (i)->getCue(), nullptr);
            EXPECT_FALSE (engine->getPlayer (i)->isActive());
        }

        EXPECT_GT (audio.blocks.load(), 0);
    }
}
