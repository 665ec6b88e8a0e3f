/*
 * Checks how the base class of the plug-in editors follows the processor selected in the window
 * manager. A recording subclass logs the four hooks in the order they are called, and the tests
 * compare that log after dispatching messages. Moving between processors gives detach, attach and
 * then show or empty; losing the processor gives detach and empty.
 */
#include "PluginWindowFixture.h"

#include "ui/plugins/PluginEditorBase.h"

using namespace viewsettest;

namespace
{
    /** Records the base's calls in order. */
    struct RecordingEditor  : public PluginEditorBase
    {
        RecordingEditor (PluginWindowManager& m, DataModule& dm, bool anyProcessor)
            : PluginEditorBase (m, dm)
        {
            // Decides what happens with a chain: when false the editor attaches to it but stays
            // empty, when true it shows the chain as it would a plug-in.
            followsAnyProcessor = anyProcessor;
        }

        void updateForProcessor() override      { calls.add ("show " + processor->getName()); }
        void updateForNoProcessor() override    { calls.add ("empty"); }
        void attachToProcessor() override       { calls.add ("attach " + processor->getName()); }
        // Reads the name from processor, so the base must call this hook while the old processor
        // is still set.
        void detachFromProcessor() override     { calls.add ("detach " + processor->getName()); }

        juce::StringArray take()
        {
            velmora::test::dispatchMessages();
            // Hands over the log and leaves it empty, so a call covers just what happened since
            // the previous one.
            return std::exchange (calls, {});
        }

        VmProcessorBase* shownPlugin() const    { return plugin.get(); }
        VmProcessorBase* shown() const          { return processor.get(); }

        juce::StringArray calls;
    };

    using PluginEditorBaseTest = PluginWindowFixture;
}

TEST_F (PluginEditorBaseTest, FollowsTheSelectionAndShowsChainsOnlyWhenAsked)
{
    auto a = addPlugin ("Alpha");
    auto chain = addChain();
    chain->setName ("Bus", false);

    RecordingEditor pluginsOnly (windows(), *dataModule, false);
    RecordingEditor anyProcessor (windows(), *dataModule, true);

    windows().selectProcessor (a->getUid());
    EXPECT_EQ (pluginsOnly.take(), juce::StringArray ("attach Alpha", "show Alpha"));
    EXPECT_EQ (pluginsOnly.shownPlugin(), a.get());
    EXPECT_EQ (anyProcessor.take(), juce::StringArray ("attach Alpha", "show Alpha"));

    // A chain in an editor of plug-ins only: it listens and attaches, then shows the empty state.
    windows().selectProcessor (chain->getUid());
    EXPECT_EQ (pluginsOnly.take(), juce::StringArray ("detach Alpha", "attach Bus", "empty"));
    EXPECT_EQ (pluginsOnly.shown(), chain.get());
    EXPECT_EQ (pluginsOnly.shownPlugin(), nullptr);
    EXPECT_EQ (anyProcessor.take(), juce::StringArray ("detach Alpha", "attach Bus", "show Bus"));

    // It listens to the chain: an attached instance (structure change 0) shows the processor again.
    chain->callListeners ([&] (vmProcessorListener& l) { l.processorStructureChanged (chain.get(), 0); });
    // Change 2 leaves no trace: the log below has a single "show Bus", from the call with 0.
    chain->callListeners ([&] (vmProcessorListener& l) { l.processorStructureChanged (chain.get(), 2); });
    EXPECT_EQ (anyProcessor.take(), juce::StringArray ("show Bus"));
    // Empties this log as well, so the next comparison starts at the deselection.
    pluginsOnly.take();

    // Uid 0 selects no processor.
    windows().selectProcessor (0);
    EXPECT_EQ (pluginsOnly.take(), juce::StringArray ("detach Bus", "empty"));
    EXPECT_EQ (pluginsOnly.shown(), nullptr);
    anyProcessor.take();

    // No longer listening to the chain.
    chain->callListeners ([&] (vmProcessorListener& l) { l.processorStructureChanged (chain.get(), 0); });
    EXPECT_TRUE (anyProcessor.take().isEmpty());

    // Another broadcaster's change message is ignored.
    juce::ChangeBroadcaster other;
    anyProcessor.changeListenerCallback (&other);
    EXPECT_TRUE (anyProcessor.take().isEmpty());

    processors().getChainManager().removeChain (chain);
}

TEST_F (PluginEditorBaseTest, ARemovedChainLeavesTheEditorsEmpty)
{
    auto chain = addChain();
    chain->setName ("Bus", false);
    RecordingEditor editor (windows(), *dataModule, true);

    windows().selectProcessor (chain->getUid());
    // Drops the attach and show calls, which are not of interest here.
    editor.take();

    // The chain is still selected when it is removed, so the editor has to let go of it without a
    // new selection being made.
    processors().getChainManager().removeChain (chain);
    EXPECT_EQ (editor.take(), juce::StringArray ("detach Bus", "empty")) << "the editor no longer edits the chain";
    EXPECT_EQ (editor.shown(), nullptr);
}
