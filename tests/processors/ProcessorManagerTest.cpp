/*
 * Follows plug-ins through the manager: matched to a known type, made, placed in a chain or the
 * router, saved, restored, replaced, duplicated and removed. The resolver is tested alone on a
 * hand-made list; the manager tests work on the fixture's DataModule, whose plug-in list TearDown
 * empties. Many of them make a plug-in, write it to a ValueTree, remove it and load the tree back,
 * often after editing it. Types that load come from in-tree or fake test plug-ins, and types that
 * cannot load lead to an error or a placeholder. Identity matters throughout: the uid links
 * manager, router and saved element, while comparing shared pointers tells whether the object
 * behind a uid has changed.
 */
#include <gtest/gtest.h>

#include "ChainRig.h"
#include "TestPluginTypes.h"

#include "app/ProjectIDs.h"
#include "app/ScriptedDialogs.h"
#include "app/ProjectLoadLogger.h"
#include "engine/AudioCore.h"
#include "processors/ChainManager.h"
#include "processors/ContainerTestKit.h"
#include "processors/FakePluginFormat.h"
#include "processors/PluginTypeResolver.h"

namespace processortest
{
    //==============================================================================
    juce::PluginDescription makeType (const juce::String& format, const juce::String& name, const juce::String& file, int uid)
    {
        // JUCE builds an identifier string from these fields as format, name, hash of the file and
        // unique id, joined by dashes with the numbers in hex. An id of 0x1234 therefore ends the
        // string as "1234", which the saved ids in the tests rely on.
        juce::PluginDescription type;
        type.pluginFormatName = format;
        type.name = name;
        type.fileOrIdentifier = file;
        type.uniqueId = type.deprecatedUid = uid;
        return type;
    }

    // The three stages of finding a saved type among the known ones, in order.
    TEST (PluginTypeResolver, FindsTypesByIdentifierThenScoreThenPrefix)
    {
        const auto reverb = makeType ("VST3", "Reverb", "/usr/lib/vst3/Reverb.vst3", 0x1234);
        const auto delay = makeType ("LV2", "Delay", "http://example.invalid/delay", 0xabc);

        juce::KnownPluginList known;
        known.addType (reverb);
        known.addType (delay);

        const auto reverbId = reverb.createIdentifierString();
        const auto delayId = delay.createIdentifierString();

        struct Case { const char* what; juce::String savedId; juce::String expectedName; };

        // Format, name and unique id count one point each, and two are enough for a match.
        // "LV2-Renamed-5-abc" agrees with Delay in format and id, and "VST2-Reverb-5-1234" with
        // Reverb in name and id, whereas "VST3-Other-5-9" shares nothing but the format and finds
        // nothing.
        const Case cases[] =
        {
            { "exact identifier",                reverbId,                                   "Reverb" },
            { "identifier case ignored",         reverbId.toUpperCase(),                     "Reverb" },
            { "moved file, same format and name", "VST3-Reverb-99999-77",                    "Reverb" },
            { "format and unique id",            "LV2-Renamed-5-abc",                        "Delay" },
            { "name and unique id",              "VST2-Reverb-5-1234",                       "Reverb" },
            { "a unique id of 0 never scores",   "AU-Reverb-5-0",                            "" },
            { "format alone is one point",       "VST3-Other-5-9",                           "" },
            { "prefix before the last part",     delayId.upToLastOccurrenceOf ("-", true, false) + "999", "Delay" },
            { "nothing alike",                   "Nothing",                                  "" },
            { "empty",                           "",                                         "" },
        };

        for (const auto& c : cases)
        {
            const auto found = PluginTypeResolver::findType (known, c.savedId);
            // No match comes back as null and is turned into an empty name, so an empty
            // expectation means that nothing may be found.
            EXPECT_EQ (found != nullptr ? found->name : juce::String(), c.expectedName) << c.what << ": " << c.savedId;
        }
    }

    //==============================================================================
    class ProcessorManagerTest  : public ProcessorFixture
    {
    protected:
        ProcessorManager& manager()                 { return getDataModule().getProcessorManager(); }
        AudioEngine::Router& router()               { return getDataModule().getAudioCore().getRouter(); }

        static juce::PluginDescription missingType()
        {
            // The file does not exist, so making an instance fails, and the tests use this type
            // wherever they need that failure.
            return makeType ("VST3", "Gone", "/nowhere/Gone.vst3", 0x5151);
        }

        // GoogleTest's ASSERT macros need a function returning void, so a missing build is
        // recorded with ADD_FAILURE and null is returned. Callers have to assert on the result
        // before they dereference it.
        std::unique_ptr<juce::PluginDescription> gainType()
        {
            auto type = addKnownTestPlugin (getDataModule(), "VelmoraTestGain");

            if (type == nullptr)
                ADD_FAILURE() << "The in-tree test plug-ins are not built in " << getTestPluginsFolder().getFullPathName();

            return type;
        }

        void TearDown() override
        {
            // Removal shortens the list, so it is read again on each round instead of being
            // iterated over. The loop ends only because removeProcessor takes the plug-in out of
            // getPlugins().
            while (! manager().getPlugins().isEmpty())
                manager().removeProcessor (manager().getPlugins().getLast());
        }

        // Writes the callbacks as text in the order they arrive, so a single comparison checks
        // which events came, for which uid and in what order.
        struct Recorder  : public ProcessorAddRemoveListener
        {
            void processorAdded (std::shared_ptr<VmProcessorBase> p) override  { events.add ("added " + juce::String (p->getUid())); }
            void processorRemoved (VmProcessorBase& p) override                { events.add ("removed " + juce::String (p.getUid())); }
            void pluginCreatedByUser (juce::uint32 uid) override               { events.add ("created " + juce::String (uid)); }
            juce::StringArray events;
        };
    };

    // A new plug-in made for a chain is listed (both arrays, user creation told before the addition)
    // but not in the chain's list until the chain adds it; a free one is a router node of its own.
    TEST_F (ProcessorManagerTest, CreatedPluginsAreListedAndPlaced)
    {
        auto type = gainType();
        ASSERT_NE (type, nullptr);

        ChainRig rig (getDataModule());
        Recorder recorder;
        manager().addListener (&recorder);
        // The chain argument decides the placement, and null makes a free plug-in. The final false
        // asks for no placeholder, so a type that fails to load would give null here.
        auto inChain = manager().createPlugin (*type, 0, rig.chain.get(), false);
        auto free = manager().createPlugin (*type, 0, nullptr, false);
        // Taken off before the removals further down, so the recorder holds creation events only
        // and is no longer registered when it goes out of scope.
        manager().removeListener (&recorder);

        ASSERT_NE (inChain, nullptr);
        ASSERT_NE (free, nullptr);
        EXPECT_TRUE (manager().getLastError().isEmpty());

        const juce::String a (inChain->getUid()), b (free->getUid());
        const juce::StringArray expected { "created " + a, "added " + a, "created " + b, "added " + b };
        EXPECT_EQ (recorder.events, expected);

        // Creation ties the plug-in to the chain's uid but does not insert it, so isInChain() is
        // already true while the chain still counts 0. The caller has to follow up with
        // addProcessor.
        EXPECT_EQ (rig.chain->getNumProcessors(), 0);
        EXPECT_TRUE (inChain->isInChain());
        EXPECT_EQ (inChain->getChainId(), rig.chain->getUid());
        // Router nodes are looked up by the plug-in's uid, cast to int. A chained plug-in has no
        // such node, because its chain runs it.
        EXPECT_EQ (router().getNodeForId ((int) inChain->getUid()), nullptr);
        EXPECT_NE (router().getNodeForId ((int) free->getUid()), nullptr);
        EXPECT_FALSE (free->isSuspended());
        EXPECT_EQ (free->getLatencySamples(), 100);

        EXPECT_EQ (manager().getPluginById (inChain->getUid()), inChain);
        EXPECT_NE (manager().getProcessorById (free->getUid()), nullptr);

        // Removing the chain's plug-in leaves the router alone; removing the free one drops its node.
        rig.chain->addProcessor (inChain, -1);
        // Counted after the plug-in joined the chain, so the comparison below shows the effect of
        // the removal alone.
        const auto numNodes = router().getNodes().size();
        manager().removeProcessor (inChain);
        EXPECT_EQ (router().getNodes().size(), numNodes);
        EXPECT_EQ (rig.chain->getNumProcessors(), 0);

        manager().removeProcessor (free);
        // The local pointer still owns the removed plug-in, which is why its uid can be asked for
        // after the manager has let go of it.
        EXPECT_EQ (router().getNodeForId ((int) free->getUid()), nullptr);
        EXPECT_EQ (manager().getProcessorById (free->getUid()), nullptr);
        EXPECT_EQ (manager().getPluginById (free->getUid()), nullptr);
    }

    // A plug-in its chain let go of, whose chain was then removed, is removed without reaching the gone
    // chain (the container's own pointer to it is stale by then).
    TEST_F (ProcessorManagerTest, APluginOutlivingItsChainIsRemovedCleanly)
    {
        auto type = gainType();
        ASSERT_NE (type, nullptr);

        auto& chains = manager().getChainManager();
        auto chain = chains.addChain ("Short-lived", false, {}, false, nullptr);
        auto plugin = manager().createPlugin (*type, 0, chain.get(), false);
        ASSERT_NE (plugin, nullptr);
        chain->addProcessor (plugin, -1);

        // The order sets up the case: the plug-in leaves the chain first, the chain then leaves
        // its manager, and the reset drops the test's own reference. The plug-in stays listed and
        // still carries the old chain's uid.
        chain->removeProcessor (plugin);
        chains.removeChain (chain);
        chain.reset();
        // The lookup by uid is what tells that the chain has gone. If it still found one, the
        // removal below would not exercise the case at all.
        ASSERT_EQ (chains.getChainById (plugin->getChainId()), nullptr);

        manager().removeProcessor (plugin);
        EXPECT_EQ (manager().getPluginById (plugin->getUid()), nullptr);
        EXPECT_EQ (manager().getProcessorById (plugin->getUid()), nullptr);
    }

    // A type that cannot be made: nothing, or a placeholder that keeps the type and its error.
    TEST_F (ProcessorManagerTest, MissingTypesGivePlaceholdersOnlyWhenAsked)
    {
        const auto numPlugins = manager().getPlugins().size();
        EXPECT_EQ (manager().createPlugin (missingType(), 0, nullptr, false), nullptr);
        // A failed creation must not leave an entry behind in the list, and the reason has to be
        // readable from getLastError() afterwards.
        EXPECT_EQ (manager().getPlugins().size(), numPlugins);
        EXPECT_FALSE (manager().getLastError().isEmpty());

        auto placeholder = manager().createPlugin (missingType(), 0, nullptr, true);
        ASSERT_NE (placeholder, nullptr);
        // The flag is 1 for a placeholder and 0 for a plug-in that really loaded. The error text
        // is set even though a plug-in object was returned, so a non-null result alone does not
        // mean success.
        EXPECT_EQ (placeholder->getMissingPluginFlag(), 1);
        EXPECT_TRUE (manager().getLastError().startsWith ("Plugin could not be loaded: "));
        EXPECT_EQ (placeholder->getTypeId(), missingType().createIdentifierString());
    }

    // Restoring elements: a known type comes back real, an unknown one as a placeholder that the
    // logger lists; with keepUid the stored id is kept, else a new one is given.
    TEST_F (ProcessorManagerTest, LoadsElementsWithPlaceholdersForMissingTypes)
    {
        auto type = gainType();
        ASSERT_NE (type, nullptr);

        auto present = manager().createPlugin (*type, 0, nullptr, false);
        // A name and a gain other than the defaults show whether the restored plug-in took its
        // settings from the element or was merely made anew.
        present->setName ("Kept", false);
        present->setOutputGain (0.5f, false);
        auto missing = manager().createPlugin (missingType(), 0, nullptr, true);

        juce::ValueTree presentElement (ProjectIDs::plugin), missingElement (ProjectIDs::plugin);
        present->writeToValueTree (presentElement);
        missing->writeToValueTree (missingElement);

        // The ids are noted and both plug-ins fully released before loading, so the stored uids
        // are free to be taken again.
        const auto presentUid = present->getUid(), missingUid = missing->getUid();
        manager().removeProcessor (present);
        manager().removeProcessor (missing);
        present.reset();
        missing.reset();

        ProjectLoadLogger logger;
        // The third argument is keepUid. It is true here, so both plug-ins must come back under
        // the ids they were saved with.
        auto restored = manager().loadPluginFromValueTree (presentElement, true, true, nullptr, &logger);
        auto placeholder = manager().loadPluginFromValueTree (missingElement, true, true, nullptr, &logger);

        ASSERT_NE (restored, nullptr);
        ASSERT_NE (placeholder, nullptr);
        EXPECT_EQ (restored->getUid(), presentUid);
        EXPECT_EQ (restored->getMissingPluginFlag(), 0);
        EXPECT_EQ (restored->getName(), "Kept");
        EXPECT_FLOAT_EQ (restored->getOutputGain(), 0.5f);
        EXPECT_TRUE (restored->isSuspended()) << "a restored free plug-in waits for the project loader";
        // A restored free plug-in has its router node at once, even though it is still suspended.
        EXPECT_NE (router().getNodeForId ((int) presentUid), nullptr);

        EXPECT_EQ (placeholder->getUid(), missingUid);
        EXPECT_EQ (placeholder->getMissingPluginFlag(), 1);

        const auto missingList = logger.getMissingPlugins();
        // Both loads shared the logger, but only the one that ended in a placeholder may be
        // listed.
        ASSERT_EQ (missingList.size(), 1);
        EXPECT_EQ (missingList[0].pluginUid, missingUid);
        // 0 says that the type was not among the known ones, and the empty chain name below that
        // the plug-in was a free one.
        EXPECT_EQ (missingList[0].typeKnown, 0);
        EXPECT_TRUE (missingList[0].chainName.isEmpty());
        EXPECT_EQ (missingList[0].description.pluginFormatName, "VST3");

        // Written again, the placeholder gives back the type it was read with.
        juce::ValueTree again (ProjectIDs::plugin);
        placeholder->writeToValueTree (again);
        EXPECT_EQ (again[ProjectIDs::pluginTypeId], missingElement[ProjectIDs::pluginTypeId]);
        EXPECT_EQ (again[ProjectIDs::pluginTypeName], missingElement[ProjectIDs::pluginTypeName]);

        // The restored plug-in still holds presentUid, and with keepUid false the second load of
        // the same element gets an id of its own. It also shows that a null logger is accepted.
        auto copy = manager().loadPluginFromValueTree (presentElement, true, false, nullptr, nullptr);
        EXPECT_NE (copy->getUid(), presentUid);
    }

    // A placeholder saves the type id it was read with, whatever description it was made from: the id
    // of a type that matches nothing, and the id of a known type that cannot be made on this machine
    // (found by format and name after its file moved). Its duplicate keeps the id as well.
    TEST_F (ProcessorManagerTest, PlaceholdersSaveTheTypeIdAndNameTheyWereReadWith)
    {
        // Lets the second case below match in format and name, two points, while its file is
        // missing. The loader then has a description with a different id at hand, which must not
        // replace the saved one.
        getDataModule().getPluginTypeManager().getKnownPlugins().addType (makeType ("VST3", "Reverb", "/nowhere/Reverb.vst3", 0x1234));

        struct Case { const char* what; juce::String savedId; };

        const Case cases[] =
        {
            { "matches no known type",        "VST3-Gone-1a2b3c-5151" },
            { "known type that cannot load",  "VST3-Reverb-99999-77" },
            { "no parts at all",              "Gone" },
        };

        for (const auto& c : cases)
        {
            juce::ValueTree element (ProjectIDs::plugin);
            // The element carries a type id and a name and nothing else, so the load must also
            // cope without state, layout or gains.
            element.setProperty (ProjectIDs::pluginTypeId, c.savedId, nullptr);
            // The name differs from the known type's "Reverb", so a name taken from the matched
            // description would be noticed.
            element.setProperty (ProjectIDs::pluginTypeName, "Old Reverb", nullptr);

            auto placeholder = manager().loadPluginFromValueTree (element, true, false, nullptr, nullptr);
            ASSERT_NE (placeholder, nullptr) << c.what;
            EXPECT_EQ (placeholder->getMissingPluginFlag(), 1) << c.what;

            juce::ValueTree written (ProjectIDs::plugin);
            placeholder->writeToValueTree (written);
            EXPECT_EQ (written[ProjectIDs::pluginTypeId].toString(), c.savedId) << c.what;
            EXPECT_EQ (written[ProjectIDs::pluginTypeName].toString(), "Old Reverb") << c.what;

            // The duplicate must carry on the saved id and name too, or copying a placeholder
            // would lose track of the plug-in it stands for.
            auto duplicate = manager().duplicatePlugin (placeholder->getUid(), 0);
            ASSERT_NE (duplicate, nullptr) << c.what;
            EXPECT_EQ (duplicate->getTypeId(), c.savedId) << c.what;

            juce::ValueTree writtenCopy (ProjectIDs::plugin);
            duplicate->writeToValueTree (writtenCopy);
            EXPECT_EQ (writtenCopy[ProjectIDs::pluginTypeName].toString(), "Old Reverb") << c.what;
        }
    }

    // A placeholder writes back the element it was read with (state chunk, parameter values and stored
    // snapshots); recalling one of its snapshots gives it that snapshot's values and leaves the
    // snapshot whole.
    TEST_F (ProcessorManagerTest, APlaceholderWritesBackTheElementItWasReadWith)
    {
        auto type = gainType();
        ASSERT_NE (type, nullptr);

        auto gain = manager().createPlugin (*type, 0, nullptr, false);
        // Puts a value of its own into the saved state, so that a placeholder writing back
        // defaults would differ from the element.
        gain->getHostedInstance()->getParameters()[0]->setValue (0.75f);
        auto element = containertest::writeElement (*gain);
        manager().removeProcessor (gain);
        gain.reset();

        // The type is no longer installed; the plug-in has one stored snapshot besides its state.
        const juce::String retired ("VST3-Retired Gain-5eed1e55-7e7e7e");
        // The type id is stored on the outer element and again in the state chunk. Both are
        // changed, so the element stays consistent in itself.
        element.setProperty (ProjectIDs::pluginTypeId, retired, nullptr);
        element.setProperty (ProjectIDs::pluginTypeName, "Retired Gain", nullptr);
        auto pluginNode = element.getChildWithName (ProjectIDs::plugin);
        auto state = pluginNode.getChildWithName ("PluginSnapshot");
        state.setProperty (ProjectIDs::pluginTypeId, retired, nullptr);
        // The edits below set P0 and P1, so the plug-in must have saved at least these two
        // parameters.
        ASSERT_GE (state.getChildWithName ("parameters").getNumProperties(), 2);

        // The copy is deep, so the stored snapshot can take its own values, 0.25 and 1, while the
        // current state keeps 0.75 for P0. That difference is what makes the recall visible.
        auto verse = state.createCopy();
        verse.setProperty ("name", "Verse", nullptr);
        verse.getChildWithName ("parameters").setProperty ("P0", 0.25, nullptr).setProperty ("P1", 1.0, nullptr);
        auto list = pluginNode.getChildWithName ("PluginSnapshotList");
        ASSERT_TRUE (list.isValid());
        // A ValueTree is a handle to shared data, so appending to the list changes element itself
        // and nothing has to be written back.
        list.appendChild (verse, nullptr);

        // Every write captures the state anew, with its own id and time.
        auto withoutCaptureStamps = [] (const juce::ValueTree& written)
        {
            // Copied first for the same reason: removing the properties straight from the argument
            // would strip them from the caller's tree. Only the current state loses its stamps;
            // those of the stored snapshot are still compared.
            auto copy = written.createCopy();
            auto captured = copy.getChildWithName (ProjectIDs::plugin).getChildWithName ("PluginSnapshot");
            captured.removeProperty ("uId", nullptr);
            captured.removeProperty ("updateTime", nullptr);
            return copy;
        };

        auto placeholder = manager().loadPluginFromValueTree (element, true, true, nullptr, nullptr);
        ASSERT_NE (placeholder, nullptr);
        ASSERT_EQ (placeholder->getMissingPluginFlag(), 1);

        const auto written = containertest::writeElement (*placeholder);
        // isEquivalentTo compares properties and children all the way down, so a lost chunk,
        // parameter or snapshot anywhere in the element fails the test.
        EXPECT_TRUE (withoutCaptureStamps (written).isEquivalentTo (withoutCaptureStamps (element)))
            << element.toXmlString() << written.toXmlString();

        ASSERT_EQ (placeholder->getSnapshotList().getSnapshots().size(), 1);
        placeholder->getSnapshotList().getSnapshots()[0]->recall (*placeholder, true);

        // Only the current state's two parameters may change, P0 from 0.75 to 0.25 and P1 to 1.
        // The stored snapshot stays in the expected tree as it was, so a recall that moved or
        // emptied it would fail.
        auto expected = element.createCopy();
        expected.getChildWithName (ProjectIDs::plugin).getChildWithName ("PluginSnapshot").getChildWithName ("parameters")
                .setProperty ("P0", 0.25, nullptr).setProperty ("P1", 1.0, nullptr);

        const auto afterRecall = containertest::writeElement (*placeholder);
        EXPECT_TRUE (withoutCaptureStamps (afterRecall).isEquivalentTo (withoutCaptureStamps (expected)))
            << expected.toXmlString() << afterRecall.toXmlString();
    }

    // A saved layout naming absurd bus indices is not believed: the plug-in keeps a sane bus count
    // and the load finishes at once.
    TEST_F (ProcessorManagerTest, RestoringBusesSkipsIndicesOutOfRange)
    {
        // A placeholder will do here, since it writes a bus layout as well and no real plug-in has
        // to be installed.
        auto placeholder = manager().createPlugin (missingType(), 0, nullptr, true);
        juce::ValueTree element (ProjectIDs::plugin);
        placeholder->writeToValueTree (element);
        manager().removeProcessor (placeholder);

        auto layout = element.getChildWithName (ProjectIDs::bussesLayout);
        ASSERT_TRUE (layout.isValid());
        // Bus entries are told apart by their index property. The three absurd ones come before
        // the valid 1, so the load must skip them and still reach the good one.
        auto inputs = layout.getChildWithName (ProjectIDs::inputBusses);

        for (const auto index : { 2000000000, -1, -2000000000, 1 })
            inputs.appendChild (juce::ValueTree ("inputBus").setProperty ("index", index, nullptr)
                                                            .setProperty (ProjectIDs::busLayoutName, "L R", nullptr), nullptr);

        auto restored = manager().loadPluginFromValueTree (element, true, false, nullptr, nullptr);
        ASSERT_NE (restored, nullptr);
        // Bus 0 was there already, and of the four added entries only index 1 counts, giving 2
        // buses. The layout name "L R" gives the new one its 2 channels.
        EXPECT_EQ (restored->getBusCount (true), 2);
        EXPECT_EQ (restored->getChannelCountOfBus (true, 1), 2);
    }

    // An instrument with forty stereo outputs, saved with output 36 made mono and output 39 switched
    // off, comes back so: every bus the plug-in has is restored whatever its index. Buses it lacks are
    // added for a saved layout only up to 32.
    TEST_F (ProcessorManagerTest, RestoringBusesKeepsEveryBusThePluginHasAndAddsOnlyUpTo32)
    {
        // The lambda is a factory for instances, so the plug-in made first and the one restored
        // later both start with forty stereo outputs.
        const auto type = containertest::FakePluginFormat::addTo (getDataModule(), [] { return containertest::FakePlugin::withStereoOutputs (40); });

        auto plugin = manager().createPlugin (type, 0, nullptr, false);
        ASSERT_NE (plugin, nullptr);
        ASSERT_EQ (plugin->getMissingPluginFlag(), 0);
        ASSERT_EQ (plugin->getBusCount (false), 40);

        auto layout = plugin->getBusesLayout();
        // Indices start at 0, so output 36 is index 35 and output 39 is index 38. Both lie beyond
        // the limit of 32 on purpose, as that limit is for added buses and not for those the
        // plug-in has.
        layout.outputBuses.set (35, juce::AudioChannelSet::mono());
        layout.outputBuses.set (38, juce::AudioChannelSet::disabled());
        plugin->applyBusesLayout (layout);
        // Checked before saving: if the plug-in had refused the layout, the element would hold
        // plain stereo buses and the restore would prove nothing.
        ASSERT_EQ (plugin->getChannelLayoutOfBus (false, 35), juce::AudioChannelSet::mono());

        auto element = containertest::writeElement (*plugin);
        manager().removeProcessor (plugin);
        plugin.reset();

        // Two saved input buses the plug-in lacks: the one at index 31 is added with those before it,
        // the one at 32 is not.
        auto inputs = element.getChildWithName (ProjectIDs::bussesLayout).getChildWithName (ProjectIDs::inputBusses);

        for (const auto index : { 31, 32 })
            inputs.appendChild (juce::ValueTree ("inputBus").setProperty ("index", index, nullptr)
                                                            .setProperty (ProjectIDs::busLayoutName, "C", nullptr), nullptr);

        auto restored = manager().loadPluginFromValueTree (element, true, true, nullptr, nullptr);
        ASSERT_NE (restored, nullptr);
        auto* instance = restored->getHostedInstance();

        ASSERT_EQ (restored->getBusCount (false), 40);
        ASSERT_EQ (instance->getBusCount (false), 40);

        // The wrapper and the plug-in it hosts each have a bus layout, and the two have to agree.
        // The list is typed by the common base class, because the two pointers differ in type.
        for (auto* processor : std::initializer_list<juce::AudioProcessor*> { restored.get(), instance })
        {
            // Indices 34 and 39 are neighbours of the changed buses. They must still be stereo,
            // which shows that no layout slipped to the bus next to it.
            EXPECT_EQ (processor->getChannelLayoutOfBus (false, 34), juce::AudioChannelSet::stereo());
            EXPECT_EQ (processor->getChannelLayoutOfBus (false, 35), juce::AudioChannelSet::mono());
            EXPECT_EQ (processor->getChannelLayoutOfBus (false, 38), juce::AudioChannelSet::disabled());
            EXPECT_EQ (processor->getChannelLayoutOfBus (false, 39), juce::AudioChannelSet::stereo());
            // Indices 0 to 31 make 32 input buses. The entry at 32 would be the 33rd and is
            // dropped, while the one at 31 keeps its mono layout.
            EXPECT_EQ (processor->getBusCount (true), 32);
            EXPECT_EQ (processor->getChannelLayoutOfBus (true, 31), juce::AudioChannelSet::mono());
        }

        manager().removeProcessor (restored);
    }

    // A bus saved without a name is disabled only when it says it has no channels: an element that
    // names neither keeps what the plug-in has.
    TEST_F (ProcessorManagerTest, ABusSavedWithoutChannelsComesBackDisabled)
    {
        const auto type = addKnownTestPlugin (getDataModule(), "VelmoraTestSidechain");
        ASSERT_NE (type, nullptr) << "The in-tree test plug-ins are not built in " << getTestPluginsFolder().getFullPathName();

        auto plugin = manager().createPlugin (*type, 0, nullptr, false);
        juce::ValueTree element (ProjectIDs::plugin);
        plugin->writeToValueTree (element);
        manager().removeProcessor (plugin);
        plugin.reset();

        // A void var stands for a property that is absent from the element, which is a different
        // case from a property holding 0.
        struct Case { const char* what; juce::var name, channelCount; juce::AudioChannelSet expected; };

        // A channel count of 0 switches the bus off. With neither property the plug-in's own
        // stereo bus stays, and a count of 2 without a name leaves it stereo too.
        const Case cases[] =
        {
            { "disabled",                   "",   0,   juce::AudioChannelSet::disabled() },
            { "mono",                       "C",  1,   juce::AudioChannelSet::mono() },
            { "no name, no channel count",  {},   {},  juce::AudioChannelSet::stereo() },
            { "no name, two channels",      "",   2,   juce::AudioChannelSet::stereo() },
        };

        for (const auto& c : cases)
        {
            // Child 1 is the second input bus. The same element is edited in each round, but both
            // properties are set or removed every time, so nothing is left over from the case
            // before.
            auto bus = element.getChildWithName (ProjectIDs::bussesLayout).getChildWithName (ProjectIDs::inputBusses).getChild (1);
            ASSERT_TRUE (bus.isValid());

            for (const auto& [property, value] : { std::pair { ProjectIDs::busLayoutName, c.name },
                                                   std::pair { ProjectIDs::channelCount, c.channelCount } })
            {
                if (value.isVoid())
                    bus.removeProperty (property, nullptr);
                else
                    bus.setProperty (property, value, nullptr);
            }

            auto restored = manager().loadPluginFromValueTree (element, true, false, nullptr, nullptr);
            ASSERT_NE (restored, nullptr) << c.what;
            EXPECT_EQ (restored->getChannelLayoutOfBus (true, 1), c.expected) << c.what;
            // The hosted instance is asked as well, since a layout changed only in the wrapper
            // would leave the two with different channels.
            EXPECT_EQ (restored->getHostedInstance()->getChannelLayoutOfBus (true, 1), c.expected) << c.what;
            manager().removeProcessor (restored);
        }
    }

    //==============================================================================
    // Replacing makes the new instance first: a type that cannot be made leaves the plug-in as it was.
    TEST_F (ProcessorManagerTest, ReplacingWithATypeThatCannotBeMadeKeepsThePlugin)
    {
        auto type = gainType();
        ASSERT_NE (type, nullptr);

        ChainRig rig (getDataModule());
        auto first = manager().createPlugin (*type, 0, rig.chain.get(), false);
        // The plug-in to be replaced stands second in the chain, so a replacement put in the wrong
        // place would be seen at index 1.
        auto second = manager().createPlugin (*type, 0, rig.chain.get(), false);
        rig.chain->addProcessor (first, -1);
        rig.chain->addProcessor (second, -1);
        second->setOutputGain (0.25f, false);

        EXPECT_FALSE (manager().replacePlugin (second->getUid(), missingType()));
        EXPECT_FALSE (manager().getLastError().isEmpty());
        // The pointers are compared: after the failed attempt it must be the same object, neither
        // rebuilt nor moved.
        EXPECT_EQ (manager().getPluginById (second->getUid()), second);
        EXPECT_EQ (rig.chain->getProcessors()[1], second);

        // A type that can be made takes the uid, the place and the settings.
        const auto uid = second->getUid();
        ASSERT_TRUE (manager().replacePlugin (uid, *type));
        auto replacement = manager().getPluginById (uid);
        ASSERT_NE (replacement, nullptr);
        // The test still holds the old plug-in, so the new one cannot have been given the same
        // address and the comparison is reliable.
        EXPECT_NE (replacement, second);
        EXPECT_EQ (rig.chain->getProcessors()[1], replacement);
        EXPECT_FLOAT_EQ (replacement->getOutputGain(), 0.25f);

        // A free plug-in keeps its connections.
        auto source = manager().createPlugin (*type, 0, nullptr, false);
        auto free = manager().createPlugin (*type, 0, nullptr, false);
        const auto freeId = (int) free->getUid();
        ASSERT_TRUE (router().addConnection ((int) source->getUid(), freeId, 1, 0, false));
        // The struct lists node, channel, node, channel, while addConnection takes both nodes
        // first and then the channels. Using channel 1 at one end and 0 at the other makes a
        // mix-up of the two noticeable.
        const AudioEngine::Router::Connection connection { (int) source->getUid(), 1, freeId, 0 };

        // The local pointer still refers to the plug-in being replaced, but its uid passes to the
        // new one, so it serves for the lookups below. The connection is expressed in ids and
        // therefore still fits.
        ASSERT_TRUE (manager().replacePlugin (free->getUid(), *type));
        EXPECT_TRUE (router().getConnections().contains (connection));
        EXPECT_NE (manager().getPluginById (free->getUid()), free);
        // Unlike a plug-in restored from a project, a replacement must be running as soon as the
        // call returns.
        EXPECT_FALSE (manager().getPluginById (free->getUid())->isSuspended());
    }

    // A replacement from the plug-in menu is a new plug-in: it keeps the name and gains only, with the
    // new plug-in's own state, no snapshots and the full window. Free or in a chain.
    TEST_F (ProcessorManagerTest, AReplacementKeepsTheProcessorSettingsOnly)
    {
        auto type = gainType();
        ASSERT_NE (type, nullptr);

        ChainRig rig (getDataModule());
        auto chained = manager().createPlugin (*type, 0, rig.chain.get(), false);
        rig.chain->addProcessor (chained, -1);
        auto free = manager().createPlugin (*type, 0, nullptr, false);

        for (auto& plugin : { chained, free })
        {
            auto* parameter = plugin->getHostedInstance()->getParameters()[0];
            const auto defaultValue = parameter->getValue();
            // The default must be clearly different from 0.2, otherwise the last check could not
            // tell a fresh state from one carried over.
            ASSERT_GT (std::abs (defaultValue - 0.2f), 0.01f);
            parameter->setValue (0.2f);
            juce::String name ("Verse");
            plugin->getSnapshotList().addNewSnapshot (name);
            // The value, the snapshot and the minimal view belong to the old plug-in and must not
            // survive. The name and the input gain set next are the part that must.
            plugin->useMinimalView = true;
            plugin->setName ("Lead", false);
            plugin->setInputGain (0.5f, false);

            const auto uid = plugin->getUid();
            ASSERT_TRUE (manager().replacePlugin (uid, *type));
            auto replacement = manager().getPluginById (uid);
            ASSERT_NE (replacement, plugin);

            EXPECT_EQ (replacement->getName(), "Lead");
            EXPECT_FLOAT_EQ (replacement->getInputGain(), 0.5f);
            EXPECT_EQ (replacement->getSnapshotList().getSnapshots().size(), 0);
            EXPECT_FALSE (replacement->useMinimalView);
            // Back at the default and not at 0.2, which shows that the old instance's state was
            // not handed to the new one.
            EXPECT_NEAR (replacement->getHostedInstance()->getParameters()[0]->getValue(), defaultValue, 1.0e-6f);
        }
    }

    TEST_F (ProcessorManagerTest, DuplicatesGetNewIdsWhereTheSourceLives)
    {
        auto type = gainType();
        ASSERT_NE (type, nullptr);

        ChainRig rig (getDataModule());
        auto source = manager().createPlugin (*type, 0, rig.chain.get(), false);
        rig.chain->addProcessor (source, -1);
        // A second plug-in follows the source, so the check below can tell a copy added at the end
        // from one put right after its source.
        rig.chain->addProcessor (manager().createPlugin (*type, 0, rig.chain.get(), false), -1);
        source->setInputGain (0.5f, false);

        auto copy = manager().duplicatePlugin (source->getUid(), 0);
        ASSERT_NE (copy, nullptr);
        EXPECT_NE (copy->getUid(), source->getUid());
        EXPECT_EQ (rig.chain->getProcessors().getLast(), copy);
        EXPECT_FLOAT_EQ (copy->getInputGain(), 0.5f);

        // Copying through the chain's move goes the same way.
        rig.chain->moveProcessor (0, source, true);
        // Three were in the chain: the source, its neighbour and the first copy. With the copy
        // flag set, the move leaves the source where it is and adds a fourth.
        EXPECT_EQ (rig.chain->getNumProcessors(), 4);

        auto free = manager().createPlugin (*type, 0, nullptr, false);
        auto freeCopy = manager().duplicatePlugin (free->getUid(), 0);
        ASSERT_NE (freeCopy, nullptr);
        EXPECT_NE (router().getNodeForId ((int) freeCopy->getUid()), nullptr);
        // The free copy gets its own router node and runs straight away, although plug-ins loaded
        // for a project start suspended.
        EXPECT_FALSE (freeCopy->isSuspended());

        // An id that belongs to no plug-in gives null and needs no check by the caller beforehand.
        EXPECT_EQ (manager().duplicatePlugin (12345, 0), nullptr);
    }

    // Every plug-in made joins the front of the recent list: one the user makes, one read from a
    // project and a placeholder (also one a project load makes); a type already listed keeps its place.
    TEST_F (ProcessorManagerTest, EveryPluginMadeBecomesRecent)
    {
        auto type = gainType();
        ASSERT_NE (type, nullptr);

        auto& types = getDataModule().getPluginTypeManager();
        const auto gainId = type->createIdentifierString();

        // Five types not listed yet push every listed one out.
        auto pushOutEveryType = [&types] (const juce::String& prefix)
        {
            // The counter is part of the name, so all the ids differ and each one takes a place of
            // its own. As many are added as the list can hold.
            for (int i = 0; i < PluginTypeManager::maxRecentPlugins; ++i)
                types.addRecentPlugin ("VST3-" + prefix + juce::String (i) + "-1-1");
        };

        pushOutEveryType ("Filler");
        // The gain type must be off the list first, or finding it at the front would not show that
        // creating the plug-in put it there.
        ASSERT_FALSE (types.getRecentPlugins().contains (gainId));

        auto made = manager().createPlugin (*type, 0, nullptr, false);
        ASSERT_NE (made, nullptr);
        EXPECT_EQ (types.getRecentPlugins()[0], gainId);

        auto element = containertest::writeElement (*made);
        manager().removeProcessor (made);
        // A new prefix gives names that cannot be listed yet. A type already listed keeps its
        // place, so repeated names might not push the others along.
        pushOutEveryType ("Other");
        ASSERT_FALSE (types.getRecentPlugins().contains (gainId));

        auto loaded = manager().loadPluginFromValueTree (element, true, true, nullptr, nullptr);
        ASSERT_NE (loaded, nullptr);
        EXPECT_EQ (types.getRecentPlugins()[0], gainId);

        ASSERT_NE (manager().createPlugin (missingType(), 0, nullptr, true), nullptr);
        // A type that failed to load counts as recent all the same, under the id of the
        // description it was asked for.
        EXPECT_EQ (types.getRecentPlugins()[0], missingType().createIdentifierString());

        auto missingElement = element.createCopy();
        missingElement.setProperty (ProjectIDs::pluginTypeId, "VST3-Retired-5eed1e55-7e7e7e", nullptr);
        missingElement.setProperty (ProjectIDs::pluginTypeName, "Retired", nullptr);
        ASSERT_NE (manager().loadPluginFromValueTree (missingElement, true, true, nullptr, nullptr), nullptr);
        EXPECT_TRUE (types.getRecentPlugins()[0].startsWith ("VST3-Retired-"));

        const auto before = types.getRecentPlugins();
        // Duplicating makes another gain plug-in, but its type is listed already, so the order
        // must not change.
        ASSERT_NE (manager().duplicatePlugin (loaded->getUid(), 0), nullptr);
        EXPECT_EQ (types.getRecentPlugins(), before);
        EXPECT_EQ (before.size(), PluginTypeManager::maxRecentPlugins);
        // The retired type is at 0, the missing one at 1 and the gain type, added before them, at
        // 2. Had the duplicate moved it to the front, this would be 0.
        EXPECT_EQ (before.indexOf (gainId), 2);
    }

    TEST_F (ProcessorManagerTest, NextProcessorIdFollowsThePluginList)
    {
        auto a = manager().createPlugin (missingType(), 0, nullptr, true);
        auto b = manager().createPlugin (missingType(), 0, nullptr, true);

        EXPECT_EQ (manager().getNextProcessorId (a->getUid()), b->getUid());
        // The last plug-in has no successor and the search does not wrap round: the answer is 0,
        // the same as for an unknown id.
        EXPECT_EQ (manager().getNextProcessorId (b->getUid()), 0u);
        EXPECT_EQ (manager().getNextProcessorId (424242), 0u);

        ChainRig one (getDataModule());
        // For a chain the answer differs: the only one made here is followed by itself and not by
        // 0.
        EXPECT_EQ (manager().getNextProcessorId (one.chain->getUid()), one.chain->getUid());
    }

    TEST_F (ProcessorManagerTest, ControlsActAsUserCommands)
    {
        auto p = manager().createPlugin (missingType(), 0, nullptr, true);
        const auto uid = p->getUid();

        // An empty value carries no target state. The enable, bypass, mute and isolate switches
        // then end up opposite to where a new plug-in starts: disabled, bypassed, muted and
        // isolated.
        manager().changeProcessorControl (uid, VmProcessorBase::enableProcessingControl, {});
        manager().changeProcessorControl (uid, VmProcessorBase::bypassProcessingControl, {});
        manager().changeProcessorControl (uid, VmProcessorBase::audioMuteControl, {});
        manager().changeProcessorControl (uid, VmProcessorBase::isolateControl, {});
        manager().changeProcessorControl (uid, VmProcessorBase::inputGainControl, 0.5);
        manager().changeProcessorControl (uid, VmProcessorBase::outputGainControl, 2.0);
        manager().changeProcessorControl (uid, VmProcessorBase::midiMuteControl, {});

        EXPECT_FALSE (p->isProcessingEnabled());
        EXPECT_TRUE (p->isBypassed());
        EXPECT_TRUE (p->isAudioMuted());
        EXPECT_TRUE (p->isIsolated());
        // The MIDI mute command was sent like the others, but it is expected to leave this plug-in
        // unmuted.
        EXPECT_FALSE (p->isMidiMuted());
        EXPECT_FLOAT_EQ (p->getInputGain(), 0.5f);
        EXPECT_FLOAT_EQ (p->getOutputGain(), 2.0f);
    }

    // "Remove plugin?" waits for its answer without a loop: "Yes" removes the plug-in that has the id
    // when the answer comes, "No" keeps it, and a plug-in removed meanwhile takes no other with it.
    TEST_F (ProcessorManagerTest, TheRemoveQuestionFindsThePluginAgainWhenAnswered)
    {
        // Each "later" leaves one question open, with its callback kept in openQuestion, so the
        // test picks the moment of the answer. The three entries match the three questions asked
        // below.
        velmora::test::ScriptedDialogs dialogs ({ "later", "later", "later" });
        // The stored callback is taken out before it is called, so openQuestion is empty again by
        // the time the answer takes effect and a used callback cannot be answered twice.
        auto answer = [&dialogs] (bool remove) { std::exchange (dialogs.openQuestion, nullptr) (remove); };

        // Only the id is kept and the returned pointer is dropped at once, so the test does not
        // keep the plug-in alive across the removal.
        const auto first = manager().createPlugin (missingType(), 0, nullptr, true)->getUid();
        manager().tryRemovePlugin (first);
        ASSERT_NE (dialogs.openQuestion, nullptr);
        EXPECT_EQ (dialogs.titles, juce::StringArray ({ "Remove plugin?" }));
        EXPECT_EQ (dialogs.messages[0], "Do you want to remove " + manager().getPluginById (first)->getName() + " from the project?");
        EXPECT_NE (manager().getPluginById (first), nullptr) << "nothing happens before the answer";
        answer (true);
        EXPECT_EQ (manager().getPluginById (first), nullptr);

        const auto second = manager().createPlugin (missingType(), 0, nullptr, true)->getUid();
        manager().tryRemovePlugin (second);
        answer (false);
        EXPECT_NE (manager().getPluginById (second), nullptr) << "\"No\" keeps it";

        manager().tryRemovePlugin (second);
        // Removed while its question is still open. The plug-in made next is the only one left
        // that the late "Yes" could hit by mistake.
        manager().removePluginById (second);
        const auto third = manager().createPlugin (missingType(), 0, nullptr, true)->getUid();
        answer (true);
        EXPECT_NE (manager().getPluginById (third), nullptr);
        // The first went with its "Yes" and the second with the direct removal, so the third is
        // the one that remains.
        EXPECT_EQ (manager().getPlugins().size(), 1);

        manager().tryRemovePlugin (0);
        // The count stays at the three earlier questions, since the id is looked up before
        // anything is asked.
        EXPECT_EQ (dialogs.titles.size(), 3) << "no question for an id without a plug-in";
    }

    // An answer that comes after the whole model has gone reaches nothing.
    TEST (ProcessorManagerRemoval, AnAnswerAfterTheManagerHasGoneDoesNothing)
    {
        // Declared outside the block, so the open callback outlives the model it was made for.
        velmora::test::ScriptedDialogs dialogs ({ "later" });

        {
            // This test has no fixture and owns its model. The pointer is the only reference it
            // keeps, so leaving the block lets go of the model.
            DataModule::Ptr model (new DataModule());
            auto& processors = model->getProcessorManager();
            processors.tryRemovePlugin (processors.createPlugin (makeType ("VST3", "Gone", "/nowhere/Gone.vst3", 0x5151), 0, nullptr, true)->getUid());

            // Does by hand what the fixture's TearDown does for the other tests, emptying the
            // plug-in list before the model goes.
            while (! processors.getPlugins().isEmpty())
                processors.removeProcessor (processors.getPlugins().getLast());
        }

        ASSERT_NE (dialogs.openQuestion, nullptr);
        // There is no value left to check. The test passes if the callback notices that its
        // manager has gone and returns without touching it.
        dialogs.openQuestion (true);
    }
}
