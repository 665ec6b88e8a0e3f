#include "ProjectFixture.h"
#include "AlertAnswerer.h"
#include "../processors/TestPluginTypes.h"

#include "app/ProjectIDs.h"
#include "engine/AudioCore.h"
#include "processors/PluginContainer.h"
#include "processors/ProcessorManager.h"
#include "ui/library/MissingPluginsView.h"

#include <set>
#include <tuple>

using velmora::test::ProjectWithWindowsFixture;

namespace
{
    using ConnectionSet = std::set<std::tuple<int, int, int, int>>;

    /** A project of real in-tree VST3 plug-ins: a free gain and a free instrument, and a chain of two,
        patched from the hardware input through the free gain and the chain to the hardware output, the
        instrument playing into the chain too. */
    struct ProjectPlugins  : public ProjectWithWindowsFixture
    {
        void SetUp() override
        {
            gainType = processortest::addKnownTestPlugin (*dataModule, "VelmoraTestGain");
            monoType = processortest::addKnownTestPlugin (*dataModule, "VelmoraTestMono");
            noteType = processortest::addKnownTestPlugin (*dataModule, "VelmoraTestNoteLevel");

            if (gainType == nullptr || monoType == nullptr || noteType == nullptr)
                GTEST_SKIP() << "the in-tree test plug-ins are not built in "
                             << processortest::getTestPluginsFolder().getFullPathName();

            router().setHardwareChannelCounts (8, 8);
        }

        ProcessorManager& processors()              { return dataModule->getProcessorManager(); }
        ChainManager& chains()                      { return processors().getChainManager(); }
        AudioEngine::Router& router()               { return dataModule->getAudioCore().getRouter(); }

        std::shared_ptr<PluginContainer> freePlugin (const juce::PluginDescription& type)
        {
            auto plugin = processors().createPlugin (type, 0, nullptr, false);
            EXPECT_NE (plugin, nullptr);
            return plugin;
        }

        static void setFirstParameter (PluginContainer& plugin, float value)
        {
            plugin.getHostedInstance()->getParameters().getFirst()->setValueNotifyingHost (value);
        }

        static juce::MemoryBlock stateOf (PluginContainer& plugin)
        {
            juce::MemoryBlock state;
            plugin.getHostedInstance()->getStateInformation (state);
            return state;
        }

        /** Builds the project and returns its ids: free gain, free instrument, chain, chain plug-ins. */
        std::vector<juce::uint32> buildProject()
        {
            auto gain = freePlugin (*gainType);
            auto instrument = freePlugin (*noteType);

            ProcessorChain::ChainSettings settings;
            settings.name = "Vocals";
            settings.busLayout.inputBuses.add (juce::AudioChannelSet::stereo());
            settings.busLayout.outputBuses.add (juce::AudioChannelSet::stereo());
            auto chain = chains().addChain ("Vocals", false, {}, false, nullptr);
            chain->applyChainSettings (settings, false, false);

            for (const auto* type : { gainType.get(), monoType.get() })
                chain->addProcessor (processors().createPlugin (*type, 0, chain.get(), false), -1);

            gain->setOutputGain (0.5f, false);
            setFirstParameter (*gain, 0.25f);
            chain->getProcessors()[1]->setBypassed (true, false);
            setFirstParameter (static_cast<PluginContainer&> (*chain->getProcessors()[0]), 0.75f);
            instrument->setIsolated (true, false);

            const auto gainId = (int) gain->getUid();
            const auto chainId = (int) chain->getUid();
            const auto instrumentId = (int) instrument->getUid();

            for (int ch = 0; ch < 2; ++ch)
            {
                EXPECT_TRUE (router().addConnection (AudioEngine::Router::hardwareInputNodeId, gainId, ch, ch, true));
                EXPECT_TRUE (router().addConnection (gainId, chainId, ch, ch, true));
                EXPECT_TRUE (router().addConnection (chainId, AudioEngine::Router::hardwareOutputNodeId, ch, ch + 2, true));
                EXPECT_TRUE (router().addConnection (instrumentId, chainId, ch, ch, true));
            }

            return { gain->getUid(), instrument->getUid(), chain->getUid(),
                     chain->getProcessors()[0]->getUid(), chain->getProcessors()[1]->getUid() };
        }

        /** The connections that touch plug-ins or chains (the MIDI devices' own come and go with the
            machine's ports). */
        ConnectionSet projectConnections()
        {
            ConnectionSet result;

            for (const auto& c : router().getConnections())
                if (processors().getProcessorById ((juce::uint32) c.sourceNodeId) != nullptr
                     || processors().getProcessorById ((juce::uint32) c.destNodeId) != nullptr)
                    result.insert ({ c.sourceNodeId, c.sourceChannel, c.destNodeId, c.destChannel });

            return result;
        }

        /** Makes the element name a plug-in type that is no longer installed: no known type has its
            name, file or id. */
        static void retireType (juce::ValueTree element, const juce::String& name)
        {
            const auto retired = "VST3-" + name + "-5eed1e55-7e7e7e";
            element.setProperty (ProjectIDs::pluginTypeId, retired, nullptr);
            element.setProperty (ProjectIDs::pluginTypeName, name, nullptr);
            element.getChildWithName (ProjectIDs::plugin).getChildWithName ("PluginSnapshot")
                   .setProperty (ProjectIDs::pluginTypeId, retired, nullptr);
        }

        /** Writes the tree as the project file of that name, in place of any earlier one. */
        juce::File writeProject (const juce::ValueTree& root, const juce::String& name)
        {
            const auto file = projectFile (name);
            file.deleteFile();
            juce::FileOutputStream out (file);
            EXPECT_TRUE (out.openedOk());
            root.writeToStream (out);
            return file;
        }

        std::unique_ptr<juce::PluginDescription> gainType, monoType, noteType;
    };

    /** A copy without the id and time that every write gives a plug-in's captured state. */
    juce::ValueTree withoutCaptureStamps (const juce::ValueTree& tree)
    {
        auto copy = tree.createCopy();

        std::function<void (juce::ValueTree)> strip = [&] (juce::ValueTree t)
        {
            if (t.hasType ("PluginSnapshot"))
            {
                for (auto stamp : { "uId", "updateTime" })
                    t.removeProperty (stamp, nullptr);
            }

            for (auto child : t)
                strip (child);
        };

        strip (copy);
        return copy;
    }

    bool sameSections (const juce::ValueTree& a, const juce::ValueTree& b, const juce::Identifier& section)
    {
        return withoutCaptureStamps (a.getChildWithName (section)).isEquivalentTo (withoutCaptureStamps (b.getChildWithName (section)));
    }
}

// Saved, reset and reopened: the same plug-ins and chains with the same ids, processor settings, plug-in
// states and connections; saving again gives the same plug-in and chain sections.
TEST_F (ProjectPlugins, FreeAndChainedPluginsComeBackWithTheirIdsStatesAndConnections)
{
    const auto ids = buildProject();
    const auto connections = projectConnections();
    ASSERT_EQ (connections.size(), 8u);

    const auto gainState = stateOf (*processors().getPluginById (ids[0]));
    const auto file = save ("Rig");
    const auto written = readTree (file);

    const auto plugins = written.getChildWithName (ProjectIDs::plugins);
    ASSERT_EQ (plugins.getNumChildren(), 2) << "chained plug-ins are written only in their chain";
    EXPECT_EQ ((juce::int64) plugins.getChild (0)[ProjectIDs::pluginUid], (juce::int64) ids[0]);
    EXPECT_EQ ((juce::int64) plugins.getChild (1)[ProjectIDs::pluginUid], (juce::int64) ids[1]);
    ASSERT_EQ (written.getChildWithName (ProjectIDs::chains).getNumChildren(), 1);

    ASSERT_TRUE (closeProject (false));
    EXPECT_TRUE (processors().getPlugins().isEmpty());
    EXPECT_TRUE (processors().getProcessors().isEmpty());
    EXPECT_TRUE (chains().getChains().isEmpty());
    EXPECT_TRUE (projectConnections().empty());

    for (auto id : ids)
        EXPECT_EQ (router().getNodeForId ((int) id), nullptr) << id;

    ASSERT_TRUE (openProject (file, false));
    ASSERT_EQ (processors().getPlugins().size(), 4);
    ASSERT_EQ (chains().getChains().size(), 1);

    auto gain = processors().getPluginById (ids[0]);
    auto instrument = processors().getPluginById (ids[1]);
    auto chain = chains().getChainById (ids[2]);
    ASSERT_NE (gain, nullptr);
    ASSERT_NE (instrument, nullptr);
    ASSERT_NE (chain, nullptr);

    EXPECT_EQ (chain->getName(), "Vocals");
    ASSERT_EQ (chain->getNumProcessors(), 2);
    EXPECT_EQ (chain->getProcessors()[0]->getUid(), ids[3]);
    EXPECT_EQ (chain->getProcessors()[1]->getUid(), ids[4]);
    EXPECT_TRUE (chain->getProcessors()[1]->isBypassed());
    EXPECT_NEAR (static_cast<PluginContainer&> (*chain->getProcessors()[0]).getHostedInstance()->getParameters()[0]->getValue(), 0.75f, 1.0e-6f);

    EXPECT_FLOAT_EQ (gain->getOutputGain(), 0.5f);
    EXPECT_EQ (stateOf (*gain), gainState);
    EXPECT_TRUE (instrument->isIsolated());
    EXPECT_EQ (gain->getMissingPluginFlag(), 0);
    EXPECT_FALSE (gain->isInChain());

    for (auto id : { ids[0], ids[1], ids[2] })
        EXPECT_NE (router().getNodeForId ((int) id), nullptr) << id;

    EXPECT_EQ (projectConnections(), connections);
    EXPECT_TRUE (project().getLoadLogger().getMissingPlugins().isEmpty());

    const auto rewritten = readTree (save ("RigAgain"));

    for (const auto* section : { &ProjectIDs::plugins, &ProjectIDs::chains })
        EXPECT_TRUE (sameSections (written, rewritten, *section))
            << written.getChildWithName (*section).toXmlString() << rewritten.getChildWithName (*section).toXmlString();
}

// A project whose plug-ins are no longer installed opens with placeholders in their places, listed as
// missing, and saves back the elements it read: type, ids, settings, layout, the plug-in's state chunk
// and parameter values, so the plug-in comes back whole once it is installed again.
TEST_F (ProjectPlugins, MissingPluginsBecomePlaceholdersThatSaveBackTheSameElements)
{
    const auto ids = buildProject();
    auto root = readTree (save ("Rig"));

    const auto freeGain = root.getChildWithName (ProjectIDs::plugins).getChild (0);
    const auto chainedGain = root.getChildWithName (ProjectIDs::chains).getChild (0)
                                 .getChildWithName (ProjectIDs::chainPlugins).getChild (0);
    retireType (freeGain, "Retired Gain");
    retireType (chainedGain, "Retired Gain");

    const auto file = writeProject (root, "Retired");
    ASSERT_TRUE (closeProject (false));
    ASSERT_TRUE (openProject (file, false));

    auto placeholder = processors().getPluginById (ids[0]);
    ASSERT_NE (placeholder, nullptr);
    EXPECT_EQ (placeholder->getMissingPluginFlag(), 1);
    EXPECT_EQ (processors().getPluginById (ids[3])->getMissingPluginFlag(), 1);
    EXPECT_EQ (processors().getPluginById (ids[1])->getMissingPluginFlag(), 0);
    EXPECT_FLOAT_EQ (placeholder->getOutputGain(), 0.5f);

    const auto missing = project().getLoadLogger().getMissingPlugins();
    ASSERT_EQ (missing.size(), 2);
    EXPECT_EQ (missing[0].pluginUid, ids[0]);
    EXPECT_EQ (missing[0].chainName, "");
    EXPECT_EQ (missing[1].pluginUid, ids[3]);
    EXPECT_EQ (missing[1].chainName, "Vocals");

    // A placeholder keeps its connections too.
    EXPECT_TRUE (projectConnections().count ({ AudioEngine::Router::hardwareInputNodeId, 0, (int) ids[0], 0 }) == 1);

    const auto rewritten = readTree (save ("RetiredAgain"));
    const auto freeAgain = rewritten.getChildWithName (ProjectIDs::plugins).getChild (0);
    const auto chainedAgain = rewritten.getChildWithName (ProjectIDs::chains).getChild (0)
                                  .getChildWithName (ProjectIDs::chainPlugins).getChild (0);

    for (const auto& [read, written] : { std::pair { freeGain, freeAgain }, std::pair { chainedGain, chainedAgain } })
        EXPECT_TRUE (withoutCaptureStamps (read).isEquivalentTo (withoutCaptureStamps (written)))
            << read.toXmlString() << written.toXmlString();
}

// Each plug-in is a step of the load log: after a load that died inside one plug-in, the next load
// offers to skip it and, answered "Yes", loads everything else.
TEST_F (ProjectPlugins, APluginThatCrashedTheLastLoadCanBeSkipped)
{
    const auto ids = buildProject();
    const auto file = save ("Rig");
    const auto stepName = "plugin " + readTree (file).getChildWithName (ProjectIDs::plugins).getChild (1)[ProjectIDs::pluginTypeName].toString();

    ASSERT_TRUE (closeProject (false));

    const auto logFile = ProjectLoadLogger::getLogFile();
    juce::XmlElement record ("ProjectLoad");
    record.setAttribute ("lastAction", stepName);
    ASSERT_TRUE (record.writeTo (logFile));

    velmora::test::AlertAnswerer answerer ({ "Yes" });
    ASSERT_TRUE (openProject (file, false));

    EXPECT_EQ (answerer.titles, juce::StringArray ({ "Potential problem?" }));
    EXPECT_EQ (processors().getPluginById (ids[1]), nullptr) << "the skipped instrument";
    EXPECT_NE (processors().getPluginById (ids[0]), nullptr);
    EXPECT_EQ (chains().getChainById (ids[2])->getNumProcessors(), 2);
    EXPECT_FALSE (logFile.exists()) << "a finished load removes its record";
}

// The question comes before the load, and only when the load will come to that step.
TEST_F (ProjectPlugins, APluginStepThatThisProjectDoesNotHaveIsNotAskedAbout)
{
    const auto ids = buildProject();
    const auto file = save ("Rig");
    ASSERT_TRUE (closeProject (false));

    juce::XmlElement record ("ProjectLoad");
    record.setAttribute ("lastAction", "plugin Not In This Project");
    ASSERT_TRUE (record.writeTo (ProjectLoadLogger::getLogFile()));

    velmora::test::AlertAnswerer answerer ({ "Yes" });
    ASSERT_TRUE (openProject (file, false));

    EXPECT_TRUE (answerer.titlesAfterNextLook().isEmpty()) << answerer.titles.joinIntoString (", ");
    EXPECT_NE (processors().getPluginById (ids[0]), nullptr);
    EXPECT_NE (processors().getPluginById (ids[1]), nullptr);
    EXPECT_EQ (chains().getChainById (ids[2])->getNumProcessors(), 2);
    EXPECT_FALSE (ProjectLoadLogger::getLogFile().exists());
}

// Projects of old versions give every plug-in the gain fix; new ones none.
TEST_F (ProjectPlugins, TheGainFixOfOldProjectsReachesEveryPlugin)
{
    buildProject();
    auto root = readTree (save ("Rig"));

    for (const auto& [version, expected] : { std::pair<const char*, bool> { "2020.2.1", true }, { "2026.3.0", false } })
    {
        root.removeProperty ("fixGainBug", nullptr);
        root.setProperty (ProjectIDs::appVersion, version, nullptr);

        const auto file = writeProject (root, "Old");

        ASSERT_TRUE (openProject (file, false));
        EXPECT_EQ (project().fixGainBug, expected) << version;
        ASSERT_EQ (processors().getPlugins().size(), 4);

        for (auto& plugin : processors().getPlugins())
            EXPECT_EQ (static_cast<PluginContainer&> (*plugin).fixGainBug, expected) << version;
    }
}

// A missing plug-in resolved with the same plug-in (saved in a format this machine lacks) keeps all its
// placeholder held: the stored state, the snapshot list, the window mode and the settings, for a free
// plug-in whose window is open (the exchange then waits for the window) and for one in a chain. Saved
// and reopened, both come back so.
TEST_F (ProjectPlugins, AResolvedMissingPluginKeepsStateSnapshotsAndWindowModeThroughSaveAndReopen)
{
    const auto ids = buildProject();

    for (auto id : { ids[0], ids[3] })
    {
        auto gain = processors().getPluginById (id);
        juce::String name ("Verse");
        gain->getSnapshotList().addNewSnapshot (name);
        gain->useMinimalView = true;
    }

    auto root = readTree (save ("Rig"));

    // Another format and unique id, the same name: no installed type is found for it.
    auto otherFormat = [] (juce::ValueTree element)
    {
        const auto id = element[ProjectIDs::pluginTypeId].toString();
        element.setProperty (ProjectIDs::pluginTypeId,
                             "VST2-" + id.fromFirstOccurrenceOf ("-", false, false).upToLastOccurrenceOf ("-", true, false) + "7e7e7e",
                             nullptr);
    };

    otherFormat (root.getChildWithName (ProjectIDs::plugins).getChild (0));
    otherFormat (root.getChildWithName (ProjectIDs::chains).getChild (0).getChildWithName (ProjectIDs::chainPlugins).getChild (0));

    const auto file = writeProject (root, "OtherFormat");

    ASSERT_TRUE (closeProject (false));
    ASSERT_TRUE (openProject (file, false));

    const auto missing = project().getLoadLogger().getMissingPlugins();
    ASSERT_EQ (missing.size(), 2);

    dataModule->setPluginWindowVisible (ids[0], true);
    ASSERT_TRUE (velmora::test::dispatchMessagesUntil ([&] { return processors().getPluginById (ids[0])->isPluginWindowOpen(); }, 20000));

    EXPECT_EQ (MissingPluginsView::resolveMissingPlugin (*dataModule, missing[0], *gainType), 2);
    ASSERT_TRUE (velmora::test::dispatchMessagesUntil ([&] { return processors().getPluginById (ids[0])->getMissingPluginFlag() == 0; },
                                                       20000));
    EXPECT_TRUE (velmora::test::dispatchMessagesUntil ([&] { return processors().getPluginById (ids[0])->isPluginWindowOpen(); }, 20000))
        << "the window comes back for the new plug-in";

    auto expectKept = [&] (const char* when)
    {
        for (const auto& [id, value] : { std::pair { ids[0], 0.25f }, std::pair { ids[3], 0.75f } })
        {
            auto plugin = processors().getPluginById (id);
            ASSERT_NE (plugin, nullptr) << when;
            EXPECT_EQ (plugin->getMissingPluginFlag(), 0) << when;
            EXPECT_NEAR (plugin->getHostedInstance()->getParameters()[0]->getValue(), value, 1.0e-6f) << when << " " << id;
            EXPECT_EQ (plugin->getSnapshotList().getSnapshots().size(), 1) << when << " " << id;
            EXPECT_TRUE (plugin->useMinimalView) << when << " " << id;
        }

        EXPECT_FLOAT_EQ (processors().getPluginById (ids[0])->getOutputGain(), 0.5f) << when;
        EXPECT_EQ (chains().getChainById (ids[2])->getProcessors()[0]->getUid(), ids[3]) << when;
    };

    expectKept ("resolved");

    const auto resolved = save ("Resolved");
    ASSERT_TRUE (closeProject (false));
    ASSERT_TRUE (openProject (resolved, false));
    EXPECT_TRUE (project().getLoadLogger().getMissingPlugins().isEmpty());
    expectKept ("reopened");
}

// A disabled optional bus is a setting of its own: it stays disabled when the project is saved and
// reopened, and when the plug-in was missing on reopening and is replaced, in the container and in the
// plug-in alike.
TEST_F (ProjectPlugins, ADisabledSidechainStaysDisabledThroughReopeningAndReplacingTheMissingPlugin)
{
    const auto sidechainType = processortest::addKnownTestPlugin (*dataModule, "VelmoraTestSidechain");
    ASSERT_NE (sidechainType, nullptr);

    auto plugin = freePlugin (*sidechainType);
    const auto uid = plugin->getUid();
    ASSERT_EQ (plugin->getBusCount (true), 2);
    ASSERT_EQ (plugin->getChannelLayoutOfBus (true, 1), juce::AudioChannelSet::stereo()) << "a free plug-in has every bus on";

    // As the bus window does it: the released plug-in changes its bus, the container follows.
    plugin->getHostedInstance()->releaseResources();
    ASSERT_TRUE (plugin->getHostedInstance()->getBus (true, 1)->enable (false));
    ASSERT_TRUE (plugin->takeLayoutOfInstance());
    plugin.reset();

    auto expectSidechainDisabled = [&] (const char* when, int missingFlag)
    {
        auto restored = processors().getPluginById (uid);
        ASSERT_NE (restored, nullptr) << when;
        EXPECT_EQ (restored->getMissingPluginFlag(), missingFlag) << when;
        ASSERT_EQ (restored->getBusCount (true), 2) << when;
        EXPECT_TRUE (restored->getChannelLayoutOfBus (true, 1).isDisabled()) << when;
        EXPECT_EQ (restored->getChannelLayoutOfBus (true, 0), juce::AudioChannelSet::stereo()) << when;
        EXPECT_EQ (restored->getChannelLayoutOfBus (false, 0), juce::AudioChannelSet::stereo()) << when;

        if (missingFlag == 0)
            EXPECT_TRUE (restored->getHostedInstance()->getChannelLayoutOfBus (true, 1).isDisabled()) << when;
    };

    auto sidechainElement = [] (const juce::ValueTree& root)
    {
        return root.getChildWithName (ProjectIDs::plugins).getChild (0).getChildWithName (ProjectIDs::bussesLayout)
                   .getChildWithName (ProjectIDs::inputBusses).getChild (1);
    };

    const auto saved = save ("Sidechain");
    auto root = readTree (saved);
    const auto written = sidechainElement (root);
    EXPECT_EQ (written[ProjectIDs::busLayoutName].toString(), "") << root.toXmlString();
    EXPECT_EQ ((int) written[ProjectIDs::channelCount], 0);

    ASSERT_TRUE (closeProject (false));
    ASSERT_TRUE (openProject (saved, false));
    expectSidechainDisabled ("reopened", 0);

    // Reopened where the plug-in is not installed: the placeholder keeps the disabled bus, and so does
    // the plug-in chosen in its place.
    retireType (root.getChildWithName (ProjectIDs::plugins).getChild (0), "Retired Sidechain");
    const auto file = writeProject (root, "RetiredSidechain");
    ASSERT_TRUE (closeProject (false));
    ASSERT_TRUE (openProject (file, false));
    expectSidechainDisabled ("placeholder", 1);

    const auto missing = project().getLoadLogger().getMissingPlugins();
    ASSERT_EQ (missing.size(), 1);
    EXPECT_EQ (MissingPluginsView::resolveMissingPlugin (*dataModule, missing[0], *sidechainType), 1);
    expectSidechainDisabled ("replaced", 0);

    const auto resolved = save ("ResolvedSidechain");
    EXPECT_EQ (sidechainElement (readTree (resolved))[ProjectIDs::busLayoutName].toString(), "");
    ASSERT_TRUE (closeProject (false));
    ASSERT_TRUE (openProject (resolved, false));
    expectSidechainDisabled ("replaced and reopened", 0);
}
