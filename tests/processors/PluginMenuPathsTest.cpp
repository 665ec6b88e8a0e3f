#include <gtest/gtest.h>

#include "ChainRig.h"
#include "TestPluginTypes.h"
#include "support/DescriptorShortage.h"

#include "engine/AudioCore.h"
#include "processors/ChainManager.h"
#include "processors/ProcessorDialogs.h"
#include "ui/library/PluginMenuComponent.h"
#include "ui/library/PluginMenuDriver.h"

using namespace pluginmenutest;

namespace processortest
{
    const juce::String errorTitle ("Error loading plugin");

    /** The processor manager and the chains with the plug-in menu: plug-ins chosen there are added,
        inserted or exchanged; a type that cannot be made is reported, or in a chain left out. */
    class PluginMenuPathsTest  : public ProcessorFixture
    {
    protected:
        void SetUp() override
        {
            gain = addKnownTestPlugin (getDataModule(), "VelmoraTestGain");
            ASSERT_NE (gain, nullptr) << "the in-tree test plug-ins are not built";

            gone.pluginFormatName = "VST3";
            gone.name = gone.descriptiveName = "Gone";
            gone.fileOrIdentifier = "/nowhere/Gone.vst3";
            gone.uniqueId = 0x5151;
            getDataModule().getPluginTypeManager().getKnownPlugins().addType (gone);
        }

        void TearDown() override
        {
            closeAlert (errorTitle);

            while (! manager().getPlugins().isEmpty())
                manager().removeProcessor (manager().getPlugins().getLast());
        }

        ProcessorManager& manager()                 { return getDataModule().getProcessorManager(); }

        /** The message the error box shows for the type after a failed attempt to make it. */
        juce::String expectedError (const juce::PluginDescription& type, bool fileMissing)
        {
            return "The plugin " + type.name + " could not be loaded.\n" + manager().getLastError()
                 + "\nFilename:" + type.fileOrIdentifier + (fileMissing ? "\nThe file is missing" : "");
        }

        std::unique_ptr<juce::PluginDescription> gain;
        juce::PluginDescription gone;
        const juce::Rectangle<int> area { 300, 300, 40, 20 };
    };

    //==============================================================================
    TEST_F (PluginMenuPathsTest, AChosenTypeBecomesANewFreePlugin)
    {
        manager().loadPluginFromMenu (area);
        ASSERT_TRUE (chooseType (*gain));
        ASSERT_TRUE (waitUntil ([this] { return manager().getPlugins().size() == 1; }));

        auto plugin = std::static_pointer_cast<PluginContainer> (manager().getPlugins().getFirst());
        EXPECT_EQ (plugin->getTypeId(), gain->createIdentifierString());
        EXPECT_EQ (plugin->getMissingPluginFlag(), 0);
        EXPECT_FALSE (plugin->isInChain());
        EXPECT_FALSE (plugin->isSuspended());
        EXPECT_NE (getDataModule().getAudioCore().getRouter().getNodeForId ((int) plugin->getUid()), nullptr);
        EXPECT_EQ (findAlert (errorTitle), nullptr);
    }

    // A chosen type that cannot be made creates nothing, not even a placeholder, and the error box
    // names it, says why and where it was looked for.
    TEST_F (PluginMenuPathsTest, AChosenTypeThatCannotBeMadeIsReported)
    {
        manager().loadPluginFromMenu (area);
        ASSERT_TRUE (chooseType (gone));
        ASSERT_TRUE (waitUntil ([] { return findAlert (errorTitle) != nullptr; }));

        EXPECT_TRUE (manager().getPlugins().isEmpty());
        EXPECT_FALSE (manager().getLastError().isEmpty());
        EXPECT_EQ (findAlert (errorTitle)->getDescription(), errorTitle + ". " + expectedError (gone, true));
    }

    // "The file is missing" is said unless a regular file is at the path; a VST3 bundle is a folder and
    // an LV2 plug-in is named by a URI, so neither counts as missing while it is installed.
    TEST_F (PluginMenuPathsTest, TheErrorSaysTheFileIsMissingOnlyWhenNothingIsInstalledThere)
    {
        const juce::TemporaryFile plainFile (".so"), vst2Folder (".so"), vst3Bundle (".vst3");
        ASSERT_TRUE (plainFile.getFile().replaceWithText ("not a plug-in"));
        ASSERT_TRUE (vst2Folder.getFile().createDirectory());
        ASSERT_TRUE (vst3Bundle.getFile().createDirectory());

        struct Case { const char* what; const char* format; juce::String path; bool missing; };

        const Case cases[] =
        {
            { "a regular file",                 "VST",  plainFile.getFile().getFullPathName(),  false },
            { "nothing at the path",            "VST",  "/nowhere/Gone.so",                     true },
            { "a folder where a file belongs",  "VST",  vst2Folder.getFile().getFullPathName(), true },
            { "a VST3 bundle folder",           "VST3", vst3Bundle.getFile().getFullPathName(), false },
            { "a VST3 bundle that is gone",     "VST3", "/nowhere/Gone.vst3",                   true },
            { "an installed LV2 plug-in's URI", "LV2",  "urn:dragonfly:room",                   false },
            { "an LV2 URI nothing answers to",  "LV2",  "urn:velmora:nothing",                  true },
            { "a URI of another format",        "VST3", "urn:dragonfly:room",                   true },
        };

        ASSERT_EQ (manager().createPlugin (gone, 0, nullptr, false), nullptr);
        ASSERT_FALSE (manager().getLastError().isEmpty());

        for (const auto& c : cases)
        {
            juce::PluginDescription type;
            type.pluginFormatName = c.format;
            type.name = "Probe";
            type.fileOrIdentifier = c.path;

            EXPECT_EQ (manager().getLoadErrorMessage (type), expectedError (type, c.missing)) << c.what;
        }
    }

    //==============================================================================
    // The chain inserts the chosen plug-in at the index of the call (-1: the count at the time of the
    // call); a type that cannot be made, or a dismissed menu, leaves the chain as it was and shows
    // nothing, unless the type could not be made because the program ran out of open files: that the
    // error box says.
    TEST_F (PluginMenuPathsTest, AChainInsertsTheChosenPluginWhereItWasAsked)
    {
        ChainRig rig (getDataModule());
        const auto first = rig.add ({}), second = rig.add ({});
        juce::Component anchor;
        anchor.setBounds (area);

        rig.chain->userAddPluginFromMenu (1, anchor);
        ASSERT_TRUE (chooseType (*gain));
        ASSERT_TRUE (waitUntil ([&rig] { return rig.chain->getNumProcessors() == 3; }));

        auto inserted = rig.chain->getProcessors()[1];
        EXPECT_EQ (inserted->getTypeId(), gain->createIdentifierString());
        EXPECT_EQ (inserted->getChainId(), rig.chain->getUid());
        EXPECT_EQ (rig.chain->getProcessors()[2], second);

        // -1 remembers the end as it was when the menu opened.
        rig.chain->userAddPluginFromMenu (-1, anchor);
        ASSERT_TRUE (waitUntil ([] { return findMenuBox() != nullptr; }));
        rig.add ({});
        ASSERT_TRUE (chooseType (*gain));
        ASSERT_TRUE (waitUntil ([&rig] { return rig.chain->getNumProcessors() == 5; }));
        EXPECT_EQ (rig.chain->getProcessors()[3]->getTypeId(), gain->createIdentifierString());
        EXPECT_NE (rig.chain->getProcessors()[4]->getTypeId(), gain->createIdentifierString());

        // The failed creation is the choice's last step but for the box: its error says the choice has
        // been handled.
        ASSERT_TRUE (manager().getLastError().isEmpty());
        rig.chain->userAddPluginFromMenu (0, anchor);
        ASSERT_TRUE (chooseType (gone));
        ASSERT_TRUE (waitUntil ([this] { return manager().getLastError().isNotEmpty(); }));
        ASSERT_TRUE (velmora::test::deliverPendingMessages());
        EXPECT_EQ (rig.chain->getNumProcessors(), 5);
        EXPECT_EQ (findAlert (errorTitle), nullptr) << "a type that cannot be made is no news to a chain";

        {
            rig.chain->userAddPluginFromMenu (0, anchor);
            ASSERT_TRUE (waitUntil ([] { return findOpenMenu() != nullptr; }));
            // Fewer free than a plug-in needs; a few stay for the test process's own use.
            velmora::test::DescriptorShortage shortage (0, 3);
            ASSERT_TRUE (shortage.apply());
            ASSERT_TRUE (chooseType (*gain));
            ASSERT_TRUE (waitUntil ([] { return findAlert (errorTitle) != nullptr; }));
        }

        EXPECT_TRUE (manager().getLastError().contains ("Too many open files: the program has reached its limit of open files"))
            << manager().getLastError();
        EXPECT_EQ (findAlert (errorTitle)->getDescription(), errorTitle + ". " + expectedError (*gain, false));
        EXPECT_EQ (rig.chain->getNumProcessors(), 5);
        closeAlert (errorTitle);

        rig.chain->userAddPluginFromMenu (0, anchor);
        ASSERT_TRUE (waitUntil ([] { return findMenuBox() != nullptr; }));
        findMenuBox()->dismiss();
        ASSERT_TRUE (waitUntil ([] { return findMenuBox() == nullptr; }));

        // The box's end comes in a message, and a choice would come in one posted from there.
        ASSERT_TRUE (velmora::test::deliverPendingMessages());
        ASSERT_TRUE (velmora::test::deliverPendingMessages());
        EXPECT_EQ (rig.chain->getNumProcessors(), 5);
        EXPECT_EQ (rig.chain->getProcessors().getFirst(), first);
        EXPECT_EQ (findAlert (errorTitle), nullptr) << "a dismissed menu reports nothing";
    }

    //==============================================================================
    // Replacing from the menu keeps the uid and the connections; a type that cannot be made keeps the
    // plug-in and is reported.
    TEST_F (PluginMenuPathsTest, AChosenTypeReplacesThePluginOrIsReported)
    {
        auto& router = getDataModule().getAudioCore().getRouter();
        auto source = manager().createPlugin (*gain, 0, nullptr, false);
        auto old = manager().createPlugin (gone, 0, nullptr, true);
        const auto uid = old->getUid();
        ASSERT_TRUE (router.addConnection ((int) source->getUid(), (int) uid, 0, 0, false));
        const AudioEngine::Router::Connection connection { (int) source->getUid(), 0, (int) uid, 0 };

        manager().replacePlugin (uid, area);
        ASSERT_TRUE (chooseType (gone));
        ASSERT_TRUE (waitUntil ([] { return findAlert (errorTitle) != nullptr; }));
        EXPECT_EQ (manager().getPluginById (uid), old);
        EXPECT_EQ (findAlert (errorTitle)->getDescription(), errorTitle + ". " + expectedError (gone, true));
        closeAlert (errorTitle);

        manager().replacePlugin (uid, area);
        ASSERT_TRUE (chooseType (*gain));
        ASSERT_TRUE (waitUntil ([this, &old, uid] { return manager().getPluginById (uid) != old; }));

        auto replacement = manager().getPluginById (uid);
        ASSERT_NE (replacement, nullptr);
        EXPECT_EQ (replacement->getMissingPluginFlag(), 0);
        EXPECT_EQ (replacement->getTypeId(), gain->createIdentifierString());
        EXPECT_TRUE (router.getConnections().contains (connection));
        EXPECT_EQ (findAlert (errorTitle), nullptr);
    }

    // The type chosen in the menu comes as a new plug-in in the old one's place: it keeps the uid, the
    // place in its chain or its connections and the processor settings (name, gains, bypass, ...), and
    // gets none of the old plug-in's state, snapshots or window mode, also when it is the same plug-in.
    TEST_F (PluginMenuPathsTest, AReplacementFromTheMenuTakesOverOnlyTheProcessorSettings)
    {
        ChainRig rig (getDataModule());
        rig.add ({});
        auto chained = manager().createPlugin (*gain, 0, rig.chain.get(), false);
        rig.chain->addProcessor (chained, 0);
        auto free = manager().createPlugin (*gain, 0, nullptr, false);

        for (const auto& plugin : { chained, free })
        {
            auto* parameter = plugin->getHostedInstance()->getParameters()[0];
            const auto defaultValue = parameter->getValue();
            parameter->setValue (defaultValue > 0.5f ? 0.1f : 0.9f);
            juce::String snapshotName ("Verse");
            plugin->getSnapshotList().addNewSnapshot (snapshotName);
            plugin->useMinimalView = true;
            plugin->setName ("Lead", false);
            plugin->setOutputGain (0.25f, false);
            plugin->setBypassed (true, false);

            const auto uid = plugin->getUid();
            manager().replacePlugin (uid, area);
            ASSERT_TRUE (chooseType (*gain));
            ASSERT_TRUE (waitUntil ([this, &plugin, uid] { return manager().getPluginById (uid) != plugin; }));

            auto replacement = manager().getPluginById (uid);
            ASSERT_NE (replacement, nullptr);
            EXPECT_EQ (replacement->getName(), "Lead");
            EXPECT_FLOAT_EQ (replacement->getOutputGain(), 0.25f);
            EXPECT_TRUE (replacement->isBypassed());
            EXPECT_TRUE (replacement->getSnapshotList().getSnapshots().isEmpty()) << "no snapshots of the old one";
            EXPECT_FALSE (replacement->useMinimalView);
            EXPECT_FLOAT_EQ (replacement->getHostedInstance()->getParameters()[0]->getValue(), defaultValue) << "no state of the old one";
        }

        EXPECT_EQ (rig.chain->getProcessors().getFirst(), manager().getPluginById (chained->getUid()));
        EXPECT_EQ (rig.chain->getNumProcessors(), 2);
    }

    //==============================================================================
    /** Installs the processors' dialogs for its scope; the ones installed before come back after it. */
    struct ScopedProcessorDialogs
    {
        explicit ScopedProcessorDialogs (ProcessorDialogs* dialogs)    { ProcessorDialogs::setCurrent (dialogs); }
        ~ScopedProcessorDialogs()                                      { ProcessorDialogs::setCurrent (&previous); }

        ProcessorDialogs& previous = ProcessorDialogs::getCurrent();
    };

    /** Keeps the chooser's requests and answers none itself. */
    class RecordedChooser final  : public ProcessorDialogs
    {
    public:
        void askForProcessorName (const juce::String&, std::function<void (RenameAnswer, const juce::String&)>) override {}
        void editChainSettings (const ProcessorChain::ChainSettings&, DataModule*, ChainManager&, std::weak_ptr<ProcessorChain>,
                                std::function<void (const ProcessorChain::ChainSettings&)>) override {}

        void choosePluginType (PluginTypeManager& types, juce::Rectangle<int> screenArea,
                               std::function<void (const juce::PluginDescription&)> onChosen) override
        {
            requests.push_back ({ &types, screenArea, std::move (onChosen) });
        }

        struct Request
        {
            PluginTypeManager* types;
            juce::Rectangle<int> area;
            std::function<void (const juce::PluginDescription&)> onChosen;
        };

        std::vector<Request> requests;
        ScopedProcessorDialogs installed { this };
    };

    // The processors ask the installed chooser, with their data module's types and the area of the
    // call, and act only on its answer; without a chooser nothing is asked, added or replaced.
    TEST_F (PluginMenuPathsTest, ThePluginsComeFromTheInstalledChooser)
    {
        ChainRig rig (getDataModule());
        rig.add ({});
        auto old = manager().createPlugin (gone, 0, nullptr, true);
        const auto uid = old->getUid();
        juce::Component anchor;
        anchor.setBounds (area);

        const auto askAll = [&]
        {
            manager().loadPluginFromMenu (area);
            manager().replacePlugin (uid, area);
            rig.chain->userAddPluginFromMenu (0, anchor);
        };

        const auto countBefore = manager().getPlugins().size();

        {
            RecordedChooser chooser;
            askAll();
            ASSERT_EQ (chooser.requests.size(), 3u);

            for (const auto& request : chooser.requests)
            {
                EXPECT_EQ (request.types, &getDataModule().getPluginTypeManager());
                EXPECT_EQ (request.area, area);
            }

            EXPECT_EQ (manager().getPlugins().size(), countBefore) << "nothing happens before the answer";
            EXPECT_EQ (manager().getPluginById (uid), old);
            EXPECT_EQ (rig.chain->getNumProcessors(), 1);

            for (const auto& request : chooser.requests)
                request.onChosen (*gain);

            ASSERT_TRUE (waitUntil ([&] { return manager().getPluginById (uid) != old; }));
            EXPECT_EQ (manager().getPluginById (uid)->getTypeId(), gain->createIdentifierString());
            ASSERT_EQ (rig.chain->getNumProcessors(), 2);
            EXPECT_EQ (rig.chain->getProcessors().getFirst()->getTypeId(), gain->createIdentifierString());
            EXPECT_EQ (manager().getPlugins().size(), countBefore + 2);
        }

        const auto pluginsBefore = manager().getPlugins();

        {
            const ScopedProcessorDialogs none (nullptr);
            askAll();
            ASSERT_TRUE (velmora::test::deliverPendingMessages());
        }

        EXPECT_EQ (findMenuBox(), nullptr);
        EXPECT_EQ (manager().getPlugins(), pluginsBefore);
        EXPECT_EQ (rig.chain->getNumProcessors(), 2);
    }
}
