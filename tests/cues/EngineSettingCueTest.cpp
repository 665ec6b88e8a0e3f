// Cues that change engine settings: tempo ramps, MIDI mutes and MIDI routing.

#include "engine/RouterFixture.h"
#include "cues/CueListManager.h"
#include "cues/MidiMuteCue.h"
#include "cues/MidiRouteCue.h"
#include "cues/TempoChangeCue.h"
#include "engine/GraphProcessor.h"
#include "engine/PatchContainer.h"
#include "processors/MidiProperties.h"
#include "processors/vmProcessorListener.h"

using namespace velmora::test;

namespace
{
    constexpr int processorId = 100001, otherId = 100002, patchTargetId = 100003, isolatedId = 100004,
                  sourceId = 100005, isolatedTargetId = 100006, isolatedSourceId = 100007;

    struct CallRecorder  : public vmProcessorListener
    {
        void processorChanged (VmProcessorBase*) override        { calls.add ("changed"); }
        void processingStateChanged (VmProcessorBase*) override  { calls.add ("state"); }
        juce::StringArray calls;
    };

    struct EngineSettingCueTest  : public RouterFixture
    {
        CueListManager& manager { dataModule->getCueListManager() };
        GraphProcessor& transport { dataModule->getAudioCore().getGraphProcessor() };
    };
}

//==============================================================================
// Each call is one 5 ms tick: the tempo moves by (target - start) / (fade div 5) and stops at the
// target; the time signature comes with the first call; the cue is done on the call after the fade.
TEST_F (EngineSettingCueTest, TempoRampsInStepsAndStopsAtTheTarget)
{
    struct Case
    {
        const char* name;
        double startTempo;
        float targetTempo;
        juce::int64 fadeTime;
        std::vector<double> tempos;   // after each call that is not done
    };

    const Case cases[] = {
        { "rising",             120.0, 140.0f, 12, { 130.0, 140.0, 140.0 } },
        { "falling",            140.0, 100.0f, 20, { 130.0, 120.0, 110.0, 100.0 } },
        { "same tempo",         120.0, 120.0f, 10, { 120.0, 120.0 } },
        { "shorter than a tick", 120.0, 150.0f, 3, { 150.0 } },
    };

    for (const auto& c : cases)
    {
        transport.setTempoAndTimeSignature (4, 4, c.startTempo);

        TempoChangeCue cue;
        cue.setTempoAndTimeSignature (c.targetTempo, 3, 8);
        cue.setFadeTime (c.fadeTime);
        cue.start (*dataModule);

        for (size_t i = 0; i < c.tempos.size(); ++i)
        {
            EXPECT_FALSE (cue.perform (manager, *dataModule)) << c.name << " call " << i;
            EXPECT_NEAR (transport.tempoBpm.load(), c.tempos[i], 1.0e-4) << c.name << " call " << i;
            EXPECT_EQ (transport.timeSigNumerator.load(), 3) << c.name;
            EXPECT_EQ (transport.timeSigDenominator.load(), 8) << c.name;
        }

        transport.setTempoAndTimeSignature (5, 4, 77.0);
        EXPECT_TRUE (cue.perform (manager, *dataModule)) << c.name;
        EXPECT_EQ (transport.tempoBpm.load(), 77.0) << c.name;
        EXPECT_EQ (transport.timeSigNumerator.load(), 5) << c.name;
    }
}

// Without a fade tempo and time signature are set in one call; a tempo of 0 changes nothing.
TEST_F (EngineSettingCueTest, TempoWithoutFadeSetsAllAtOnce)
{
    transport.setTempoAndTimeSignature (4, 4, 120.0);

    TempoChangeCue cue;
    cue.setTempoAndTimeSignature (90.0f, 7, 8);
    cue.start (*dataModule);
    EXPECT_TRUE (cue.perform (manager, *dataModule));
    EXPECT_EQ (transport.tempoBpm.load(), 90.0);
    EXPECT_EQ (transport.timeSigNumerator.load(), 7);

    cue.setTempoAndTimeSignature (0.0f, 2, 2);
    cue.start (*dataModule);
    EXPECT_TRUE (cue.perform (manager, *dataModule));
    EXPECT_EQ (transport.tempoBpm.load(), 90.0);
    EXPECT_EQ (transport.timeSigNumerator.load(), 7);
}

//==============================================================================
// Each listed processor gets its mute and its listeners hear of it; processors that are gone or
// isolated are skipped.
TEST_F (EngineSettingCueTest, MidiMuteSetsTheListedProcessors)
{
    auto muted = addProcessor (processorId);
    auto unmuted = addProcessor (otherId);
    auto isolated = addProcessor (isolatedId);
    unmuted->setMidiMuted (true, false, false);
    isolated->setIsolated (true, false);

    CallRecorder recorder;
    muted->addListener (&recorder);

    MidiMuteCue cue;
    cue.setMuteStates ({ { processorId, true }, { otherId, false }, { isolatedId, true }, { 999u, true } });
    cue.start (*dataModule);
    EXPECT_TRUE (cue.perform (manager, *dataModule));
    muted->removeListener (&recorder);

    EXPECT_TRUE (muted->isMidiMuted());
    EXPECT_FALSE (unmuted->isMidiMuted());
    EXPECT_FALSE (isolated->isMidiMuted());
    EXPECT_EQ (recorder.calls, juce::StringArray ({ "changed", "state" }));
}

//==============================================================================
// With the patch recalled: the processor's MIDI connections in and out go, except those to and from an
// isolated processor; the stored patch is added, except into an isolated processor; channels, thru,
// mute, modifiers, filter and key zone come from the cue.
TEST_F (EngineSettingCueTest, MidiRouteRecallsPatchAndSettings)
{
    auto processor = addProcessor (processorId);
    addProcessor (otherId);
    addProcessor (patchTargetId);
    addProcessor (sourceId);
    auto isolated = addProcessor (isolatedId);
    auto isolatedTarget = addProcessor (isolatedTargetId);

    ASSERT_TRUE (connect (processorId, midi, otherId, midi));
    ASSERT_TRUE (connect (processorId, midi, isolatedId, midi));
    ASSERT_TRUE (connect (sourceId, midi, processorId, midi));
    auto isolatedSource = addProcessor (isolatedSourceId);
    ASSERT_TRUE (connect (isolatedSourceId, midi, processorId, midi));
    isolated->setIsolated (true, false);
    isolatedTarget->setIsolated (true, false);
    isolatedSource->setIsolated (true, false);

    auto& props = processor->getMidiProperties();
    props.midiThru = true;

    MidiRouteCue cue;
    cue.setPluginId (processorId);
    cue.getMidiPatch().addConnection (processorId, midi, patchTargetId, midi);
    cue.getMidiPatch().addConnection (processorId, midi, isolatedTargetId, midi);

    auto& stored = cue.getMidiProps();
    stored.setMidiChannels ({ 2, 5 });
    stored.midiMute = true;
    stored.modifiers.transpose = 7;
    stored.filter.enabled = true;
    stored.keyZone.enabled = true;
    stored.keyZone.lowerNote = 40;

    CallRecorder recorder;
    processor->addListener (&recorder);
    cue.start (*dataModule);
    EXPECT_TRUE (cue.perform (manager, *dataModule));
    processor->removeListener (&recorder);

    EXPECT_FALSE (has (processorId, midi, otherId, midi));
    EXPECT_TRUE (has (processorId, midi, isolatedId, midi));
    EXPECT_FALSE (has (sourceId, midi, processorId, midi));
    EXPECT_TRUE (has (isolatedSourceId, midi, processorId, midi)) << "an isolated source keeps its connection, as for audio";
    EXPECT_TRUE (has (processorId, midi, patchTargetId, midi));
    EXPECT_FALSE (has (processorId, midi, isolatedTargetId, midi));

    EXPECT_EQ (props.getMidiChannels(), juce::Array<int> ({ 2, 5 }));
    EXPECT_TRUE (props.notesOffPending.load());
    EXPECT_FALSE (props.midiThru.load());
    EXPECT_TRUE (props.thruSwitchedOff.load());
    EXPECT_TRUE (processor->isMidiMuted());
    EXPECT_EQ (props.modifiers.transpose.load(), 7);
    EXPECT_TRUE (props.filter.enabled.load());
    EXPECT_TRUE (props.keyZone.enabled.load());
    EXPECT_EQ (props.keyZone.lowerNote.load(), 40);
    EXPECT_EQ (recorder.calls, juce::StringArray ({ "changed", "state" }));
}

// Only the switched-on parts are recalled: with just the mute, connections, channels and the other
// settings stay; a missing or isolated target is left alone.
TEST_F (EngineSettingCueTest, MidiRouteRecallsOnlyWhatIsSwitchedOn)
{
    auto processor = addProcessor (processorId);
    addProcessor (otherId);
    ASSERT_TRUE (connect (processorId, midi, otherId, midi));
    processor->getMidiProperties().setMidiChannels ({ 1 });

    MidiRouteCue cue;
    cue.setPluginId (processorId);
    cue.getMidiProps().midiMute = true;
    cue.getMidiProps().modifiers.transpose = 3;
    cue.setRecallPatch (false);
    cue.setRecallModifiers (false);
    cue.setRecallFilters (false);
    cue.setRecallZones (false);

    cue.start (*dataModule);
    EXPECT_TRUE (cue.perform (manager, *dataModule));
    EXPECT_TRUE (has (processorId, midi, otherId, midi));
    EXPECT_EQ (processor->getMidiProperties().getMidiChannels(), juce::Array<int> ({ 1 }));
    EXPECT_TRUE (processor->isMidiMuted());
    EXPECT_EQ (processor->getMidiProperties().modifiers.transpose.load(), 0);

    processor->setMidiMuted (false, false, false);
    processor->setIsolated (true, false);
    cue.start (*dataModule);
    EXPECT_TRUE (cue.perform (manager, *dataModule));
    EXPECT_FALSE (processor->isMidiMuted());

    cue.setPluginId (999);
    cue.start (*dataModule);
    EXPECT_TRUE (cue.perform (manager, *dataModule));
}
