/*
 * Performs the items of the chain menu and works the chain settings dialog as a user would, then
 * checks the chains, their plug-ins and the router's connections. Alerts, file choosers and
 * dialogs appear and are answered through the message loop, so a test starts an action, lets a
 * helper answer it and dispatches messages until the result shows or the wait runs out. The
 * fixture's helpers build chains and find the dialog and its controls by their test-id property.
 * The chains live in the ChainManager of the fixture's data module, and what a test leaves there
 * is cleared after it.
 */
#include <gtest/gtest.h>

#include "processors/ChainManager.h"
#include "processors/PluginContainer.h"
#include "processors/ProcessorManager.h"
#include "processors/StatefulPlugin.h"
#include "processors/ChainRig.h"
#include "processors/TestProcessor.h"
#include "app/AlertAnswerer.h"
#include "app/DispatchMessages.h"
#include "app/FileChooserAnswerer.h"
#include "app/UniqueId.h"
#include "engine/AudioCore.h"
#include "processors/vmProcessorListener.h"
#include "engine/Router.h"
#include "engine/RoutingMenus.h"
#include "engine/Node.h"
#include "ui/shell/MenuAnswerer.h"
#include "ui/views/ChainSettingsComp.h"

using velmora::test::AlertAnswerer;

namespace
{
    class ChainMenuTest  : public processortest::ProcessorFixture
    {
    protected:
        // A test that stops at a failed assertion can leave its dialog open, so dialogs are closed
        // before the chains they may be showing are removed.
        void TearDown() override
        {
            closeSettingsDialogs();
            chains().removeAllChains();
        }

        ChainManager& chains()     { return getDataModule().getProcessorManager().getChainManager(); }

        // The plug-ins are built directly and not through the processor manager, so each is given
        // its unique id here before the chain takes it. The index -1 appends, and a count of 0
        // gives a chain without plug-ins.
        std::shared_ptr<ProcessorChain> makeChain (const juce::String& name, int numPlugins)
        {
            auto chain = processortest::addStereoChain (chains(), name);

            for (int i = 0; i < numPlugins; ++i)
            {
                auto plugin = std::make_shared<PluginContainer> (getDataModule(), std::make_unique<containertest::StatefulPlugin> (1));
                plugin->setUid (createUniqueId());
                chain->addProcessor (plugin, -1);
            }

            return chain;
        }

        // Keeps the manager's own order, so comparing the list also checks where a chain stands.
        juce::StringArray chainNames()
        {
            juce::StringArray names;

            for (const auto& chain : chains().getChains())
                names.add (chain->getName());

            return names;
        }

        // Looks through the windows on the desktop, from the last to the first, for a dialog whose
        // content is a ChainSettingsComp. Other dialogs are passed over. The pointer is borrowed
        // from the window and is null if there is no such dialog.
        static ChainSettingsComp* findSettingsDialog()
        {
            auto& desktop = juce::Desktop::getInstance();

            for (int i = desktop.getNumComponents(); --i >= 0;)
                if (auto* dialog = dynamic_cast<juce::DialogWindow*> (desktop.getComponent (i)))
                    if (auto* content = dynamic_cast<ChainSettingsComp*> (dialog->getContentComponent()))
                        return content;

            return nullptr;
        }

        // The outcome of the wait is not needed: if time ran out, the second lookup finds nothing
        // and returns null, which the callers assert on.
        static ChainSettingsComp* waitForSettingsDialog()
        {
            velmora::test::dispatchMessagesUntil ([] { return findSettingsDialog() != nullptr; }, 20000);
            return findSettingsDialog();
        }

        // Deleting a window also takes it off the desktop, so each round leaves one dialog fewer
        // and the loop ends when none is found.
        static void closeSettingsDialogs()
        {
            while (auto* content = findSettingsDialog())
                delete content->findParentComponentOfClass<juce::DialogWindow>();
        }

        // Searches depth first below the parent, whose own id is not looked at. A child with the
        // right id but another type gives null and ends the search of that child list, so null can
        // mean a wrong type as well as a missing control.
        template <typename Type>
        static Type* findByTestId (juce::Component& parent, const juce::String& testId)
        {
            for (auto* child : parent.getChildren())
            {
                if (child->getProperties()["test-id"].toString() == testId)
                    return dynamic_cast<Type*> (child);

                if (auto* found = findByTestId<Type> (*child, testId))
                    return found;
            }

            return nullptr;
        }

        // triggerClick only posts the click, so messages have to run before anything happens. It
        // suits buttons that close the dialog, as the wait ends once no settings dialog is left;
        // the dialog reference must not be used afterwards. A failed assertion here leaves this
        // helper but not the calling test.
        static void click (juce::Component& dialog, const juce::String& testId)
        {
            auto* button = findByTestId<juce::Button> (dialog, testId);
            ASSERT_NE (button, nullptr) << testId;
            button->triggerClick();
            velmora::test::dispatchMessagesUntil ([] { return findSettingsDialog() == nullptr; }, 20000);
        }
    };

    // The items in their order, with "Add new plugin to chain" only when there is an anchor for the
    // plug-in menu.
    TEST_F (ChainMenuTest, TheMenuOffersTheChainItemsInOrder)
    {
        for (const auto withAnchor : { false, true })
        {
            juce::StringArray texts;
            juce::Array<int> ids;

            const auto menu = ChainManager::createChainMenu (withAnchor);

            for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            {
                texts.add (it.getItem().text);
                ids.add (it.getItem().itemID);
            }

            juce::StringArray expected { "Settings", "Rename Chain", "Remove Chain", "Duplicate Chain" };
            // The ids belong to the items and not to their positions: Rename Chain stands second
            // but carries 6.
            juce::Array<int> expectedIds { 1, 6, 2, 3 };

            // The plug-in item belongs between the duplicate and the file items, so it has to be
            // added before those two.
            if (withAnchor)
            {
                expected.add ("Add new plugin to chain");
                expectedIds.add (100);
            }

            expected.addArray ({ "Save Chain To File", "Load From File" });
            expectedIds.addArray ({ 4, 5 });

            EXPECT_EQ (texts, expected) << withAnchor;
            EXPECT_EQ (ids, expectedIds) << withAnchor;
        }
    }

    // Removing asks first, naming the chain; No keeps it with its plug-ins, Yes takes it out.
    TEST_F (ChainMenuTest, RemovingAsksFirst)
    {
        auto bass = makeChain ("Bass", 2);
        makeChain ("Keys", 0);

        // No comes first because the chain must survive for the second question. Both rounds work
        // on the same chain.
        for (const auto& [answer, remains] : { std::pair { "No", true }, std::pair { "Yes", false } })
        {
            AlertAnswerer answerer ({ answer });
            juce::String message;
            // The text is read while the box still exists; once it is answered there may be
            // nothing left to read it from.
            answerer.beforeAnswer = [&message] (juce::AlertWindow& box) { message = velmora::test::messageOf (box); };

            chains().performChainMenuItem (bass, ChainManager::removeItem, nullptr);
            ASSERT_TRUE (answerer.awaitAnswers (1));

            EXPECT_EQ (answerer.titles, juce::StringArray ({ "Remove the signal chain Bass?" }));
            EXPECT_EQ (message, "Do you want to remove Bass from the project?");
            EXPECT_EQ (chainNames().contains ("Bass"), remains) << answer;
            // The test's own pointer keeps the removed chain alive, so its plug-in count can still
            // be read: 2 after No, 0 after Yes.
            EXPECT_EQ (bass->getNumProcessors(), remains ? 2 : 0) << answer;
        }

        ASSERT_EQ (chains().getChains().size(), 1);
        // Keys was made second and has to move up to view order 0 once Bass is gone.
        EXPECT_EQ (static_cast<ProcessorChain&> (*chains().getChains()[0]).getViewOrder(), 0);
    }

    // The question does not wait: a chain removed and gone before the answer is not touched by it, and
    // the other chains stay.
    TEST_F (ChainMenuTest, YesForAChainGoneMeanwhileRemovesNothingElse)
    {
        auto bass = makeChain ("Bass", 1);
        makeChain ("Keys", 0);

        // Nobody answers yet: the question stays open while the chain is removed, and the answerer
        // made further down gives its Yes too late.
        chains().performChainMenuItem (bass, ChainManager::removeItem, nullptr);
        // The exchange hands over the test's pointer and leaves null behind, so the test itself
        // does not keep the chain alive.
        chains().removeChain (std::exchange (bass, nullptr));

        AlertAnswerer answerer ({ "Yes" });
        ASSERT_TRUE (answerer.awaitAnswers (1));
        EXPECT_EQ (chainNames(), juce::StringArray ({ "Keys" }));
    }

    // The menu does not wait either: a chain removed while its menu is open, by another window, a cue,
    // a controller or a project closing, is not acted on by the choice made afterwards.
    TEST_F (ChainMenuTest, AChoiceMadeAfterTheChainWentTouchesNothing)
    {
        // The pointer is passed by value and dropped when the call ends. The second case ignores
        // it and clears the whole project instead.
        struct Case { const char* what; std::function<void (std::shared_ptr<ProcessorChain>)> remove; };

        const Case cases[] = {
            { "removed", [this] (std::shared_ptr<ProcessorChain> chain) { chains().removeChain (chain); } },
            { "project closed", [this] (std::shared_ptr<ProcessorChain>) { chains().removeAllChains(); } },
        };

        for (const auto& c : cases)
        {
            makeChain ("Keys", 0);
            auto bass = makeChain ("Bass", 1);

            chains().showChainMenu (bass, nullptr);   // the menu is up
            c.remove (std::exchange (bass, nullptr));
            // Taken after the removal and before the choice: Keys is left in the first case,
            // nothing in the second.
            const auto left = chainNames();

            // Duplicating is the telling choice, since acting on the removed chain would add a
            // further name to the list.
            widgettest::MenuAnswerer answerer ("Duplicate Chain");
            ASSERT_TRUE (answerer.waitForMenus()) << c.what;
            EXPECT_EQ (chainNames().joinIntoString ("|"), left.joinIntoString ("|")) << c.what << ": no copy of the removed chain";

            // The first case leaves Keys behind, which would otherwise stand twice in the next
            // one.
            chains().removeAllChains();
        }
    }

    TEST_F (ChainMenuTest, DuplicatingMakesTheCopy)
    {
        auto bass = makeChain ("Bass", 1);
        chains().performChainMenuItem (bass, ChainManager::duplicateItem, nullptr);

        // The copy comes after its original and takes its name with Copy attached, without a
        // space.
        EXPECT_EQ (chainNames(), juce::StringArray ({ "Bass", "BassCopy" }));
    }

    // Saving writes the chosen file; loading it into another chain replaces that chain's plug-ins, and
    // a file that is no chain file changes nothing and says nothing.
    TEST_F (ChainMenuTest, SaveAndLoadGoThroughTheChosenFile)
    {
        // The answerer can work only the file dialogs drawn by JUCE, so there is nothing to drive
        // where the desktop brings its own.
        if (! velmora::test::FileChooserAnswerer::isAvailable())
            GTEST_SKIP() << "the desktop offers file dialogs of its own";

        auto source = makeChain ("Source", 2);
        auto target = makeChain ("Target", 1);
        const juce::TemporaryFile file (".chain");

        {
            // Each step has an answerer of its own, so its titles list holds the dialogs of that
            // step alone.
            velmora::test::FileChooserAnswerer answerer (file.getFile().getFullPathName());
            chains().performChainMenuItem (source, ChainManager::saveToFileItem, nullptr);
            // The file is written some time after the chooser is answered. Waiting for the root
            // tag rather than for the file to exist avoids taking an empty file for a finished
            // one.
            EXPECT_TRUE (velmora::test::dispatchMessagesUntil ([&file] { return file.getFile().loadFileAsString().contains ("<VelmoraChain"); },
                                                               20000));
            EXPECT_EQ (answerer.titles, juce::StringArray ({ "Save Chain To File" }));
        }

        {
            velmora::test::FileChooserAnswerer answerer (file.getFile().getFullPathName());
            chains().performChainMenuItem (target, ChainManager::loadFromFileItem, nullptr);
            // The target starts with one plug-in and the file holds two: a count of 2 means they
            // were replaced, where appending would have given 3.
            EXPECT_TRUE (velmora::test::dispatchMessagesUntil ([&target] { return target->getNumProcessors() == 2; }, 20000));
            EXPECT_EQ (answerer.titles, juce::StringArray ({ "Load Chain From File" }));
        }

        // Loading brings in the plug-ins but not the saved chain's name, or this would read
        // Source.
        EXPECT_EQ (target->getName(), "Target");
        // A copy of the list, compared below by its entries, so that swapping the two plug-ins for
        // two others would be noticed although the count stays the same.
        const auto before = target->getProcessors();

        // The first text is well-formed XML with a foreign root element; the second has the right
        // root but is never closed, so it can't be parsed.
        for (const auto* text : { "<PROPERTIES><VALUE name=\"ChainPlugins\" val=\"1\"/></PROPERTIES>",
                                  "<VelmoraChain><ChainSettings>" })
        {
            const juce::TemporaryFile wrong (".chain");
            ASSERT_TRUE (wrong.getFile().replaceWithText (text));

            velmora::test::FileChooserAnswerer answerer (wrong.getFile().getFullPathName());
            chains().performChainMenuItem (target, ChainManager::loadFromFileItem, nullptr);
            // There is no change to wait for when the load is refused. The wait therefore ends
            // when one chooser has been seen and is no longer the modal component.
            ASSERT_TRUE (velmora::test::dispatchMessagesUntil ([&answerer]
                                                               {
                                                                   return answerer.titles.size() == 1
                                                                       && dynamic_cast<juce::FileChooserDialogBox*> (juce::Component::getCurrentlyModalComponent()) == nullptr;
                                                               },
                                                               20000)) << text;

            // The chosen file's answer, and a box it would show, come in messages posted by now.
            velmora::test::dispatchMessages();

            EXPECT_EQ (target->getProcessors(), before) << text;
            // An empty list means that no message box was open to be closed.
            EXPECT_EQ (velmora::test::closeMessageBoxes(), juce::StringArray()) << text;
        }
    }

    // The settings dialog of a chain applies what was edited on OK, at once and with a notice to the
    // chain's views, and nothing on Cancel (a colour picked before it included).
    TEST_F (ChainMenuTest, TheSettingsDialogAppliesOnlyWhenConfirmed)
    {
        auto bass = makeChain ("Bass", 0);
        const auto oldColour = bass->getColour();
        const auto newColour = ColourPalettePicker::getSwatchColour (5);
        // If the swatch happened to match the chain's colour, the colour check at the end would
        // prove nothing.
        ASSERT_NE (oldColour, newColour);

        // Cancel has to run first: OK renames the chain, while each round expects to find Bass in
        // the name field.
        for (const auto& [button, expectedName] : { std::pair { "cancel-button", "Bass" },
                                                    std::pair { "ok-button", "Low End" } })
        {
            const auto confirmed = juce::String (button) == "ok-button";
            chains().performChainMenuItem (bass, ChainManager::settingsItem, nullptr);
            auto* dialog = waitForSettingsDialog();
            ASSERT_NE (dialog, nullptr);
            EXPECT_EQ (dialog->findParentComponentOfClass<juce::DialogWindow>()->getName(), "Chain Settings");
            // The selector for patching several chains serves new chains and stays hidden for an
            // existing one.
            EXPECT_FALSE (findByTestId<juce::Component> (*dialog, "multiChainSelector")->isVisible());

            auto* name = findByTestId<juce::TextEditor> (*dialog, "nameEditor");
            ASSERT_NE (name, nullptr);
            EXPECT_EQ (name->getText(), "Bass");
            name->setText ("Low End");
            // Sent synchronously, so the dialog has heard of the change before the button is
            // clicked.
            findByTestId<juce::ToggleButton> (*dialog, "preMuteBtn")->setToggleState (true, juce::sendNotificationSync);

            // Stands in for the palette a user would open: the dialog listens to it, gets one
            // colour change and is taken off again before the picker goes out of scope. The same
            // pick is made before Cancel, which has to discard it.
            ColourPalettePicker picker;
            picker.addChangeListener (dialog);
            picker.selectedColour = newColour;
            picker.sendSynchronousChangeMessage();
            picker.removeChangeListener (dialog);

            struct ChangeNotices  : vmProcessorListener
            {
                void processorChanged (VmProcessorBase*) override   { ++count; }
                int count = 0;
            } changes;

            // Added after the edits, so a notice counted here comes from the button and not from
            // typing or picking.
            bass->addListener (&changes);
            click (*dialog, button);
            bass->removeListener (&changes);

            EXPECT_EQ (bass->getName(), expectedName);
            EXPECT_EQ (bass->getMuteAffectsInput(), confirmed);
            EXPECT_EQ (bass->getColour(), confirmed ? newColour : oldColour);
            // Cancel must give no notice at all, OK at least one.
            EXPECT_EQ (changes.count > 0, confirmed) << "the chain's views hear of it at once";
        }
    }

    // New chains from the dialog: as many as asked for, named with numbers, patched channel after
    // channel from the first ones chosen, and joining a time-align group when asked.
    TEST_F (ChainMenuTest, NewChainsComeFromTheDialog)
    {
        // Chains of twelve channels stand in for the hardware inputs and outputs.
        auto makeWideChain = [this] (const juce::String& name)
        {
            // The manager adds the chain first and its width follows with the settings: one bus of
            // twelve channels in each direction.
            auto chain = chains().addChain (name, false, {}, false, nullptr);
            ProcessorChain::ChainSettings wide;
            wide.name = name;
            wide.busLayout.inputBuses.add (juce::AudioChannelSet::discreteChannels (12));
            wide.busLayout.outputBuses.add (juce::AudioChannelSet::discreteChannels (12));
            chain->applyChainSettings (wide, false, false);
            return chain;
        };

        auto feed = makeWideChain ("Feed");
        auto sink = makeWideChain ("Sink");
        const auto feedId = (int) feed->getUid();
        const auto sinkId = (int) sink->getUid();
        auto& router = getDataModule().getAudioCore().getRouter();
        // The routing menu's item ids are built from a node's place in the router's list, not from
        // its id. The place is looked up for each choice, since nodes come and go between the
        // cases. The id must belong to a node in the list, as the loop has no other end.
        auto indexOf = [&router] (int nodeId)
        {
            const auto& nodes = router.getNodes();
            int index = 0;

            while (nodes[index]->nodeId != nodeId)
                ++index;

            return index;
        };

        struct Case { int count; bool patched; bool timeAlign; juce::StringArray names; };

        // Four stereo chains take feed channels 2 to 9 and sink channels 4 to 11, which reaches
        // exactly the last of the twelve. A single chain gets the plain name, without a number.
        for (const auto& c : { Case { 4, true, true, { "Keys 1", "Keys 2", "Keys 3", "Keys 4" } },
                               Case { 2, false, false, { "Keys 1", "Keys 2" } },
                               Case { 1, true, false, { "Keys" } } })
        {
            chains().userAddNewChain();
            auto* dialog = waitForSettingsDialog();
            ASSERT_NE (dialog, nullptr);

            findByTestId<juce::TextEditor> (*dialog, "nameEditor")->setText ("Keys");
            findByTestId<juce::Slider> (*dialog, "chain-count-slider")->setValue (c.count);
            // The group is set in each case and has to arrive even if time-align is off, where the
            // delay mode stays off.
            findByTestId<juce::Slider> (*dialog, "groupIdSlider")->setValue (3);
            findByTestId<juce::ToggleButton> (*dialog, "buttonTimeAlign")->setToggleState (c.timeAlign, juce::dontSendNotification);
            EXPECT_EQ (findByTestId<juce::Label> (*dialog, "labelInput")->getText(), "Not Selected");

            // Unpatched chains come from "Not Connected" chosen after a channel.
            auto* selector = findByTestId<MultipleChainsSelector> (*dialog, "multiChainSelector");

            // The first channels differ, 2 on the feed and 4 on the sink, so mixing up the two
            // directions would show in the connections.
            for (const auto isInput : { true, false })
            {
                selector->choosePatchItem (isInput, AudioEngine::RoutingMenus::getAudioItemId (indexOf (isInput ? feedId : sinkId), isInput ? 2 : 4));

                // The later choice has to replace the earlier one, or the chains would still be
                // patched.
                if (! c.patched)
                    selector->choosePatchItem (isInput, AudioEngine::RoutingMenus::notConnectedItemId);
            }

            click (*dialog, "ok-button");

            auto names = chainNames();
            names.removeString ("Feed");
            names.removeString ("Sink");
            ASSERT_EQ (names, c.names);

            for (int k = 0; k < chains().getChains().size(); ++k)
            {
                auto& chain = static_cast<ProcessorChain&> (*chains().getChains()[k]);

                if (&chain == feed.get() || &chain == sink.get())
                    continue;

                const auto chainId = (int) chain.getUid();
                EXPECT_EQ (chain.getDelayMode(), c.timeAlign ? ProcessorChain::delayAutomatic : ProcessorChain::delayOff) << chain.getName();
                EXPECT_EQ (chain.getDelayGroup(), 3);
                EXPECT_EQ (chain.getMainBusNumInputChannels(), 2);

                juce::Array<AudioEngine::Router::Connection> expected, actual;

                // Gathers connections in both directions, so one too many at either end of the
                // chain is found as well.
                for (const auto& connection : router.getConnections())
                    if (connection.sourceNodeId == chainId || connection.destNodeId == chainId)
                        actual.add (connection);

                // For unpatched chains the expected list stays empty, so a single connection would
                // fail the comparison.
                if (c.patched)
                {
                    // The second new chain has k = 3 and so n = 1: feed channels 4 and 5 enter its
                    // channels 0 and 1, which leave for sink channels 6 and 7.
                    const auto n = k - 2;   // behind the feed and the sink

                    for (int i = 0; i < 2; ++i)
                    {
                        expected.add ({ feedId, 2 + 2 * n + i, chainId, i });
                        expected.add ({ chainId, i, sinkId, 4 + 2 * n + i });
                    }
                }

                // The order in which the router lists its connections does not matter here, so
                // both lists are sorted by their ends before they are compared.
                auto byEnds = [] (const auto& a, const auto& b)
                {
                    return std::tie (a.sourceNodeId, a.sourceChannel, a.destNodeId, a.destChannel)
                         < std::tie (b.sourceNodeId, b.sourceChannel, b.destNodeId, b.destChannel);
                };

                std::sort (expected.begin(), expected.end(), byEnds);
                std::sort (actual.begin(), actual.end(), byEnds);
                EXPECT_EQ (actual, expected) << chain.getName();
            }

            // Runs backwards because a removal shifts the chains behind it. The feed and the sink
            // stay for the next case, which needs the Keys names free and its first new chain at
            // index 2 again.
            for (int i = chains().getChains().size(); --i >= 0;)
                if (chains().getChains()[i] != feed && chains().getChains()[i] != sink)
                    chains().removeChain (std::static_pointer_cast<ProcessorChain> (chains().getChains()[i]));
        }
    }
}
