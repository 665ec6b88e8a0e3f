/*
 * Checks what a ChainSettingsContainer brings back to a chain when it is applied through a
 * SnapshotFilter: settings, name and plug-in order. SetUp captures a chain of three plug-ins and
 * then changes it, so a recall has something visible to undo. The tests apply the container under
 * different filters and compare the chain with the plugins vector, which keeps the captured order.
 * The global appSettings points at a temporary settings file for the length of a test.
 */
#include <gtest/gtest.h>

#include "processors/ChainManager.h"
#include "processors/ChainSettingsContainer.h"
#include "processors/PluginContainer.h"
#include "processors/ProcessorManager.h"
#include "processors/SnapshotFilter.h"
#include "processors/StatefulPlugin.h"
#include "processors/TestProcessor.h"
#include "app/AppGlobals.h"
#include "app/SettingsFile.h"
#include "app/SettingsKeys.h"
#include "app/SnapshotFilterIDs.h"
#include "app/UniqueId.h"

using containertest::StatefulPlugin;

namespace
{
    /** A chain of three plug-ins captured with its stored settings, then changed in every respect. */
    class ChainSettingsContainerTest  : public processortest::ProcessorFixture
    {
    protected:
        void SetUp() override
        {
            // TearDown sets the pointer to null rather than to an earlier value, so it has to be
            // free when a test starts.
            jassert (appSettings == nullptr);
            appSettings = &settingsFile;

            chain = chains().addChain ("Stored", false, {}, false, nullptr);

            ProcessorChain::ChainSettings stored;
            stored.name = "Stored";
            stored.busLayout.inputBuses.add (juce::AudioChannelSet::stereo());
            stored.busLayout.outputBuses.add (juce::AudioChannelSet::stereo());
            // These values differ from the ones in changeSettings, 5 ms against 0 and group 2
            // against 0, so a check can tell a recalled setting from one left alone.
            stored.delayMode = ProcessorChain::delayManual;
            stored.manualDelayMs = 5.0f;
            stored.delayGroup = 2;
            stored.muteAffectsInput = true;
            chain->applyChainSettings (stored, false, false);

            for (int i = 0; i < 3; ++i)
                plugins.push_back (addPlugin());

            // The capture has to come after the plug-ins are added and before the changes below,
            // or the container would hold the changed state and a recall would show nothing.
            container.captureFromProcessor (*chain);

            changeSettings();
            // Puts the last plug-in first: the order 0, 1, 2 becomes 2, 0, 1.
            chain->moveProcessor (0, plugins[2], false);
        }

        void TearDown() override
        {
            // The chains go while appSettings is still valid; the pointer is then cleared before
            // settingsFile is destroyed with the fixture.
            chains().removeAllChains();
            appSettings = nullptr;
        }

        ChainManager& chains()     { return getDataModule().getProcessorManager().getChainManager(); }

        /** Every setting a recall may bring back, changed from the stored one. */
        void changeSettings()
        {
            ProcessorChain::ChainSettings changed;
            // Starting from the current settings carries the bus layout over unchanged.
            chain->getChainSettings (changed);
            changed.name = "Changed";
            changed.delayMode = ProcessorChain::delayOff;
            changed.manualDelayMs = 0.0f;
            changed.delayGroup = 0;
            changed.muteAffectsInput = false;
            chain->applyChainSettings (changed, false, true);
        }

        std::shared_ptr<PluginContainer> addPlugin()
        {
            auto plugin = std::make_shared<PluginContainer> (getDataModule(), std::make_unique<StatefulPlugin> (1));
            plugin->setUid (createUniqueId());
            chain->addProcessor (plugin, -1);
            return plugin;
        }

        // Returns a copy of the pointers, so a result taken earlier stays as it was when the chain
        // is reordered. Comparing two results compares the identity of the containers, not their
        // contents.
        std::vector<std::shared_ptr<PluginContainer>> orderOfChain() const
        {
            return { chain->getProcessors().begin(), chain->getProcessors().end() };
        }

        // Must be declared before settingsFile, which is built from its path and, members being
        // destroyed in reverse, is gone before the temporary file is deleted.
        juce::TemporaryFile settingsPath { ".settings" };
        SettingsFile settingsFile { settingsPath.getFile() };
        std::shared_ptr<ProcessorChain> chain;
        // In the order of capture. It shares ownership, so a plug-in taken out of the chain stays
        // usable in a test.
        std::vector<std::shared_ptr<PluginContainer>> plugins;
        ChainSettingsContainer container;
    };

    // Each chain group of the filter keeps its part of the chain as it is, and only that part.
    TEST_F (ChainSettingsContainerTest, FilteredApplyFollowsTheChainFlags)
    {
        // The three bools say whether that part comes back from the capture; false means it keeps
        // its changed value.
        struct Case { std::vector<juce::Identifier> flags; bool settings, name, order; };

        const auto& settingsFlag = SnapshotFilterIDs::chainSettings;
        const auto& nameFlag = SnapshotFilterIDs::chainName;
        const auto& orderFlag = SnapshotFilterIDs::chainOrder;

        // No flag, each flag alone, then all three. With the name flag alone, for example, the
        // delay returns to 5 ms and the order to 0, 1, 2, while the name stays "Changed".
        const Case cases[] = { { {}, true, true, true },
                               { { settingsFlag }, false, true, true },
                               { { nameFlag }, true, false, true },
                               { { orderFlag }, true, true, false },
                               { { settingsFlag, nameFlag, orderFlag }, false, false, false } };

        const auto storedOrder = plugins;
        const auto changedOrder = orderOfChain();

        for (const auto& c : cases)
        {
            // An earlier case may have restored the stored state, so settings and order are
            // changed again before each apply.
            changeSettings();

            // Filling the places from the front leaves those already filled alone. From 0, 1, 2
            // the first move gives 2, 0, 1 and the other two change nothing.
            for (int i = 0; i < 3; ++i)
                chain->moveProcessor (i, changedOrder[(size_t) i], false);

            // A new filter per case keeps the flags of the previous one out.
            SnapshotFilter filter;

            for (const auto& flag : c.flags)
                filter.setGlobalFilterFlag (flag, 1);

            container.applyWithFilter (*chain, filter);

            const auto shown = juce::String (c.flags.size()) + " flags, first "
                             + (c.flags.empty() ? juce::String() : c.flags.front().toString());
            EXPECT_EQ (chain->getDelayMode(), c.settings ? ProcessorChain::delayManual : ProcessorChain::delayOff) << shown;
            EXPECT_FLOAT_EQ (chain->getManualDelayMs(), c.settings ? 5.0f : 0.0f) << shown;
            EXPECT_EQ (chain->getDelayGroup(), c.settings ? 2 : 0) << shown;
            EXPECT_EQ (chain->getMuteAffectsInput(), c.settings) << shown;
            EXPECT_EQ (chain->getName(), c.name ? "Stored" : "Changed") << shown;
            EXPECT_EQ (orderOfChain(), c.order ? storedOrder : changedOrder) << shown;
        }
    }

    // A plug-in removed since the capture is skipped; the others still take their stored places.
    TEST_F (ChainSettingsContainerTest, OrderSkipsPluginsThatAreGone)
    {
        // The chain stood at 2, 0, 1, so 2, 1 is left. The expected 1, 2 therefore shows a real
        // reordering around the gap.
        chain->removeProcessor (plugins[0]);

        SnapshotFilter filter;
        container.applyWithFilter (*chain, filter);

        EXPECT_EQ (orderOfChain(), (std::vector<std::shared_ptr<PluginContainer>> { plugins[1], plugins[2] }));
    }

    // With "gsDoBypassWhenNoData", a plug-in added after the capture ends bypassed and disabled whatever
    // the filter says; without it, and for the plug-ins the container knows, nothing of that changes.
    TEST_F (ChainSettingsContainerTest, PluginsWithoutDataAreBypassedAndDisabledOnlyWhenSet)
    {
        for (const auto bypassWhenNoData : { false, true })
        {
            appSettings->setValue (SettingsKeys::gsDoBypassWhenNoData, bypassWhenNoData);
            // SetUp has already captured, so the container has no data for this plug-in.
            const auto added = addPlugin();

            SnapshotFilter filter;

            // With these parts filtered out, a bypass seen below can only stem from the missing
            // data.
            for (const auto& flag : { SnapshotFilterIDs::chainSettings, SnapshotFilterIDs::chainName,
                                      SnapshotFilterIDs::chainOrder, SnapshotFilterIDs::bypassProcessing })
                filter.setGlobalFilterFlag (flag, 1);

            container.applyWithFilter (*chain, filter);

            EXPECT_EQ (added->isBypassed(), bypassWhenNoData);
            EXPECT_EQ (added->isProcessingEnabled(), ! bypassWhenNoData);

            for (const auto& plugin : plugins)
            {
                EXPECT_FALSE (plugin->isBypassed());
                EXPECT_TRUE (plugin->isProcessingEnabled());
            }

            // Brings the chain back to the three captured plug-ins, so the second pass again has a
            // single unknown one.
            chain->removeProcessor (added);
        }
    }
}
