/*
 * Gives panel tests a working data module with real chains, plug-ins and snapshots instead of
 * mocks. The constructor installs the snapshot list, points the global undo manager at the
 * fixture's own and registers a change counter; the destructor takes these links down again while
 * the members still exist. SetUp then looks up the gain plug-in type that every added plug-in is
 * made from, so tests build their processors in the test body. Tests go through the helpers to add
 * processors and snapshots, read a processor's filter state and make the mouse events they pass to
 * tree items.
 */
#pragma once

#include <gtest/gtest.h>

#include "app/AppGlobals.h"
#include "app/DataModule.h"
#include "app/DispatchMessages.h"
#include "processors/ChainManager.h"
#include "processors/GlobalSnapshotList.h"
#include "processors/PluginContainer.h"
#include "processors/ProcessorManager.h"
#include "processors/TestPluginTypes.h"
#include "processors/ChainRig.h"

namespace filtertest
{
    /** Counts the list's notifications that the snapshots changed. */
    struct ChangeLog  : public GlobalSnapshotListener
    {
        void globalSnapshotRemoved (GlobalSnapshot*) override            {}
        void globalSnapshotsChanged() override                           { ++changes; }
        void globalSnapshotsCleared() override                           {}
        void globalSnapshotRecalled (GlobalSnapshot*, int) override      {}

        /* Returns the count since the last take and resets it, so a test can discard the changes
           made by its own setup before it acts. */
        int take()                                                       { return std::exchange (changes, 0); }

        int changes = 0;
    };

    /** A data module with its global snapshot list and the application's undo manager, chains and
        plug-ins of the in-tree gain plug-in, and real snapshots of them. */
    class SnapshotFilterFixture  : public ::testing::Test
    {
    protected:
        SnapshotFilterFixture()
        {
            /* The list must be installed first, because list() dereferences it on the next lines. */
            dataModule->setGlobalSnapshotList (std::make_unique<GlobalSnapshotList> (*dataModule));
            undoManager = &undo;
            list().addGlobalSnapshotListener (&changeLog);
        }

        ~SnapshotFilterFixture() override
        {
            list().removeGlobalSnapshotListener (&changeLog);
            chains().removeAllChains();

            /* Iterates over a copy, since removeProcessor changes the set of plug-ins while the
               loop runs. */
            for (const auto& plugin : juce::Array<std::shared_ptr<VmProcessorBase>> (processors().getPlugins()))
                processors().removeProcessor (plugin);

            /* The global must not outlive the undo member it points to. */
            undoManager = nullptr;
        }

        void SetUp() override
        {
            gainType = processortest::addKnownTestPlugin (*dataModule, "VelmoraTestGain");

            /* Skipping here, not in the constructor, keeps the test body from running with a null
               gainType, which addPlugin dereferences. */
            if (gainType == nullptr)
                GTEST_SKIP() << "the in-tree test plug-ins were not built";
        }

        ProcessorManager& processors()          { return dataModule->getProcessorManager(); }
        ChainManager& chains()                  { return processors().getChainManager(); }
        GlobalSnapshotList& list()              { return *dataModule->getGlobalSnapshotList(); }

        std::shared_ptr<ProcessorChain> addChain (const juce::String& name)
        {
            return processortest::addStereoChain (chains(), name);
        }

        /** A gain plug-in at the end of the chain, or a free one without a chain. */
        std::shared_ptr<PluginContainer> addPlugin (const juce::String& name, ProcessorChain* chain = nullptr)
        {
            auto plugin = processors().createPlugin (*gainType, 0, chain, false);
            EXPECT_NE (plugin, nullptr);

            /* An ASSERT cannot be used in a function that returns a value, so the failure is
               recorded above and an empty pointer returned. */
            if (plugin == nullptr)
                return {};

            plugin->setName (name, false);

            /* Creating the plug-in with a chain does not yet list it there; this call does, with
               -1 meaning the end. */
            if (chain != nullptr)
                chain->addProcessor (plugin, -1);

            return plugin;
        }

        GlobalSnapshot* addSnapshot (const juce::String& name)
        {
            auto text = name;
            return list().addNewSnapshot (text);
        }

        static int stateOf (GlobalSnapshot& snapshot, const VmProcessorBase& processor)
        {
            return SnapshotFilter::getProcessorFilterState (snapshot.getFilter().getFilterTree(), processor.getUid());
        }

        DataModule::Ptr dataModule { new DataModule() };
        juce::UndoManager undo;
        ChangeLog changeLog;
        std::unique_ptr<juce::PluginDescription> gainType;
    };

    /** A left-button (or right-button) click at x on an item, as the tree hands it over. */
    inline juce::MouseEvent clickAt (juce::Component& component, float x, bool rightButton = false)
    {
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        const juce::Point<float> point (x, 5.0f);
        const auto now = juce::Time::getCurrentTime();
        const juce::ModifierKeys mods (rightButton ? juce::ModifierKeys::rightButtonModifier
                                                   : juce::ModifierKeys::leftButtonModifier);

        /* Press and current position are the same point and the drag flag is false, so the event
           reads as a single click without movement. */
        return { source, point, mods, juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                 &component, &component, now, point, now, 1, false };
    }
}
