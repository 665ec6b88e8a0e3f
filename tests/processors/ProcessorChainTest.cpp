#include <gtest/gtest.h>

#include "ChainRig.h"

#include "app/DispatchMessages.h"
#include "processors/ChainManager.h"
#include "processors/MidiProperties.h"

#include <thread>

namespace processortest
{
    class ProcessorChainTest  : public ProcessorFixture {};

    //==============================================================================
    // The chain's paths once every fade is over (4 blocks of 512 cover the 1024-sample fades and the
    // gain ramps): input 0.5 / 0.25 through a stereo chain with one plug-in doubling its input.
    TEST_F (ProcessorChainTest, SteadyStatePathsGiveExactlyKnownOutput)
    {
        struct Case
        {
            const char* name;
            std::function<void (ProcessorChain&)> setUp;
            float left, right;
            bool pluginRuns;
        };

        const Case cases[] =
        {
            { "no change",          [] (ProcessorChain&) {},                                                  1.0f,   0.5f,   true },
            { "input gain",         [] (ProcessorChain& c) { c.setInputGain (0.5f, false); },                 0.5f,   0.25f,  true },
            { "output gain",        [] (ProcessorChain& c) { c.setOutputGain (3.0f, false); },                3.0f,   1.5f,   true },
            { "bypassed",           [] (ProcessorChain& c) { c.setInputGain (0.5f, false);
                                                             c.setOutputGain (2.0f, false);
                                                             c.setBypassed (true, false); },                  1.0f,   0.5f,   true },
            { "disabled",           [] (ProcessorChain& c) { c.setInputGain (0.5f, false);
                                                             c.setOutputGain (2.0f, false);
                                                             c.setProcessingEnabled (false, false); },        1.0f,   0.5f,   false },
            { "muted",              [] (ProcessorChain& c) { c.setAudioMuted (true, false); },                0.0f,   0.0f,   true },
            { "muted at the input", [] (ProcessorChain& c) { c.setMuteAffectsInput (true);
                                                             c.setAudioMuted (true, false); },                0.0f,   0.0f,   true },
        };

        for (const auto& c : cases)
        {
            ChainRig rig (getDataModule());
            auto plugin = rig.add ({ 2.0f });
            c.setUp (*rig.chain);

            rig.run (0.5f, 0.25f, 4);
            const auto callsBefore = ChainRig::instanceOf (*plugin).calls.load();
            const auto out = rig.run (0.5f, 0.25f, 1);

            expectConstant (out, c.left, c.right, c.name);
            EXPECT_EQ (ChainRig::instanceOf (*plugin).calls.load() - callsBefore, c.pluginRuns ? 1 : 0) << c.name;
        }
    }

    TEST_F (ProcessorChainTest, EmptyChainWithUnityGainsPassesItsInput)
    {
        ChainRig rig (getDataModule());

        juce::AudioBuffer<float> buffer (2, 512);
        juce::Random random (7);

        for (int block = 0; block < 3; ++block)
        {
            juce::AudioBuffer<float> input (2, 512);

            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < 512; ++i)
                    input.setSample (channel, i, random.nextFloat() * 2.0f - 1.0f);

            buffer.makeCopyOf (input);
            juce::MidiBuffer midi;
            rig.chain->processBlock (buffer, midi);

            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < 512; ++i)
                    ASSERT_EQ (buffer.getSample (channel, i), input.getSample (channel, i));
        }
    }

    // Disabling at 512 samples crossfades for two blocks (the plug-in still runs), then stops calling it.
    TEST_F (ProcessorChainTest, DisablingCrossfadesOverTwoBlocksThenStopsThePlugins)
    {
        ChainRig rig (getDataModule());
        auto plugin = rig.add ({ 2.0f });
        auto& instance = ChainRig::instanceOf (*plugin);

        rig.run (0.5f, 0.5f, 2);
        rig.chain->setProcessingEnabled (false, false);
        ASSERT_TRUE (rig.chain->getStateFade().isRunning());

        const auto calls = instance.calls.load();
        const auto first = rig.run (0.5f, 0.5f, 1);

        // Processed 1.0 fading out on (1 - k/2)^2, unprocessed 0.5 fading in on k/2.
        EXPECT_FLOAT_EQ (first.getSample (0, 0), 1.0f);
        EXPECT_NEAR (first.getSample (0, 511), 0.25f + 0.25f, 0.01f);

        rig.run (0.5f, 0.5f, 1);
        EXPECT_EQ (instance.calls.load() - calls, 2);
        EXPECT_FALSE (rig.chain->getStateFade().isRunning());

        expectConstant (rig.run (0.5f, 0.5f, 3), 0.5f, 0.5f, "after the fade");
        EXPECT_EQ (instance.calls.load() - calls, 2);
    }

    // A mono plug-in's output is copied to channel 1 when a wider plug-in follows, or when it is the
    // last one of a mono-input, stereo-output chain.
    TEST_F (ProcessorChainTest, MonoOutputsAreWidenedWhereTheChainNeedsBothChannels)
    {
        {
            ChainRig rig (getDataModule());
            auto mono = rig.add ({ 2.0f, 1 });
            rig.add ({ 1.0f, 2 });
            ASSERT_EQ (mono->mainOutputChannels.load(), 1);

            expectConstant (rig.run (0.5f, 0.25f, 3), 1.0f, 1.0f, "mono then stereo");
        }
        {
            ChainRig rig (getDataModule(), 1, 2);
            rig.add ({ 2.0f, 1 });
            ASSERT_TRUE (rig.chain->isMonoInputToStereo());

            expectConstant (rig.run (0.5f, 0.0f, 3), 1.0f, 1.0f, "mono last in a mono-to-stereo chain");
        }
        {
            // A stereo chain whose only plug-in is mono leaves channel 1 as it came.
            ChainRig rig (getDataModule());
            rig.add ({ 2.0f, 1 });
            expectConstant (rig.run (0.5f, 0.25f, 3), 1.0f, 0.25f, "mono alone in a stereo chain");
        }
    }

    // With thru on the chain's MIDI output is its (filtered) input and the plug-ins' MIDI is dropped;
    // the block in which thru goes off outputs no MIDI.
    TEST_F (ProcessorChainTest, MidiThruReplacesThePluginsMidiByTheInput)
    {
        ChainRig rig (getDataModule());
        rig.add ({ 1.0f, 2, 0, true });

        auto runWithNote = [&rig]
        {
            juce::MidiBuffer midi;
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, 100), 3);
            rig.run (0.0f, 0.0f, 1, &midi);
            return midi;
        };

        auto out = runWithNote();
        ASSERT_EQ (out.getNumEvents(), 1);
        EXPECT_EQ ((*out.begin()).getMessage().getNoteNumber(), ChainTestInstance::emittedNote);

        rig.chain->getMidiProperties().setMidiThru (true);
        out = runWithNote();
        ASSERT_EQ (out.getNumEvents(), 1);
        EXPECT_TRUE ((*out.begin()).getMessage().isControllerOfType (7));

        rig.chain->getMidiProperties().setMidiThru (false);
        EXPECT_EQ (runWithNote().getNumEvents(), 0);
        EXPECT_EQ (runWithNote().getNumEvents(), 1);
    }

    // MIDI that other parts queue for the chain's node (MIDI send cues) reaches its plug-ins.
    TEST_F (ProcessorChainTest, QueuedMidiJoinsTheBlock)
    {
        ChainRig rig (getDataModule());
        auto plugin = rig.add ({});
        rig.chain->getAuxMidiFifo().push (juce::MidiMessage::noteOn (1, 64, 1.0f));

        juce::MidiBuffer midi;
        rig.run (0.0f, 0.0f, 1, &midi);
        EXPECT_EQ (ChainRig::instanceOf (*plugin).midiEventsReceived.load(), 1);
        ASSERT_EQ (midi.getNumEvents(), 1);
        EXPECT_EQ ((*midi.begin()).getMessage().getNoteNumber(), 64);
    }

    // While a lock is held on another thread, or the layout is changing, the block is silent and its
    // MIDI passes unchanged; the audio thread never waits.
    TEST_F (ProcessorChainTest, BusyChainOutputsOneSilentBlockWithoutWaiting)
    {
        ChainRig rig (getDataModule());
        rig.add ({ 2.0f });
        rig.run (0.5f, 0.5f, 3);

        auto processOnOtherThread = [&rig] (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
        {
            std::thread audio ([&] { rig.chain->processBlock (buffer, midi); });
            audio.join();
        };

        for (auto* lock : { &rig.chain->getChainLock(), &rig.chain->getRemovalLock() })
        {
            juce::AudioBuffer<float> buffer (2, 512);
            buffer.applyGain (0.0f);
            juce::FloatVectorOperations::fill (buffer.getWritePointer (0), 0.5f, 512);
            juce::MidiBuffer midi;
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, 1.0f), 0);

            {
                const std::scoped_lock held (*lock);
                processOnOtherThread (buffer, midi);
            }

            EXPECT_EQ (buffer.getMagnitude (0, 512), 0.0f);
            EXPECT_EQ (midi.getNumEvents(), 1);

            // And the next block plays again.
            expectConstant (rig.run (0.5f, 0.5f, 1), 1.0f, 1.0f, "after the lock");
        }
    }

    //==============================================================================
    TEST_F (ProcessorChainTest, ManualDelayIsConvertedToSamplesAndDelaysTheOutput)
    {
        struct Case { float ms; int samples; };

        for (const auto [ms, samples] : { Case { 10.0f, 480 }, Case { 1000.0f, 48000 }, Case { 5000.0f, 48000 },
                                          Case { -3.0f, 0 }, Case { 0.03125f, 2 }, Case { 0.09375f, 4 } })
        {
            ChainRig rig (getDataModule());
            rig.add ({ 1.0f, 2, 100 });

            rig.applySettings ([ms = ms] (auto& s) { s.manualDelayMs = ms; s.delayMode = ProcessorChain::delayManual; });

            EXPECT_EQ (rig.chain->getDelaySamples(), samples) << ms;
            EXPECT_EQ (rig.chain->getLatencySamples(), 100 + samples) << ms;
            EXPECT_TRUE (rig.chain->isDelayActive());
        }

        // 10 ms at 48 kHz: an impulse leaves 480 samples later.
        ChainRig rig (getDataModule());
        rig.applySettings ([] (auto& s) { s.manualDelayMs = 10.0f; s.delayMode = ProcessorChain::delayManual; });

        const auto block = ChainRig::processImpulse (*rig.chain, 2, 512, 5);
        EXPECT_EQ (block.getSample (0, 485), 1.0f);
        EXPECT_EQ (block.getMagnitude (0, 0, 485), 0.0f);

        // Switched off, the delay no longer counts and the signal is undelayed.
        rig.chain->setDelayMode (ProcessorChain::delayOff);
        EXPECT_FALSE (rig.chain->isDelayActive());
        EXPECT_EQ (rig.chain->getLatencySamples(), 0);
    }

    // Two automatic chains of group 1 come out aligned on the larger latency; disabling a plug-in or
    // leaving the group re-aligns the rest.
    TEST_F (ProcessorChainTest, AutomaticDelayGroupsAlignOnTheLargestLatency)
    {
        ChainRig first (getDataModule()), second (getDataModule()), other (getDataModule());
        first.add ({ 1.0f, 2, 64 });
        auto slow = second.add ({ 1.0f, 2, 256 });
        other.add ({ 1.0f, 2, 1000 });

        auto join = [] (ChainRig& rig, int group)
        {
            rig.applySettings ([group] (auto& s) { s.delayGroup = group; s.delayMode = ProcessorChain::delayAutomatic; });
        };

        join (first, 1);
        join (second, 1);
        join (other, 2);

        EXPECT_EQ (first.chain->getDelaySamples(), 192);
        EXPECT_EQ (second.chain->getDelaySamples(), 0);
        EXPECT_EQ (first.chain->getLatencySamples(), 256);
        EXPECT_EQ (second.chain->getLatencySamples(), 256);
        EXPECT_EQ (other.chain->getDelaySamples(), 0);

        slow->setProcessingEnabled (false, false);
        EXPECT_EQ (first.chain->getDelaySamples(), 0);
        EXPECT_EQ (second.chain->getDelaySamples(), 64);
        EXPECT_EQ (first.chain->getLatencySamples(), 64);
        EXPECT_EQ (second.chain->getLatencySamples(), 64);

        slow->setProcessingEnabled (true, false);
        EXPECT_EQ (first.chain->getDelaySamples(), 192);

        // A plug-in reporting a new latency of its own re-aligns the group too.
        ChainRig::instanceOf (*slow).setLatencySamples (512);
        velmora::test::dispatchMessagesUntil ([&first] { return first.chain->getLatencySamples() == 512; }, 20000);
        EXPECT_EQ (first.chain->getDelaySamples(), 448);
        EXPECT_EQ (first.chain->getLatencySamples(), 512);

        second.chain->setDelayMode (ProcessorChain::delayOff);
        EXPECT_EQ (first.chain->getDelaySamples(), 0);
        EXPECT_EQ (first.chain->getLatencySamples(), 64);
        EXPECT_EQ (second.chain->getLatencySamples(), 512);
        EXPECT_EQ (other.chain->getLatencySamples(), 1000);
    }

    //==============================================================================
    // Solo in place fades every other chain out at its output and back in on release.
    TEST_F (ProcessorChainTest, SoloInPlaceFadesTheOtherChainsOutAndIn)
    {
        ChainRig soloed (getDataModule()), other (getDataModule());
        soloed.run (0.5f, 0.5f, 2);
        other.run (0.5f, 0.5f, 2);

        auto& chains = soloed.getChainManager();
        chains.setSoloInPlace (*soloed.chain, true);
        EXPECT_TRUE (soloed.chain->isSoloedInPlace());
        EXPECT_TRUE (other.chain->isMutedBySolo());
        EXPECT_FALSE (soloed.chain->isMutedBySolo());

        const auto fading = other.run (0.5f, 0.5f, 1);
        EXPECT_FLOAT_EQ (fading.getSample (0, 0), 0.5f);
        EXPECT_LT (fading.getSample (0, 511), 0.2f);
        other.run (0.5f, 0.5f, 1);
        expectConstant (other.run (0.5f, 0.5f, 1), 0.0f, 0.0f, "muted by solo");
        expectConstant (soloed.run (0.5f, 0.5f, 1), 0.5f, 0.5f, "soloed");

        chains.setSoloInPlace (*soloed.chain, false);
        EXPECT_FALSE (other.chain->isMutedBySolo());
        EXPECT_FLOAT_EQ (other.run (0.5f, 0.5f, 1).getSample (0, 0), 0.0f);
        other.run (0.5f, 0.5f, 1);
        expectConstant (other.run (0.5f, 0.5f, 1), 0.5f, 0.5f, "released");
    }
}

#include "app/Project.h"
#include "app/ProjectManager.h"
#include "controllers/ControllerTransformOptions.h"

namespace processortest
{
    // The project's solo mode decides what a chain's solo does: in solo-in-place mode the chain is
    // soloed and every other chain silenced, without touching the listen bus, and it reads as soloed;
    // through the PFL bus it is listened instead. The "PFL/Solo" control toggles from the mode's state.
    TEST_F (ProcessorChainTest, SoloFollowsTheProjectsSoloMode)
    {
        auto& project = getDataModule().getProjectManager().getProject();
        const juce::ScopedValueSetter<bool> soloInPlace (project.useSIPmode, true);

        ChainRig soloed (getDataModule()), other (getDataModule());

        struct Listener  : public vmProcessorListener
        {
            void processorChanged (VmProcessorBase*) override           { ++changes; }
            void processingStateChanged (VmProcessorBase*) override     { ++stateChanges; }
            int changes = 0, stateChanges = 0;
        } listener;

        soloed.chain->addListener (&listener);
        soloed.chain->setSolo (true, false);
        soloed.chain->removeListener (&listener);

        EXPECT_TRUE (soloed.chain->isSoloedInPlace());
        EXPECT_TRUE (soloed.chain->isSoloed());
        EXPECT_FALSE (soloed.chain->isListened());
        EXPECT_TRUE (other.chain->isMutedBySolo());
        EXPECT_FALSE (other.chain->isSoloed());
        EXPECT_EQ (listener.stateChanges, 1) << "the soloed chain announces its solo once";

        other.run (0.5f, 0.5f, 3);
        expectConstant (other.run (0.5f, 0.5f, 1), 0.0f, 0.0f, "silenced by the solo");

        // A toggle assignment releases it from the solo-in-place state.
        ControllerTransformOptions toggle;
        toggle.Toggle = true;
        soloed.chain->setParameterFromController (VmProcessorBase::soloControl, toggle, nullptr, 1.0f);
        EXPECT_FALSE (soloed.chain->isSoloed());
        EXPECT_FALSE (other.chain->isMutedBySolo());

        project.useSIPmode = false;
        soloed.chain->setSolo (true, false);
        EXPECT_TRUE (soloed.chain->isListened());
        EXPECT_TRUE (soloed.chain->isSoloed());
        EXPECT_FALSE (soloed.chain->isSoloedInPlace());
        EXPECT_FALSE (other.chain->isMutedBySolo());
        soloed.chain->setSolo (false, false);
    }
}
