#include <gtest/gtest.h>

#include "ChainRig.h"
#include "TestPluginTypes.h"
#include "support/JackTestClient.h"

#include <atomic>
#include <thread>

namespace processortest
{
    class ChainConcurrencyTest  : public ProcessorFixture {};

    // Plug-ins are added, moved and removed while another thread plays the chain block after block:
    // every block is either silent (a lock was held) or the input doubled once per plug-in, never
    // anything in between, and no plug-in is ever destroyed on the audio thread.
    TEST_F (ChainConcurrencyTest, EditingWhileBlocksRunGivesWholeBlocksAndFreesOnTheMessageThread)
    {
        ChainRig rig (getDataModule(), 2, 2, 64);

        std::atomic<bool> running { true };
        std::atomic<int> blocks { 0 }, silentBlocks { 0 }, tornBlocks { 0 };
        std::thread::id audioThreadId;
        std::atomic<int> destroyedOnAudioThread { 0 }, destroyed { 0 };

        std::thread audio ([&]
        {
            audioThreadId = std::this_thread::get_id();
            juce::AudioBuffer<float> buffer (2, 64);
            juce::MidiBuffer midi;

            while (running.load())
            {
                buffer.clear();
                juce::FloatVectorOperations::fill (buffer.getWritePointer (0), 0.5f, 64);
                juce::FloatVectorOperations::fill (buffer.getWritePointer (1), 0.5f, 64);
                rig.chain->processBlock (buffer, midi);

                const auto first = buffer.getSample (0, 0);
                const auto doublings = std::log2 (first / 0.5f);
                const auto whole = first == 0.0f || std::abs (doublings - std::round (doublings)) < 1.0e-4f;

                for (int i = 0; i < 64; ++i)
                    if (buffer.getSample (0, i) != first || buffer.getSample (1, i) != first)
                        tornBlocks += 1;

                if (! whole)
                    tornBlocks += 1;

                if (first == 0.0f)
                    silentBlocks += 1;

                blocks += 1;
            }
        });

        EXPECT_TRUE (velmora::test::JackTestClient::waitFor ([&] { return blocks.load() > 0; }, 20000)) << "the chain played no block";

        const auto audioId = audioThreadId;
        juce::Random random (42);

        for (int edit = 0; edit < 300; ++edit)
        {
            auto plugin = ChainRig::makePlugin (getDataModule(), { 2.0f });
            ChainRig::instanceOf (*plugin).onDestroyed = [&, audioId] (std::thread::id id)
            {
                destroyed += 1;

                if (id == audioId)
                    destroyedOnAudioThread += 1;
            };

            const auto numPlugins = rig.chain->getNumProcessors();
            rig.chain->addProcessor (plugin, random.nextInt (numPlugins + 1));
            plugin.reset();

            if (numPlugins > 0)
                rig.chain->moveProcessor (random.nextInt (numPlugins + 1), rig.chain->getProcessors()[0], false);

            if (numPlugins >= 3)
                getDataModule().getProcessorManager().removeProcessor (rig.chain->getProcessors()[random.nextInt (numPlugins)]);
        }

        rig.chain->removeAllProcessors();

        const auto afterEdits = blocks.load();
        EXPECT_TRUE (velmora::test::JackTestClient::waitFor ([&] { return blocks.load() >= afterEdits + 10; }, 20000))
            << "the chain stopped playing after the edits";

        running = false;
        audio.join();

        EXPECT_EQ (tornBlocks.load(), 0);
        EXPECT_EQ (destroyed.load(), 300);
        EXPECT_EQ (destroyedOnAudioThread.load(), 0);
        EXPECT_GT (blocks.load(), 10);
        expectConstant (rig.run (0.5f, 0.5f, 1), 0.5f, 0.5f, "after the edits");
    }

    // A copy drop makes the duplicate, lays it out and prepares it before it takes the chain's lock, and
    // holds the lock only to append it: blocks played on another thread meanwhile are never silent,
    // however long the plug-in takes to be made and laid out. The block that meets the short append
    // may be silenced by the chain's try-lock; no other is. The gain plug-in's 100 samples of latency
    // are shorter than a block, so its copy silences no whole block of its own.
    TEST_F (ChainConcurrencyTest, CopyingAPluginIntoItsChainLetsBlocksPlayWhileTheCopyIsMade)
    {
        const auto type = addKnownTestPlugin (getDataModule(), "VelmoraTestGain");
        ASSERT_NE (type, nullptr) << "the in-tree test plug-ins are not built in " << getTestPluginsFolder().getFullPathName();

        constexpr int blockSize = 128;
        auto& manager = getDataModule().getProcessorManager();
        ChainRig rig (getDataModule(), 2, 2, blockSize);
        auto source = manager.createPlugin (*type, 0, rig.chain.get(), false);
        rig.chain->addProcessor (source, -1);
        rig.chain->addProcessor (manager.createPlugin (*type, 0, rig.chain.get(), false), -1);

        std::atomic<bool> running { true }, sounding { false };
        std::atomic<int> blocks { 0 }, silentBlocks { 0 };

        std::thread audio ([&]
        {
            juce::AudioBuffer<float> buffer (2, blockSize);
            juce::MidiBuffer midi;

            while (running.load())
            {
                juce::FloatVectorOperations::fill (buffer.getWritePointer (0), 0.5f, blockSize);
                juce::FloatVectorOperations::fill (buffer.getWritePointer (1), 0.5f, blockSize);
                rig.chain->processBlock (buffer, midi);

                // The two plug-ins' latency keeps the first block silent: silence counts once the chain sounds.
                if (buffer.getMagnitude (0, blockSize) > 0.0f)
                    sounding = true;
                else if (sounding.load())
                    ++silentBlocks;

                ++blocks;

                // About a device's pace, so that the short append rarely meets a block.
                std::this_thread::sleep_for (std::chrono::microseconds (500));
            }
        });

        if (! velmora::test::JackTestClient::waitFor ([&] { return sounding.load(); }, 20000))
        {
            running = false;
            audio.join();
            FAIL() << "the chain never sounded";
        }

        // Making the plug-in, and laying it out (which its preparation follows), each take as long as
        // the audio thread needs for a few blocks.
        struct SlowCopy  : public ProcessorAddRemoveListener,
                           public vmProcessorListener
        {
            SlowCopy (std::atomic<int>& b, std::atomic<int>& s) : blocks (b), silent (s) {}

            void processorAdded (std::shared_ptr<VmProcessorBase> processor) override
            {
                copy = processor;
                copy->addListener (this);
                stall();
            }

            void processorChanged (VmProcessorBase*) override {}
            void processorChannelsChanged (VmProcessorBase*) override  { stall(); }

            void stall()
            {
                const auto silentBefore = silent.load();
                const auto target = blocks.load() + 5;
                const auto giveUp = juce::Time::getMillisecondCounter() + 5000;

                while (blocks.load() < target && juce::Time::getMillisecondCounter() < giveUp)
                    std::this_thread::yield();

                silentWhileMade += silent.load() - silentBefore;
                ++stalls;
            }

            std::atomic<int>& blocks;
            std::atomic<int>& silent;
            std::shared_ptr<VmProcessorBase> copy;
            int silentWhileMade = 0, stalls = 0;
        };

        SlowCopy slow (blocks, silentBlocks);
        manager.addListener (&slow);
        rig.chain->moveProcessor (0, source, true);
        manager.removeListener (&slow);

        if (slow.copy != nullptr)
            slow.copy->removeListener (&slow);

        // A few blocks more with the copy in place.
        const auto target = blocks.load() + 5;
        EXPECT_TRUE (velmora::test::JackTestClient::waitFor ([&] { return blocks.load() >= target; }, 20000))
            << "the chain stopped playing after the copy";

        running = false;
        audio.join();
        ASSERT_NE (slow.copy, nullptr);

        EXPECT_EQ (rig.chain->getNumProcessors(), 3);
        EXPECT_GE (slow.stalls, 2) << "made, then laid out";
        EXPECT_EQ (slow.silentWhileMade, 0);
        EXPECT_LE (silentBlocks.load(), 1) << "at most the block that met the append";
    }
}
