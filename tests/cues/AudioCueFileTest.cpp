// Choosing an audio cue's file and the section it then plays: the file is opened through a player of
// the audio-cue engine only to learn its name, length and channels.

#include <gtest/gtest.h>

#include "app/DataModule.h"
#include "cues/AudioCue.h"
#include "cues/AudioFadeCue.h"
#include "cues/AudioStopCue.h"
#include "cues/CreateCueOfType.h"
#include "cues/CueList.h"
#include "cues/CueListManager.h"
#include "engine/AudioCore.h"
#include "engine/AudioCueEngine.h"
#include "engine/AudioCuePlayer.h"
#include "engine/TestAudioFiles.h"
#include "app/DispatchMessages.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <thread>

using namespace velmora::test;

namespace
{
    constexpr double sampleRate = 48000.0;

    /** A drive whose files can be pulled (every read fails while it is out) or made to hang (every read
        waits until released); it counts the readers made of its files. */
    struct PullableDrive
    {
        std::atomic<bool> pulled { false }, hangs { false };
        juce::WaitableEvent released { true };
        std::atomic<int> readersMade { 0 };
    };

    class DriveReader  : public juce::AudioFormatReader
    {
    public:
        DriveReader (juce::InputStream* in, PullableDrive& d)  : AudioFormatReader (in, "Drive"), drive (d)
        {
            sampleRate = sampleRate48k;
            bitsPerSample = 32;
            usesFloatingPointData = true;
            lengthInSamples = 24000;
            numChannels = 1;
        }

        bool readSamples (int* const* destChannels, int numDestChannels, int startOffsetInDestBuffer,
                          juce::int64, int numSamples) override
        {
            if (drive.hangs.load())
                drive.released.wait (60000);

            if (drive.pulled.load())
                return false;

            for (int ch = 0; ch < numDestChannels; ++ch)
                if (destChannels[ch] != nullptr)
                    juce::FloatVectorOperations::fill (reinterpret_cast<float*> (destChannels[ch]) + startOffsetInDestBuffer, 0.5f, numSamples);

            return true;
        }

        static constexpr double sampleRate48k = 48000.0;

    private:
        PullableDrive& drive;
    };

    class DriveFormat  : public juce::AudioFormat
    {
    public:
        explicit DriveFormat (PullableDrive& d)  : AudioFormat ("Drive", ".drive"), drive (d) {}

        juce::Array<int> getPossibleSampleRates() override  { return { 48000 }; }
        juce::Array<int> getPossibleBitDepths() override    { return { 32 }; }
        bool canDoStereo() override                         { return false; }
        bool canDoMono() override                           { return true; }

        juce::AudioFormatReader* createReaderFor (juce::InputStream* in, bool) override
        {
            drive.readersMade.fetch_add (1);
            return new DriveReader (in, drive);
        }

        juce::AudioFormatWriter* createWriterFor (juce::OutputStream*, double, unsigned int, int,
                                                  const juce::StringPairArray&, int) override
        {
            return nullptr;
        }

    private:
        PullableDrive& drive;
    };

    struct AudioCueFileTest  : public ::testing::Test
    {
        AudioCueEngine& engine()    { return dataModule->getAudioCore().getAudioCueEngine(); }

        DataModule::Ptr dataModule { new DataModule() };
        TestAudioFiles files { sampleRate };
        const juce::File stereo { files.write ("Take.One.wav", 2, (int) (sampleRate * 1.5), [] (int, int) { return 0.5f; }) };
    };
}

// The cue is named after the file, learns its channels and, for an out point of 0 or past the end,
// its end; the player it borrowed is free again afterwards.
TEST_F (AudioCueFileTest, ChoosingAFileLearnsItsNameLengthAndChannels)
{
    for (double outPoint : { 0.0, 3.0 })
    {
        AudioCue cue;
        cue.setOutPoint (outPoint);
        cue.setAudioFile (*dataModule, stereo.getFullPathName());

        EXPECT_EQ (cue.getCueName(), "Take.One");
        EXPECT_EQ (cue.getNumFileChannels(), 2);
        EXPECT_DOUBLE_EQ (cue.getOutPoint(), 1.5) << outPoint;
        EXPECT_EQ (cue.getDuration(), 1500);
        EXPECT_EQ (cue.getPlayer(), nullptr) << "the player is given back";

        for (int i = 0; i < engine().getNumPlayers(); ++i)
            EXPECT_NE (engine().getPlayer (i)->getCue(), &cue);
    }
}

// A file that cannot be read gives one channel and, with no length known, an out point of 0.
TEST_F (AudioCueFileTest, AnUnreadableFileLeavesOneChannelAndNoLength)
{
    AudioCue cue;
    cue.setOutPoint (2.0);
    cue.setAudioFile (*dataModule, files.folder.getChildFile ("missing.wav").getFullPathName());

    EXPECT_EQ (cue.getCueName(), "missing");
    EXPECT_EQ (cue.getNumFileChannels(), 1);
    EXPECT_EQ (cue.getOutPoint(), 0.0);
    EXPECT_EQ (cue.getPlayer(), nullptr);
}

// A FIFO or a device node named like an audio file (a project may name anything) is not opened: a FIFO
// would block the message thread until something wrote to it. Should the open block, a helper opens
// the FIFO's other end after a while, so that the test fails instead of hanging.
TEST_F (AudioCueFileTest, AFifoOrDeviceNamedLikeAnAudioFileIsNotOpened)
{
    const auto fifo = files.folder.getChildFile ("Pipe.wav");
    ASSERT_EQ (mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const auto device = files.folder.getChildFile ("Zero.wav");
    ASSERT_TRUE (juce::File ("/dev/zero").createSymbolicLink (device, true));

    for (const auto& file : { fifo, device })
    {
        juce::WaitableEvent returned;
        std::atomic<bool> hadToRelease { false };

        std::thread releaser ([&]
        {
            if (returned.wait (10000) || file != fifo)
                return;

            hadToRelease = true;
            const auto fd = open (fifo.getFullPathName().toRawUTF8(), O_WRONLY);

            if (fd >= 0)
                close (fd);
        });

        AudioCue cue;
        cue.setOutPoint (2.0);
        cue.setAudioFile (*dataModule, file.getFullPathName());
        returned.signal();
        releaser.join();

        EXPECT_FALSE (hadToRelease.load()) << file.getFileName();
        EXPECT_EQ (cue.getNumFileChannels(), 1) << file.getFileName();
        EXPECT_EQ (cue.getOutPoint(), 0.0) << file.getFileName();
    }
}

// With a player bound, an out point of 0 means the file's end; the duration counts from the in point.
// Without a player (or one that cannot read the file) the stored out point is the end; a section that
// ends before it begins has a negative duration, and an in point past the file's end is kept.
TEST_F (AudioCueFileTest, DurationFollowsTheSection)
{
    AudioCue cue;
    cue.setAudioFileName (stereo.getFullPathName());
    cue.setInPoint (0.5);
    EXPECT_EQ (cue.getDuration(), -500) << "no player: the stored out point, 0, which comes before the in point";
    EXPECT_EQ (cue.getProgress(), 0.0f);

    cue.setPlayer (engine().getFreePlayer());
    ASSERT_NE (cue.getPlayer(), nullptr);
    EXPECT_EQ (cue.getDuration(), 1000);
    EXPECT_DOUBLE_EQ (cue.getOutPoint(), 1.5);
    EXPECT_EQ (cue.getProgress(), 0.0f) << "not playing";

    AudioCue unreadable;
    unreadable.setAudioFileName (files.folder.getChildFile ("missing.wav").getFullPathName());
    unreadable.setOutPoint (2.0);
    unreadable.setPlayer (engine().getFreePlayer());
    EXPECT_EQ (unreadable.getDuration(), 2000) << "the stored out point is kept";

    // 1.5 s of file: the out point is held to its end, the in point is not.
    cue.setInPoint (2.25);
    cue.setOutPoint (3.0);
    EXPECT_EQ (cue.getDuration(), -750);
    EXPECT_DOUBLE_EQ (cue.getOutPoint(), 1.5);
    EXPECT_DOUBLE_EQ (cue.getInPoint(), 2.25);
}

// A fade cue hands its levels to the target's player at its first tick and sets the fade position
// each tick: 12 ms give 5/12, 10/12 and 15/12, and the cue is done on the fourth tick. A target that
// is gone ends the fade at the next tick.
TEST_F (AudioCueFileTest, FadeCueTicks)
{
    auto& list = *dataModule->getCueListManager().addCueList();
    auto* cue = new AudioCue();
    cue->setAudioFileName (stereo.getFullPathName());
    list.insertCue (cue, 0, false);
    cue->setPlayer (engine().getFreePlayer());
    auto* player = cue->getPlayer();
    ASSERT_NE (player, nullptr);

    auto* fade = new AudioFadeCue();
    fade->setTargetCue (cue->getUid());
    fade->setFadeTime (12);
    list.insertCue (fade, 1, false);

    auto& manager = dataModule->getCueListManager();
    fade->start (*dataModule);

    for (float expected : { 5.0f / 12.0f, 10.0f / 12.0f, 15.0f / 12.0f })
    {
        EXPECT_FALSE (fade->perform (manager, *dataModule));
        EXPECT_FLOAT_EQ (player->getFadeProgress(), expected);
    }

    EXPECT_EQ (player->getFadeTarget() != nullptr ? player->getFadeTarget() : player->getLevels(), fade->getLevels());
    EXPECT_TRUE (fade->perform (manager, *dataModule));

    fade->setFadeTime (1000);
    fade->start (*dataModule);
    EXPECT_FALSE (fade->perform (manager, *dataModule));
    list.removeCue (cue, true);
    EXPECT_TRUE (fade->perform (manager, *dataModule)) << "the target is gone";
}

// A stop cue aimed at a group stops every audio cue in it and in its nested groups, and the group;
// audio cues elsewhere play on.
TEST_F (AudioCueFileTest, StopCueOnAGroupStopsItsAudioCuesAtEveryDepth)
{
    auto& list = *dataModule->getCueListManager().addCueList();
    auto* group = static_cast<CueGroup*> (createCueOfType (CueGroup::groupTypeId));
    list.insertCue (group, 0, false);
    auto* nested = new CueGroup();
    group->insertCue (nested, 0, false);

    const auto playingCue = [&] (CueGroup& parent)
    {
        auto* cue = new AudioCue();
        cue->setAudioFileName (stereo.getFullPathName());
        parent.insertCue (cue, parent.getNumChildren(), false);
        cue->setPlayer (engine().getFreePlayer());
        cue->getPlayer()->start();
        return cue;
    };

    auto* inGroup = playingCue (*group);
    auto* inNested = playingCue (*nested);
    auto* outside = playingCue (list);

    for (auto* cue : { inGroup, inNested, outside })
        ASSERT_TRUE (cue->getPlayer()->isActive());

    auto* stop = new AudioStopCue();
    list.insertCue (stop, list.getNumChildren(), false);
    stop->setTargetCue (group->getUid());
    EXPECT_EQ (stop->getDefaultName(), "Stop Cue");

    group->start (*dataModule);
    stop->start (*dataModule);
    EXPECT_TRUE (stop->perform (dataModule->getCueListManager(), *dataModule));

    for (auto* cue : { inGroup, inNested })
    {
        EXPECT_FALSE (cue->getPlayer()->isActive());
        EXPECT_TRUE (cue->isPlaybackDone());
    }

    EXPECT_FALSE (group->isRunning());
    EXPECT_TRUE (outside->getPlayer()->isActive());
    outside->getPlayer()->stop (true);
}

// A cue whose file opens but gives up its reads (its drive pulled) is silent and says why, and each
// firing opens the file again: once the drive is back it plays. A decoder that overran its deadline is
// not opened again: it may still hang in its read, and every new reader would leave another helper.
TEST_F (AudioCueFileTest, AFiredCueOpensAFileWhoseReadsFailedAgainButNotOneWhoseDecoderHung)
{
    // A hung read keeps its reader, and so the drive, beyond the test until it is released.
    static PullableDrive drive;
    drive.released.reset();
    auto& list = *dataModule->getCueListManager().addCueList();
    auto& manager = dataModule->getCueListManager();
    const auto file = files.folder.getChildFile ("show.drive");
    ASSERT_TRUE (file.replaceWithText (juce::String::repeatedString ("x", 4096)));

    auto* cue = new AudioCue();
    cue->setAudioFileName (file.getFullPathName());
    list.insertCue (cue, 0, false);
    auto* player = engine().getFreePlayer();
    ASSERT_NE (player, nullptr);
    player->getFormatManager().registerFormat (new DriveFormat (drive), false);

    drive.pulled = true;
    cue->setPlayer (player);
    ASSERT_EQ (drive.readersMade.load(), 1);

    const auto fire = [&]
    {
        cue->start (*dataModule);
        cue->perform (manager, *dataModule);
    };

    const auto failsWith = [&] (const juce::String& problem)
    {
        return dispatchMessagesUntil ([&] { return cue->getFileProblem() == problem && ! player->isActive(); }, 20000);
    };

    for (int firing = 0; firing < 2; ++firing)
    {
        fire();
        EXPECT_EQ (drive.readersMade.load(), 2 + firing) << "firing " << firing << " opens the file again";
        EXPECT_TRUE (failsWith ("reading the file failed: it is damaged")) << cue->getFileProblem();
    }

    drive.pulled = false;
    fire();
    EXPECT_EQ (drive.readersMade.load(), 4);
    EXPECT_TRUE (player->isActive());
    EXPECT_EQ (cue->getFileProblem(), juce::String());
    EXPECT_TRUE (dispatchMessagesUntil ([&] { return player->isBuffered (512); }, 20000)) << "its reads go on";
    player->halt();

    // Hung: the reads' deadline passes, the cue ends and says why, and firing it again opens nothing.
    drive.hangs = true;
    player->loadCue();
    ASSERT_EQ (drive.readersMade.load(), 5);
    fire();
    EXPECT_TRUE (failsWith ("reading the file took longer than 3.0 s")) << cue->getFileProblem();

    fire();
    EXPECT_EQ (drive.readersMade.load(), 5);
    EXPECT_FALSE (player->isActive());
    EXPECT_EQ (cue->getFileProblem(), "reading the file took longer than 3.0 s");

    player->stop (true);
    drive.released.signal();
}
