// Snapshot cues on a real plug-in (the in-tree gain plug-in): the morph in equal 5 ms steps, the
// final recall, and the hand-over of control between cues and recalls.

#include <gtest/gtest.h>

#include "processors/TestPluginTypes.h"
#include "processors/TestProcessor.h"

#include "app/DataModule.h"
#include "cues/CueListManager.h"
#include "cues/GlobalSnapshotCue.h"
#include "cues/PluginSnapshotCue.h"
#include "processors/GlobalSnapshot.h"
#include "processors/GlobalSnapshotList.h"
#include "processors/PluginContainer.h"
#include "processors/PluginSnapshot.h"
#include "processors/ProcessorManager.h"

namespace
{
    class SnapshotCueTest  : public processortest::ProcessorFixture
    {
    protected:
        void SetUp() override
        {
            gainType = processortest::addKnownTestPlugin (getDataModule(), "VelmoraTestGain");

            if (gainType == nullptr)
                GTEST_SKIP() << "the in-tree test plug-ins were not built";

            plugin = manager().createPlugin (*gainType, 0, nullptr, false);
            ASSERT_NE (plugin, nullptr);
            ASSERT_GT (plugin->getControllableParameters().size(), 0);

            loud = capture ("Loud", 0.8f);
            soft = capture ("Soft", 0.4f);
            setGain (0.2f);
        }

        void TearDown() override
        {
            getDataModule().setGlobalSnapshotList (nullptr);

            if (plugin != nullptr)
                manager().removeProcessor (plugin);

            plugin.reset();
        }

        ProcessorManager& manager()             { return getDataModule().getProcessorManager(); }
        CueListManager& cues()                  { return getDataModule().getCueListManager(); }
        SnapshotListBase& snapshots()           { return plugin->getSnapshotList(); }

        juce::AudioProcessorParameter& gain()   { return *plugin->getControllableParameters()[0]; }
        void setGain (float value)              { gain().setValue (value); }
        float getGain()                         { return gain().getValue(); }

        PluginSnapshot* capture (juce::String name, float value)
        {
            setGain (value);
            snapshots().addNewSnapshot (name);
            return dynamic_cast<PluginSnapshot*> (snapshots().getActiveSnapshot());
        }

        std::unique_ptr<PluginSnapshotCue> makeCue (PluginSnapshot* snapshot, juce::int64 fadeTime)
        {
            auto cue = std::make_unique<PluginSnapshotCue>();
            cue->setPluginId (plugin->getUid());
            cue->setSnapshot (snapshot);
            cue->setFadeTime (fadeTime);
            return cue;
        }

        /** GO as the engine does it: start, then begin on the message thread. */
        void fire (Cue& cue)
        {
            cue.start (getDataModule());
            cue.begin (getDataModule());
        }

        std::unique_ptr<juce::PluginDescription> gainType;
        std::shared_ptr<PluginContainer> plugin;
        PluginSnapshot* loud = nullptr;
        PluginSnapshot* soft = nullptr;
    };
}

//==============================================================================
// 12 ms: three calls of half the distance each (the value stays at the stored one from the second),
// then the fourth recalls the snapshot fully when the chunk is to be loaded, and without the chunk
// leaves what is there; an excluded parameter never moves. The cue controls the plug-in until it ends.
TEST_F (SnapshotCueTest, PluginSnapshotCueMorphsInHalfStepsThenRecalls)
{
    struct Case { bool loadChunks; bool excluded; std::vector<float> values; float afterEnd; };

    const Case cases[] = {
        { true,  false, { 0.5f, 0.8f, 0.8f }, 0.8f },
        { false, false, { 0.5f, 0.8f, 0.8f }, 0.1f },
        { true,  true,  { 0.2f, 0.2f, 0.2f }, 0.1f },
    };

    for (const auto& c : cases)
    {
        setGain (0.2f);
        auto cue = makeCue (loud, 12);
        cue->loadChunks = c.loadChunks;

        if (c.excluded)
            cue->excludedParameters[0] = true;

        fire (*cue);
        EXPECT_EQ (plugin->getControllingCue(), cue.get());
        EXPECT_EQ (snapshots().getActiveSnapshot(), loud);

        for (auto expected : c.values)
        {
            EXPECT_FALSE (cue->perform (cues(), getDataModule()));
            EXPECT_NEAR (getGain(), expected, 1.0e-3);
        }

        // Moved by hand after the morph: only a full recall puts the stored value back.
        setGain (0.1f);
        EXPECT_TRUE (cue->perform (cues(), getDataModule()));
        EXPECT_NEAR (getGain(), c.afterEnd, 1.0e-3) << c.loadChunks << c.excluded;
        EXPECT_EQ (plugin->getControllingCue(), nullptr);
    }
}

// Without a fade the snapshot is recalled in one call, and the cue is named after snapshot and
// plug-in once it has found them; a snapshot that is gone, a plug-in that is
// isolated, and a cue naming no plug-in end the cue at once without a change.
TEST_F (SnapshotCueTest, PluginSnapshotCueWithoutFadeOrTarget)
{
    auto cue = makeCue (soft, 0);
    EXPECT_EQ (cue->getDefaultName(), "");
    fire (*cue);
    EXPECT_TRUE (cue->perform (cues(), getDataModule()));
    EXPECT_NEAR (getGain(), 0.4f, 1.0e-3);

    cue->updateDefaultName();
    EXPECT_EQ (cue->getDefaultName(), "Recall Soft on " + plugin->getName());

    setGain (0.2f);
    plugin->setIsolated (true, false);
    fire (*cue);
    EXPECT_TRUE (cue->perform (cues(), getDataModule()));
    EXPECT_NEAR (getGain(), 0.2f, 1.0e-3);
    plugin->setIsolated (false, false);

    cue->setPluginId (plugin->getUid() + 1);
    fire (*cue);
    EXPECT_TRUE (cue->perform (cues(), getDataModule()));
    EXPECT_NEAR (getGain(), 0.2f, 1.0e-3);
}

// Recalling another snapshot of the plug-in by hand during the morph ends the cue at its next call,
// without the final recall; firing a second cue on the plug-in ends the run of the first.
TEST_F (SnapshotCueTest, AnotherRecallTakesThePluginOver)
{
    auto first = makeCue (loud, 100);
    fire (*first);
    EXPECT_FALSE (first->perform (cues(), getDataModule()));

    snapshots().recallSnapshot (snapshots().getSnapshots().indexOf (soft));
    EXPECT_TRUE (first->isInterrupted());
    EXPECT_TRUE (first->perform (cues(), getDataModule()));
    EXPECT_NEAR (getGain(), 0.4f, 1.0e-3);

    first = makeCue (loud, 100);
    auto second = makeCue (soft, 100);
    fire (*first);
    fire (*second);
    EXPECT_TRUE (first->isInterrupted());
    EXPECT_TRUE (first->isDone());
    EXPECT_FALSE (second->isInterrupted());
    EXPECT_EQ (plugin->getControllingCue(), second.get());
}

//==============================================================================
// A global snapshot cue morphs the plug-in in equal steps, then recalls the snapshot through the list,
// which makes it the active one, and releases the plug-in. An isolated plug-in is neither morphed nor
// recalled; a deleted snapshot ends the cue at once.
TEST_F (SnapshotCueTest, GlobalSnapshotCueMorphsThenRecallsThroughTheList)
{
    getDataModule().setGlobalSnapshotList (std::make_unique<GlobalSnapshotList> (getDataModule()));
    auto& list = *getDataModule().getGlobalSnapshotList();

    setGain (0.6f);
    juce::String name ("Act 2");
    auto* snapshot = list.addNewSnapshot (name);
    ASSERT_NE (snapshot, nullptr);
    setGain (0.2f);

    GlobalSnapshotCue cue;
    cue.setGlobalSnapshot (snapshot);
    cue.setFadeTime (10);
    EXPECT_EQ (cue.getDefaultName(), "Act 2");

    fire (cue);
    EXPECT_EQ (plugin->getControllingCue(), &cue);
    EXPECT_FALSE (cue.perform (cues(), getDataModule()));
    EXPECT_NEAR (getGain(), 0.4f, 1.0e-3);
    EXPECT_FALSE (cue.perform (cues(), getDataModule()));
    EXPECT_NEAR (getGain(), 0.6f, 1.0e-3);

    setGain (0.3f);
    EXPECT_TRUE (cue.perform (cues(), getDataModule()));
    EXPECT_NEAR (getGain(), 0.6f, 1.0e-3);
    EXPECT_EQ (list.getActiveSnapshot(), snapshot);
    EXPECT_EQ (plugin->getControllingCue(), nullptr);

    setGain (0.2f);
    plugin->setIsolated (true, false);
    fire (cue);
    EXPECT_FALSE (cue.perform (cues(), getDataModule()));
    EXPECT_FALSE (cue.perform (cues(), getDataModule()));
    EXPECT_TRUE (cue.perform (cues(), getDataModule()));
    EXPECT_NEAR (getGain(), 0.2f, 1.0e-3);
    plugin->setIsolated (false, false);

    list.removeSnapshot (snapshot);
    fire (cue);
    EXPECT_TRUE (cue.perform (cues(), getDataModule()));
    EXPECT_NEAR (getGain(), 0.2f, 1.0e-3);
}
