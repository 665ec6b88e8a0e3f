// The cues that act on one processor, ticked as the cue engine ticks them: gain ramps, processing
// states and audio routing.

#include "engine/RouterFixture.h"
#include "app/CueIDs.h"
#include "cues/AudioRouteCue.h"
#include "cues/CueList.h"
#include "cues/CueListManager.h"
#include "cues/GainChangeCue.h"
#include "cues/PluginStateCue.h"
#include "engine/PatchContainer.h"
#include "processors/MidiProperties.h"
#include "processors/vmProcessorListener.h"

using namespace velmora::test;

namespace
{
    constexpr int processorCueProcessorId = 100001, processorCueOtherId = 100002, processorCueIsolatedId = 100003;

    /** What the processor holds after one tick. */
    struct Tick
    {
        float in, out;
        bool muted;
    };

    struct StateListener  : public vmProcessorListener
    {
        void processorChanged (VmProcessorBase*) override        { calls.add ("changed"); }
        void processingStateChanged (VmProcessorBase*) override  { calls.add ("state"); }
        juce::StringArray calls;
    };

    struct ProcessorCueTest  : public RouterFixture
    {
        ProcessorCueTest()
        {
            processor = addProcessor (processorCueProcessorId);
            processor->setInputGain (1.0f, false);
            processor->setOutputGain (1.0f, false);
        }

        /** GO, then the engine's ticks until the cue reports done (at most limit ticks). */
        std::vector<Tick> run (Cue& cue, int limit = 100)
        {
            std::vector<Tick> ticks;
            cue.start (*dataModule);

            for (int i = 0; i < limit; ++i)
            {
                const bool done = cue.perform (manager, *dataModule);
                ticks.push_back ({ processor->getInputGain(), processor->getOutputGain(), processor->isAudioMuted() });

                if (done)
                    break;
            }

            return ticks;
        }

        std::unique_ptr<GainChangeCue> gainCue (juce::int64 fadeTime, float in, float out, bool mute)
        {
            auto cue = std::make_unique<GainChangeCue>();
            cue->setPluginId (processorCueProcessorId);
            cue->setFadeTime (fadeTime);
            cue->setTargets (in, out, mute);
            return cue;
        }

        CueListManager& manager { dataModule->getCueListManager() };
        std::shared_ptr<StubProcessor> processor;
    };
}

//==============================================================================
// 100 ms: each gain moves in 19 equal steps, reaches its target on the nineteenth tick, stays on the
// twentieth, and the mute comes with the twenty-first, which ends the cue.
TEST_F (ProcessorCueTest, GainRampsInEqualStepsThenMutes)
{
    auto cue = gainCue (100, 0.0f, 2.0f, true);
    processor->takeFeedback();
    const auto ticks = run (*cue);

    ASSERT_EQ (ticks.size(), 21u);

    for (int tick = 1; tick <= 19; ++tick)
    {
        const auto& t = ticks[(size_t) tick - 1];
        EXPECT_NEAR (t.in, 1.0f - (float) tick / 19.0f, 1.0e-5f) << tick;
        EXPECT_NEAR (t.out, 1.0f + (float) tick / 19.0f, 1.0e-5f) << tick;
        EXPECT_FALSE (t.muted) << "the mute waits for the end";
    }

    for (size_t i : { 18u, 19u, 20u })
    {
        EXPECT_EQ (ticks[i].in, 0.0f) << i;
        EXPECT_EQ (ticks[i].out, 2.0f) << i;
    }

    EXPECT_FALSE (ticks[19].muted);
    EXPECT_TRUE (ticks[20].muted);

    // Every step goes out to the controllers on the gains' controls.
    const auto feedback = processor->takeFeedback();
    const auto count = [&] (int id) { return std::count_if (feedback.begin(), feedback.end(), [id] (auto& f) { return f.first == id; }); };
    EXPECT_GE (count (VmProcessorBase::inputGainControl), 19);
    EXPECT_GE (count (VmProcessorBase::outputGainControl), 19);
}

// Fade times that are no multiple of the tick land without overshoot; a fade of 0 sets everything at
// once; an input already at its target stays put while the output ramps.
TEST_F (ProcessorCueTest, GainRampEdges)
{
    {
        auto cue = gainCue (12, 1.0f, 0.3f, false);
        const auto ticks = run (*cue);
        ASSERT_EQ (ticks.size(), 4u);
        EXPECT_NEAR (ticks[0].out, 1.0f - 0.7f * 5.0f / 7.0f, 1.0e-5f);
        EXPECT_EQ (ticks[1].out, 0.3f) << "limited to the target";
        EXPECT_EQ (ticks[2].out, 0.3f);

        for (const auto& t : ticks)
            EXPECT_EQ (t.in, 1.0f) << "an input at its target never moves";
    }

    {
        auto cue = gainCue (0, 0.5f, 0.25f, true);
        const auto ticks = run (*cue);
        ASSERT_EQ (ticks.size(), 1u);
        EXPECT_EQ (ticks[0].in, 0.5f);
        EXPECT_EQ (ticks[0].out, 0.25f);
        EXPECT_TRUE (ticks[0].muted);
    }
}

// A gain moved by someone else during the ramp is led from there to the target in the ticks left.
TEST_F (ProcessorCueTest, GainRampFollowsAnOutsideChange)
{
    auto cue = gainCue (100, 1.0f, 0.0f, false);
    cue->start (*dataModule);
    EXPECT_NEAR (cue->getOutputStep(), -1.0f / 20.0f, 1.0e-6f) << "prepared at GO";

    for (int i = 0; i < 9; ++i)
        cue->perform (manager, *dataModule);

    processor->setOutputGain (3.0f, false);
    cue->perform (manager, *dataModule);
    EXPECT_NEAR (processor->getOutputGain(), 3.0f - 3.0f / 10.0f, 1.0e-5f);

    // The ramp has ten steps left: a few more than that are a ramp that never ends.
    auto steps = 0;

    while (! cue->perform (manager, *dataModule) && steps < 100)
        ++steps;

    EXPECT_LT (steps, 100) << "the ramp never ended";
    EXPECT_EQ (processor->getOutputGain(), 0.0f);
}

// A gain cue read from a file (a project or a cue list) whose gains are no number, or lie beyond a
// float, ramps to unity; other gains, beyond the knobs' 0 to 4 too, are ramped to as stored.
TEST_F (ProcessorCueTest, StoredGainsThatAreNoNumberRampToUnity)
{
    struct Case { double stored; float gain; };
    const Case cases[] = { { std::numeric_limits<double>::quiet_NaN(), 1.0f }, { std::numeric_limits<double>::infinity(), 1.0f },
                           { -std::numeric_limits<double>::infinity(), 1.0f }, { 1.0e300, 1.0f }, { 6.0, 6.0f },
                           { 2.5, 2.5f }, { 0.0, 0.0f } };

    for (const auto& c : cases)
    {
        juce::ValueTree tree ("VMCue");
        gainCue (0, 1.0f, 1.0f, false)->writeToValueTree (tree);
        tree.setProperty (CueIDs::inputGain, c.stored, nullptr).setProperty (CueIDs::outputGain, c.stored, nullptr);

        GainChangeCue cue;
        cue.readFromValueTree (tree, true);
        processor->setInputGain (1.0f, false);
        processor->setOutputGain (1.0f, false);
        const auto ticks = run (cue);

        ASSERT_FALSE (ticks.empty()) << c.stored;
        EXPECT_EQ (ticks.back().in, c.gain) << c.stored;
        EXPECT_EQ (ticks.back().out, c.gain) << c.stored;
    }
}

// Isolated, removed or never found: the cue ends at its first tick and changes nothing.
TEST_F (ProcessorCueTest, IsolatedOrMissingProcessorsAreLeftAlone)
{
    processor->setIsolated (true, false);
    auto cue = gainCue (100, 0.0f, 0.0f, true);
    auto ticks = run (*cue);
    ASSERT_EQ (ticks.size(), 1u);
    EXPECT_EQ (ticks[0].in, 1.0f);
    EXPECT_EQ (ticks[0].out, 1.0f);
    EXPECT_FALSE (ticks[0].muted);
    processor->setIsolated (false, false);

    cue->setPluginId (424242);
    ticks = run (*cue);
    EXPECT_EQ (cue->getTarget(), nullptr);
    EXPECT_EQ (ticks.size(), 1u);
    EXPECT_EQ (cue->getInputStep(), 0.0f);
    EXPECT_EQ (processor->getInputGain(), 1.0f);

    // A processor removed after GO: the weak target no longer holds it.
    PluginStateCue state;
    state.setPluginId (processorCueProcessorId);
    state.setStates ({ false, true, true, true });
    state.start (*dataModule);
    EXPECT_EQ (state.getTarget(), processor);

    router.removeNode (processorCueProcessorId);
    dataModule->getProcessorManager().processorRemoved (*processor);
    std::weak_ptr<StubProcessor> watch = processor;
    processor = nullptr;
    ASSERT_TRUE (watch.expired()) << "the cue holds no strong reference";
    EXPECT_TRUE (state.perform (manager, *dataModule));
    EXPECT_EQ (state.getTarget(), nullptr);
}

//==============================================================================
// The state cue sets all four states at once and tells the processor's listeners.
TEST_F (ProcessorCueTest, StateCueSetsAllFourStates)
{
    auto other = addProcessor (processorCueOtherId);
    StateListener listener;
    processor->addListener (&listener);

    PluginStateCue cue;
    cue.setPluginId (processorCueProcessorId);
    cue.setStates ({ false, true, true, true });
    run (cue);

    EXPECT_FALSE (processor->isProcessingEnabled());
    EXPECT_TRUE (processor->isBypassed());
    EXPECT_TRUE (processor->isAudioMuted());
    EXPECT_TRUE (processor->getMidiProperties().midiMute.load());
    EXPECT_FALSE (other->getMidiProperties().midiMute.load()) << "no other processor is touched";

    ASSERT_GE (listener.calls.size(), 2);
    EXPECT_EQ (listener.calls.joinIntoString (" ").fromLastOccurrenceOf ("changed", true, false), "changed state");

    processor->removeListener (&listener);
}

//==============================================================================
// The route cue replaces the processor's audio connections by its patch and sets the mute; its MIDI
// connections and the connections of other nodes stay.
TEST_F (ProcessorCueTest, RouteCueRecallsItsPatch)
{
    addProcessor (processorCueOtherId);
    addProcessor (processorCueIsolatedId);
    ASSERT_TRUE (connect (processorCueProcessorId, 0, processorCueOtherId, 0));
    ASSERT_TRUE (connect (processorCueIsolatedId, 1, processorCueProcessorId, 1));
    ASSERT_TRUE (connect (processorCueProcessorId, midi, processorCueOtherId, midi));
    ASSERT_TRUE (connect (processorCueIsolatedId, 0, processorCueOtherId, 1));

    AudioRouteCue cue;
    cue.setPluginId (processorCueProcessorId);
    cue.setAudioMute (true);
    cue.getAudioPatch().addConnection (processorCueProcessorId, 1, processorCueOtherId, 1);

    run (cue);
    EXPECT_FALSE (has (processorCueProcessorId, 0, processorCueOtherId, 0));
    EXPECT_FALSE (has (processorCueIsolatedId, 1, processorCueProcessorId, 1));
    EXPECT_TRUE (has (processorCueProcessorId, 1, processorCueOtherId, 1));
    EXPECT_TRUE (has (processorCueProcessorId, midi, processorCueOtherId, midi));
    EXPECT_TRUE (has (processorCueIsolatedId, 0, processorCueOtherId, 1)) << "other nodes' connections stay";
    EXPECT_TRUE (processor->isAudioMuted());
}

// An empty patch disconnects the processor completely, except from isolated processors, whose
// connections no automated recall touches.
TEST_F (ProcessorCueTest, RouteCueKeepsConnectionsOfIsolatedProcessors)
{
    addProcessor (processorCueOtherId);
    addProcessor (processorCueOtherId + 10);
    auto isolatedSource = addProcessor (processorCueIsolatedId);
    auto isolatedDest = addProcessor (processorCueIsolatedId + 1);
    ASSERT_TRUE (connect (processorCueProcessorId, 0, processorCueOtherId, 0));
    ASSERT_TRUE (connect (processorCueOtherId + 10, 1, processorCueProcessorId, 1));
    ASSERT_TRUE (connect (processorCueProcessorId, 1, processorCueIsolatedId + 1, 1));
    ASSERT_TRUE (connect (processorCueIsolatedId, 0, processorCueProcessorId, 0));
    isolatedSource->setIsolated (true, false);
    isolatedDest->setIsolated (true, false);

    AudioRouteCue cue;
    cue.setPluginId (processorCueProcessorId);
    run (cue);

    EXPECT_FALSE (has (processorCueProcessorId, 0, processorCueOtherId, 0));
    EXPECT_FALSE (has (processorCueOtherId + 10, 1, processorCueProcessorId, 1));
    EXPECT_TRUE (has (processorCueProcessorId, 1, processorCueIsolatedId + 1, 1));
    EXPECT_TRUE (has (processorCueIsolatedId, 0, processorCueProcessorId, 0));
    EXPECT_EQ (router.getConnections().size(), 2);
}

TEST_F (ProcessorCueTest, RouteCueIsNamedAfterItsProcessorOnceFound)
{
    processor->setName ("Reverb", false);
    AudioRouteCue cue;
    EXPECT_EQ (cue.getDefaultName(), "");
    cue.updateDefaultName();
    EXPECT_EQ (cue.getDefaultName(), "Re-Route Audio");

    cue.setPluginId (processorCueProcessorId);
    cue.start (*dataModule);
    cue.updateDefaultName();
    EXPECT_EQ (cue.getDefaultName(), "Change routing on Reverb");
}

//==============================================================================
// Fired from a list, the cue runs on the engine's ticks and its list ends it.
TEST_F (ProcessorCueTest, AGainCueFiredFromAListRunsToTheEnd)
{
    auto& list = *manager.addCueList();
    auto* cue = gainCue (50, 0.5f, 0.5f, false).release();
    list.insertCue (cue, 0, false);

    list.fireCue (cue, true);
    ASSERT_TRUE (dispatchMessagesUntil ([&] { return list.getNumRunningCues() == 0; }, 20000));
    EXPECT_EQ (processor->getInputGain(), 0.5f);
    EXPECT_EQ (processor->getOutputGain(), 0.5f);
}
