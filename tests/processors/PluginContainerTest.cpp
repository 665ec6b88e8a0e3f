/*
 * Checks PluginContainer, which wraps a hosted plug-in instance and presents it as a processor
 * with gains, meters, controls and saved state. The tests build a container around a DummyPlugin
 * placeholder or a configurable FakePlugin, then run blocks through it, report changes from the
 * instance or ask for bus layouts, and look at what the container makes of it. The tests of
 * listeners and deletion let another thread act, join it and only then run the message loop, where
 * the results must arrive. The layout tests rest on one rule: the container holds the layout its
 * instance accepted.
 */
#include <gtest/gtest.h>

#include "processors/ContainerTestKit.h"
#include "processors/DummyPlugin.h"
#include "processors/FakePlugin.h"
#include "processors/TestProcessor.h"
#include "app/DispatchMessages.h"
#include "app/ThreadWriteCalls.h"
#include "controllers/ControllerTransformOptions.h"
#include "controllers/FeedbackCollector.h"

#include <thread>

using namespace containertest;

namespace
{
    constexpr int blockSize = 64;

    class PluginContainerTest  : public processortest::ProcessorFixture
    {
    protected:
        // Hands the instance over to a new container and prepares it at the fixture's sampleRate
        // for blocks of 64 samples. The container owns the instance afterwards, so a test that
        // still needs it keeps a raw pointer or asks getHostedInstance. InfoText builds its
        // container itself because one of its cases must stay unprepared.
        std::shared_ptr<PluginContainer> makeContainer (std::unique_ptr<juce::AudioPluginInstance> instance)
        {
            auto container = std::make_shared<PluginContainer> (getDataModule(), std::move (instance));
            container->prepareToPlay (sampleRate, blockSize);
            return container;
        }

        // Every call builds an equal description, so a test can give one to the placeholder and
        // compare the container with another. The uniqueId 1234 returns in the controllable type,
        // and the format AudioUnit is shortened to AU in the info text.
        static juce::PluginDescription missingReverb()
        {
            juce::PluginDescription d;
            d.name = d.descriptiveName = "Reverb";
            d.pluginFormatName = "AudioUnit";
            d.manufacturerName = "Somebody";
            d.fileOrIdentifier = "/Library/Audio/Plug-Ins/Components/Reverb.component";
            d.uniqueId = 1234;
            return d;
        }
    };

    // Counts the calls and remembers whether they all came on the message thread. The count is
    // atomic because a call could come from another thread while the test reads it.
    struct ListenerRecorder  : public vmProcessorListener
    {
        void processorChanged (VmProcessorBase*) override
        {
            ++changes;
            // Once false it stays false, so a single call on the wrong thread is not hidden by
            // later ones.
            onMessageThread = onMessageThread && juce::MessageManager::existsAndIsCurrentThread();
        }

        std::atomic<int> changes { 0 };
        bool onMessageThread = true;
    };

    //==============================================================================
    TEST_F (PluginContainerTest, APlaceholderPassesAudioAndMidiWithTheContainersGains)
    {
        auto container = makeContainer (std::make_unique<DummyPlugin> (missingReverb()));
        EXPECT_EQ (container->getTotalNumInputChannels(), 0) << "the placeholder's buses start without channels";

        // Audio can pass only once there are channels, so stereo is set on the first bus of each
        // side and the container is prepared again for the new layout.
        auto layout = container->getBusesLayout();
        layout.inputBuses.set (0, juce::AudioChannelSet::stereo());
        layout.outputBuses.set (0, juce::AudioChannelSet::stereo());
        container->applyBusesLayout (layout);
        container->prepareToPlay (sampleRate, blockSize);
        container->setInputGain (0.5f, false);
        container->setOutputGain (3.0f, false);

        // The gains ramp from unity in the first block, and the meters fall back slowly from its peak.
        for (int block = 0; block < 40; ++block)
            processConstant (*container, 0.5f, blockSize);

        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, 100), 5);
        const auto output = processConstant (*container, 0.5f, blockSize, midi);

        // Both gains apply in turn: 0.5 times 0.5 is 0.25, and times 3 that is 0.75. The ramps are
        // long over by this block.
        EXPECT_FLOAT_EQ (output.getSample (1, blockSize - 1), 0.75f);
        EXPECT_EQ (midi.getNumEvents(), 1);
        // The meter reads the signal after the input gain and before the output gain, hence 0.25
        // and not 0.5 or 0.75.
        EXPECT_FLOAT_EQ (container->getInputLevel (0), 0.25f);
        EXPECT_EQ (container->getMidiActivity(), 100);
    }

    TEST_F (PluginContainerTest, APlaceholderReportsTheMissingPlugin)
    {
        auto container = makeContainer (std::make_unique<DummyPlugin> (missingReverb()));

        // The container answers with the data of the plug-in that is missing. Only the name of the
        // hosted instance itself adds the format in brackets.
        EXPECT_EQ (container->getTypeId(), missingReverb().createIdentifierString());
        EXPECT_EQ (container->getName(), "Reverb");
        EXPECT_EQ (container->getControllableType(), "plugin-UID1234");
        EXPECT_EQ (container->getInfoText(), "Reverb by Somebody (AU)  Latency: 0.0ms");
        EXPECT_EQ (container->getHostedInstance()->getName(), "Reverb (AudioUnit)");
    }

    TEST_F (PluginContainerTest, ASuspendedContainerOutputsSilenceAndCountsNoBlock)
    {
        auto container = makeContainer (std::make_unique<FakePlugin>());
        container->setProcessingSuspended (true);

        // The input is 0.5 throughout, so a magnitude of 0 shows that the block was cleared and
        // not passed through.
        EXPECT_EQ (processConstant (*container, 0.5f, blockSize).getMagnitude (0, blockSize), 0.0f);
        EXPECT_FALSE (container->hasProcessedBlock.load());
        // Suspending the container has to reach the hosted instance as well.
        EXPECT_TRUE (container->getHostedInstance()->isSuspended());

        container->setProcessingSuspended (false);
        EXPECT_FLOAT_EQ (processConstant (*container, 0.5f, blockSize).getSample (0, 0), 0.5f);
        EXPECT_TRUE (container->hasProcessedBlock.load());
        // makeContainer prepared it for 64 samples, so 512 shows that resuming prepares it again.
        EXPECT_EQ (container->getBlockSize(), 512) << "without a device it resumes at 512 samples";
    }

    // The prepared flag says whether prepareToPlay is called before the text is read, which
    // decides whether the latency is part of the text.
    struct InfoTextCase
    {
        const char* maker;
        const char* format;
        bool prepared;
        const char* expected;
    };

    class InfoText  : public PluginContainerTest, public ::testing::WithParamInterface<InfoTextCase> {};

    // The maker is cut after ten characters and given a full stop: "Twelve Chars" has 12 and
    // becomes "Twelve Cha.", while "Ten Chars!" has exactly 10 and stays whole. Unprepared, the
    // text ends after the format with a space and no latency.
    INSTANTIATE_TEST_SUITE_P (Cases, InfoText, ::testing::Values (
        InfoTextCase { "Twelve Chars", "VST3", true, "Fake by Twelve Cha. (VST3)  Latency: 0.0ms" },
        InfoTextCase { "Ten Chars!", "AudioUnit", true, "Fake by Ten Chars! (AU)  Latency: 0.0ms" },
        InfoTextCase { "Maker", "LV2", false, "Fake by Maker (LV2) " }));

    TEST_P (InfoText, ShortensTheMakerAndNamesTheFormat)
    {
        auto plugin = std::make_unique<FakePlugin>();
        // The description is filled in while the test still owns the plug-in, since the container
        // takes it over below.
        plugin->description.manufacturerName = GetParam().maker;
        plugin->description.pluginFormatName = GetParam().format;

        auto container = std::make_shared<PluginContainer> (getDataModule(), std::move (plugin));

        if (GetParam().prepared)
            container->prepareToPlay (sampleRate, blockSize);

        EXPECT_EQ (container->getInfoText(), GetParam().expected);
    }

    //==============================================================================
    TEST_F (PluginContainerTest, ControllersReachTheFirst2500Parameters)
    {
        // 3000 parameters are more than the 2500 that get an entry in the controller tree, so both
        // sides of the limit can be tested. The negative uniqueId below checks that the sign is
        // kept in the controllable type.
        auto plugin = std::make_unique<FakePlugin> (3000);
        plugin->description.uniqueId = -5;
        auto container = makeContainer (std::move (plugin));

        juce::ValueTree tree ("ControllerMap");
        container->addParametersToTree (tree);

        ASSERT_EQ (tree.getNumChildren(), 3);
        // The third group holds the plug-in's parameters, and index 2499 is the last of them.
        const auto parameterGroup = tree.getChild (2);
        ASSERT_EQ (parameterGroup.getNumChildren(), 2500);
        EXPECT_EQ (parameterGroup.getChild (2499).toXmlString().contains ("A parameter with a long name "), true);
        // The common part of the name takes 29 characters with its final space, so a cut at 30
        // leaves no room for the number after it.
        EXPECT_FALSE (parameterGroup.getChild (0).toXmlString().contains ("number 0")) << "names are cut to 30 characters";

        EXPECT_EQ (container->getControllableType(), "plugin-UID-5");
        EXPECT_EQ (container->getParameterValue (PluginContainer::showPluginEditorControl), -1.0f);
        // Parameter indices run from 0 to 2999, so 3000 is the first past the end and gives -1 or
        // an empty text. Index 2999 is not in the tree but can still be read and, further down,
        // set.
        EXPECT_EQ (container->getParameterValue (3000), -1.0f);
        EXPECT_FLOAT_EQ (container->getParameterValue (2999), 0.5f);
        EXPECT_EQ (container->getParameterText (3000, 0.0f), juce::String());
        EXPECT_EQ (container->getParameterShortName (3000), juce::String());

        ControllerTransformOptions options;
        EXPECT_TRUE (container->setParameterFromController (2999, options, nullptr, 0.75f));
        EXPECT_FLOAT_EQ (container->getParameterValue (2999), 0.75f);
        // 0x2FFF is 12287, well past the 3000 parameters.
        EXPECT_TRUE (container->setParameterFromController (0x2FFF, options, nullptr, 0.75f)) << "an unknown id is accepted and ignored";
        // The same call also reaches the container's own controls, here the audio mute.
        EXPECT_TRUE (container->setParameterFromController (VmProcessorBase::audioMuteControl, options, nullptr, 1.0f));
        EXPECT_TRUE (container->isAudioMuted());
    }

    TEST_F (PluginContainerTest, AParameterChangeTheInstanceReportsMarksTheParametersDirty)
    {
        auto container = makeContainer (std::make_unique<FakePlugin> (2));
        // Cleared first, because building and preparing the container may have set it already.
        container->parametersDirty = false;

        // The join makes sure the report is over before the flag is read. No message is dispatched
        // in between, so the flag has to be set on the reporting thread itself.
        std::thread ([&] { container->getHostedInstance()->getParameters()[1]->setValueNotifyingHost (0.25f); }).join();

        EXPECT_TRUE (container->parametersDirty.exchange (false));
    }

    // A plug-in may report a change from its audio thread, which must not post a message: posting locks
    // the message queue and writes to its pipe. The change still reaches the listeners, on their thread.
    TEST_F (PluginContainerTest, AChangeReportedOffTheMessageThreadMakesNoSystemCallAndReachesListenersOnIt)
    {
        auto container = makeContainer (std::make_unique<FakePlugin>());
        ListenerRecorder recorder;
        container->addListener (&recorder);
        long before = -1, after = -1;

        std::thread ([&]
        {
            auto* instance = container->getHostedInstance();
            // The count is kept for each thread, so both readings have to be taken on this one,
            // right around the two reports.
            before = velmora::test::countWriteCallsOfThisThread();
            // The value has to differ from the present latency, since JUCE reports nothing for an
            // unchanged one.
            instance->setLatencySamples (256);   // reports the change from this thread
            instance->updateHostDisplay (juce::AudioProcessorListener::ChangeDetails().withProgramChanged (true));
            after = velmora::test::countWriteCallsOfThisThread();
        }).join();

        // Without a count, both readings could be the same negative number and the next check
        // would pass without proving anything, so the test stops here.
        ASSERT_GE (before, 0) << "the kernel keeps no count of system calls";
        EXPECT_EQ (after, before);
        // The reporting thread is finished, but the message loop has not run since, so the change
        // is still waiting.
        EXPECT_EQ (recorder.changes.load(), 0) << "not before the message thread handles it";

        // Returns as soon as a change has arrived or when the limit is reached; the checks after
        // it tell the two apart.
        velmora::test::dispatchMessagesUntil ([&recorder] { return recorder.changes.load() > 0; }, 20000);

        EXPECT_GT (recorder.changes.load(), 0);
        EXPECT_TRUE (recorder.onMessageThread);
        EXPECT_EQ (container->getLatencySamples(), 256);
        // The recorder is declared after the container and so destroyed before it. It has to be
        // removed first, or the container would keep a pointer to a dead object.
        container->removeListener (&recorder);
    }

    // Nothing looks for such reports while none comes: each one wakes the feedback collector, once for
    // all reports made before its drain, and the next one wakes it again.
    TEST_F (PluginContainerTest, ChangesReportedOffTheMessageThreadWakeTheCollectorOnceForEachDrain)
    {
        auto container = makeContainer (std::make_unique<FakePlugin>());
        ListenerRecorder recorder;
        container->addListener (&recorder);
        auto& collector = *FeedbackCollector::getInstance();
        // Setting up may itself leave messages behind. They are delivered before the count is
        // taken, so only the reports below are measured. The collector is a shared instance, hence
        // the comparison with a starting value and not with 0.
        ASSERT_TRUE (velmora::test::deliverPendingMessages());
        const auto before = collector.getNumDrainsRequested();

        const auto reportFromAnotherThread = [&] (int latency)
        {
            std::thread ([&] { container->getHostedInstance()->setLatencySamples (latency); }).join();
        };

        // The message loop does not run between these two reports, so the second finds the wake-up
        // already requested and adds none. The later value, 256, is the one that counts.
        reportFromAnotherThread (128);
        reportFromAnotherThread (256);
        ASSERT_TRUE (velmora::test::dispatchMessagesUntil ([&] { return container->getLatencySamples() == 256; }, 20000));
        // Lets any further messages through as well, so that a second drain or callback would be
        // counted and not missed.
        ASSERT_TRUE (velmora::test::deliverPendingMessages());
        EXPECT_EQ (collector.getNumDrainsRequested(), before + 1);
        EXPECT_EQ (recorder.changes.load(), 1) << "both reports in one hand-over";

        // Comes after the drain, so it needs a wake-up of its own and the count reaches before +
        // 2.
        reportFromAnotherThread (512);
        ASSERT_TRUE (velmora::test::dispatchMessagesUntil ([&] { return container->getLatencySamples() == 512; }, 20000));
        EXPECT_EQ (collector.getNumDrainsRequested(), before + 2);
        EXPECT_EQ (recorder.changes.load(), 2);
        container->removeListener (&recorder);
    }

    TEST_F (PluginContainerTest, APluginIsDeletedOnTheMessageThreadWhereverItsContainerGoes)
    {
        std::atomic<bool> deleted { false }, deletedOnMessageThread { false };
        auto plugin = std::make_unique<FakePlugin>();
        plugin->onDelete = [&]
        {
            // Stored ahead of the other flag because the test waits for deleted: once that is
            // true, this one already has its answer.
            deletedOnMessageThread = juce::MessageManager::existsAndIsCurrentThread();
            deleted = true;
        };

        auto container = makeContainer (std::move (plugin));
        // The only reference is moved into the thread, so the reset there destroys the container
        // off the message thread. A copy left in the test would keep it alive. The message thread
        // is blocked in join meanwhile, so a destructor that waited for it would hang.
        std::thread ([c = std::move (container)] () mutable { c.reset(); }).join();

        velmora::test::dispatchMessagesUntil ([&deleted] { return deleted.load(); }, 20000);

        EXPECT_TRUE (deleted.load());
        EXPECT_TRUE (deletedOnMessageThread.load());
    }

    //==============================================================================
    /** A fake plug-in that takes only the layouts its rule allows, and counts the blocks it was handed
        with fewer channels than its layout has. */
    struct RuleBoundPlugin  : public FakePlugin
    {
        explicit RuleBoundPlugin (std::function<bool (const BusesLayout&)> r) : rule (std::move (r)) {}

        // Leaves the samples alone and only counts. Processing is in place, so the buffer must
        // hold the larger of both sides: one input and eight outputs need eight channels.
        void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
        {
            ++blocks;

            if (buffer.getNumChannels() < juce::jmax (getTotalNumInputChannels(), getTotalNumOutputChannels()))
                ++narrowBlocks;
        }

        // JUCE's setBusesLayout asks this before it takes a layout, so the rule decides what the
        // instance can end up with.
        bool isBusesLayoutSupported (const BusesLayout& layout) const override  { return rule (layout); }

        std::function<bool (const BusesLayout&)> rule;
        std::atomic<int> blocks { 0 }, narrowBlocks { 0 };
    };

    // Whatever width is asked of a bus, widened on load or chosen in the bus window, the container
    // holds the layout the plug-in accepted, and every block the plug-in gets is as wide as that.
    TEST_F (PluginContainerTest, TheContainerAlwaysHoldsTheLayoutThePluginAccepted)
    {
        using Layout = juce::AudioProcessor::BusesLayout;
        const auto in = [] (const Layout& l) { return l.getMainInputChannels(); };
        const auto out = [] (const Layout& l) { return l.getMainOutputChannels(); };

        struct Rule { const char* what; std::function<bool (const Layout&)> allows; };
        // All four rules refuse 64 channels on a side, and the stereo rule refuses everything but
        // 2 in and 2 out.
        const Rule rules[] =
        {
            { "inputs equal outputs",  [=] (const Layout& l) { return in (l) == out (l) && in (l) <= 8; } },
            { "stereo only",           [=] (const Layout& l) { return in (l) == 2 && out (l) == 2; } },
            { "mono in, up to 8 out",  [=] (const Layout& l) { return in (l) == 1 && out (l) <= 8; } },
            { "up to 4 a side",        [=] (const Layout& l) { return in (l) <= 4 && out (l) <= 4; } },
        };

        // Two starting layouts, because no single one suits all the rules: the mono rule refuses
        // two inputs and the stereo rule refuses one.
        Layout stereo, monoIn;
        stereo.inputBuses.add (juce::AudioChannelSet::stereo());
        stereo.outputBuses.add (juce::AudioChannelSet::stereo());
        monoIn.inputBuses.add (juce::AudioChannelSet::mono());
        monoIn.outputBuses.add (juce::AudioChannelSet::stereo());

        struct Ask { int channels; bool isInput; };
        // Asked one after another of the same container, so each request starts from the layout
        // the one before it left. They go beyond the limits with 64 and down to no output at all
        // with 0.
        const Ask asks[] = { { 64, true }, { 64, false }, { 1, true }, { 3, false }, { 2, true }, { 0, false } };

        for (const auto& rule : rules)
        {
            // A plug-in that starts where its rule allows.
            auto owned = std::make_unique<RuleBoundPlugin> (rule.allows);
            ASSERT_TRUE (owned->setBusesLayout (rule.allows (stereo) ? stereo : monoIn)) << rule.what;
            // Taken before the move; the pointer stays good as long as the container owns the
            // plug-in.
            auto* plugin = owned.get();
            auto container = makeContainer (std::move (owned));

            for (const auto& ask : asks)
            {
                const auto what = juce::String (rule.what) + ", " + juce::String (ask.channels) + (ask.isInput ? " in" : " out");
                // What is asked for need not be granted. Under the stereo rule, for instance, 64
                // inputs must leave the plug-in at 2 in and 2 out. The checks therefore compare
                // the container with the plug-in and not with the request.
                container->setBusChannelCountByIndex (ask.channels, 0, ask.isInput);

                EXPECT_EQ (container->getBusesLayout(), plugin->getBusesLayout()) << what;
                EXPECT_TRUE (rule.allows (plugin->getBusesLayout())) << what;
                // These counts are held apart from the layout, so they are checked separately for
                // falling out of step with it.
                EXPECT_EQ (container->mainInputChannels.load(), plugin->getMainBusNumInputChannels()) << what;
                EXPECT_EQ (container->mainOutputChannels.load(), plugin->getMainBusNumOutputChannels()) << what;

                // One block after each request, so a buffer still sized for an earlier layout
                // would be counted as narrow.
                processConstant (*container, 0.5f, blockSize);
            }

            // Zero narrow blocks would mean nothing if the plug-in had not been run at all.
            EXPECT_GT (plugin->blocks.load(), 0) << rule.what;
            EXPECT_EQ (plugin->narrowBlocks.load(), 0) << rule.what;
        }
    }

    // Should a block ever be narrower than the plug-in's layout, the plug-in is not run on it: the
    // block is silent.
    TEST_F (PluginContainerTest, ABlockNarrowerThanThePluginIsSilencedNotProcessed)
    {
        // Every layout is accepted, so only the width of the buffer is in question.
        auto owned = std::make_unique<RuleBoundPlugin> ([] (const juce::AudioProcessor::BusesLayout&) { return true; });
        auto* plugin = owned.get();
        auto container = makeContainer (std::move (owned));
        ASSERT_EQ (plugin->getTotalNumOutputChannels(), 2);

        juce::AudioBuffer<float> narrow (1, blockSize);
        // Filled with 0.5, so the silence checked below has to come from the container.
        juce::FloatVectorOperations::fill (narrow.getWritePointer (0), 0.5f, blockSize);
        juce::MidiBuffer midi;
        container->processBlock (narrow, midi);

        EXPECT_EQ (plugin->blocks.load(), 0);
        EXPECT_EQ (narrow.getMagnitude (0, blockSize), 0.0f);
    }

    TEST_F (PluginContainerTest, ALayoutWithFewerBusesIsFittedToThePlugin)
    {
        auto container = makeContainer (FakePlugin::withSideAndAuxBuses());

        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (juce::AudioChannelSet::mono());
        layout.outputBuses.add (juce::AudioChannelSet::mono());

        // The layout names one bus a side and the plug-in has two. The gaps are filled in
        // differently: the second input becomes disabled, the second output quadraphonic.
        const auto fitted = container->fitBusesLayoutToPlugin (layout);
        ASSERT_EQ (fitted.inputBuses.size(), 2);
        EXPECT_EQ (fitted.inputBuses[1], juce::AudioChannelSet::disabled());
        ASSERT_EQ (fitted.outputBuses.size(), 2);
        EXPECT_EQ (fitted.outputBuses[1], juce::AudioChannelSet::quadraphonic());

        container->applyBusesLayout (layout);
        // applyBusesLayout writes the fitted version back into the layout it was given, so the
        // caller sees what was really applied.
        EXPECT_EQ (layout, fitted);
        EXPECT_EQ (container->getBusesLayout(), fitted);
        // One mono output and four channels on the second bus make 5.
        EXPECT_EQ (container->getTotalNumOutputChannels(), 5);
        EXPECT_EQ (container->mainInputChannels.load(), 1);

        const auto outputs = writeElement (*container).getChildWithName (ProjectIDs::bussesLayout)
                                                       .getChildWithName (ProjectIDs::outputBusses);
        ASSERT_EQ (outputs.getNumChildren(), 2);
        // The bus is saved with its speaker names. The disabled input further down is saved too,
        // with 0 channels and an empty name, so it keeps its place among the buses.
        EXPECT_EQ (outputs.getChild (1)[ProjectIDs::busLayoutName].toString(), "L R Ls Rs");
        const auto inputs = writeElement (*container).getChildWithName (ProjectIDs::bussesLayout)
                                                      .getChildWithName (ProjectIDs::inputBusses);
        EXPECT_EQ ((int) inputs.getChild (1)[ProjectIDs::channelCount], 0);
        EXPECT_EQ (inputs.getChild (1)[ProjectIDs::busLayoutName].toString(), juce::String());
    }

    //==============================================================================
    TEST_F (PluginContainerTest, TheElementHoldsTheTypeTheSettingsAndTheLayoutInThisOrder)
    {
        auto container = makeContainer (std::make_unique<DummyPlugin> (missingReverb()));
        // Larger than a signed 32-bit number can hold, which ends at 2147483647. Saved through an
        // int it would turn negative, so it is compared as 64 bits below.
        container->setUid (4000000000u);
        // Five bytes, without the terminating zero. The placeholder has to hand back the same
        // bytes when the element is written.
        container->getHostedInstance()->setStateInformation ("chunk", 5);

        const auto element = writeElement (*container);

        EXPECT_EQ (element[ProjectIDs::pluginTypeId].toString(), missingReverb().createIdentifierString());
        EXPECT_EQ (element[ProjectIDs::pluginTypeName].toString(), "Reverb");
        EXPECT_EQ ((juce::int64) element[ProjectIDs::pluginUid], (juce::int64) 4000000000u);
        // The children are read by position below, so their order is checked along with their
        // number.
        ASSERT_EQ (element.getNumChildren(), 3);
        EXPECT_EQ (element.getChild (0).getType().toString(), "ProcessorSettingsContainer");
        EXPECT_EQ (element.getChild (1).getType(), ProjectIDs::plugin);
        EXPECT_EQ (element.getChild (2).getType(), ProjectIDs::bussesLayout);
        EXPECT_EQ (getStoredChunk (element), juce::MemoryBlock ("chunk", 5));

        // The chunk survives the project file's XML form.
        const auto reread = juce::ValueTree::fromXml (element.toXmlString());
        EXPECT_EQ (getStoredChunk (reread), juce::MemoryBlock ("chunk", 5));
    }
}
