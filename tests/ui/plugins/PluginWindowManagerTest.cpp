/*
 * Checks that the window manager keeps its list of view sets, the current set, the open plug-in
 * windows and the processor selection in step. A set holds an item per placed plug-in, with
 * position and hidden flag; recalling a set passes windows on to it, opens those it lacks and
 * closes the rest. The tests act through the manager, the data module or the processor manager and
 * then look into the sets directly. Recorders collect the messages sent meanwhile; as these are
 * delivered asynchronously, earlier ones are delivered first where they would spoil a count.
 */
#include "PluginWindowFixture.h"

using namespace viewsettest;
using velmora::test::ChangeCounter;

namespace
{
    struct PluginWindowManagerTest  : public PluginWindowFixture
    {
        // Null when the set has no item for the plug-in. The set index must exist, as it is not
        // checked.
        ViewSet::ViewSetItem* itemIn (int setIndex, const std::shared_ptr<PluginContainer>& plugin)
        {
            return windows().getViewSet (setIndex)->findItem (plugin->getUid());
        }

        // Null has two causes, no item or an item without a window; tests that must tell them
        // apart also ask itemIn.
        PluginHeaderWindow* windowIn (int setIndex, const std::shared_ptr<PluginContainer>& plugin)
        {
            auto* item = itemIn (setIndex, plugin);
            return item != nullptr ? item->getWindow() : nullptr;
        }

        // Writes the place straight into the item, without a window, as if the plug-in had been
        // placed there earlier. A window opened or handed over by a later recall takes its
        // position from it.
        static void placeAt (ViewSet::ViewSetItem& item, int x, int y)
        {
            item.x = x;
            item.y = y;
            item.width = 200;
            item.height = 100;
        }
    };

    /** Records the processor selection's calls in order, "+uid" and "-uid". */
    struct SelectionLog  : public ProcessorSelectionListener
    {
        // The listener is called directly during the selection change, so the log shows the order
        // of calls without running the message loop.
        void processorSelected (int uid) override       { calls.add ("+" + juce::String (uid)); }
        void processorDeselected (int uid) override     { calls.add ("-" + juce::String (uid)); }

        // Returns the calls since the last take and empties the log; unlike ActionRecorder, it
        // dispatches no messages.
        juce::StringArray take()                        { return std::exchange (calls, {}); }

        juce::StringArray calls;
    };
}

//==============================================================================
TEST_F (PluginWindowManagerTest, StartsWithOneCurrentSetNamedViewSet1WithTheId1)
{
    ASSERT_EQ (windows().getNumViewSets(), 1);
    EXPECT_EQ (windows().getCurrentViewSetIndex(), 0);
    EXPECT_EQ (current().getId(), 1);
    EXPECT_EQ (current().getName(), "View Set 1");
}

TEST_F (PluginWindowManagerTest, AddsSetsWithNewIdsNamesAndMessages)
{
    ChangeCounter changes (windows());
    ActionRecorder actions (windows());

    // False adds the set without recalling it, so the current index stays put and no recall
    // message is sent.
    auto* second = windows().addNewViewSet (false);
    EXPECT_EQ (windows().getViewSet (1), second);
    EXPECT_EQ (second->getName(), "View Set 2");
    EXPECT_GE (second->getId(), 100000) << "from the unique-id generator";
    EXPECT_EQ (windows().getCurrentViewSetIndex(), 0) << "not recalled";
    EXPECT_EQ (actions.take(), juce::StringArray ("ViewSetAdded"));
    // At least one, because a JUCE change broadcaster merges changes made before its message is
    // delivered, so the exact number is not fixed.
    EXPECT_GE (changes.take(), 1);

    auto* third = windows().addNewViewSet (true);
    EXPECT_EQ (third->getName(), "View Set 3");
    EXPECT_NE (third->getId(), second->getId());
    EXPECT_EQ (windows().getCurrentViewSet(), third);
    // When the new set is also recalled, the recall is announced before the addition.
    EXPECT_EQ (actions.take(), juce::StringArray ("ViewSetRecalled", "ViewSetAdded"));
    EXPECT_GE (changes.take(), 1);
}

TEST_F (PluginWindowManagerTest, RecallCorrectsMinusOneAndTheCountAndIgnoresOtherIndexes)
{
    // With the first set this makes three, so the valid indexes are 0 to 2.
    windows().addNewViewSet (false);
    windows().addNewViewSet (false);

    struct Case { int index; int expectedCurrent; };

    // Only the values next to the valid range are corrected: with three sets, -1 becomes 0 and 3
    // becomes 2. Anything further out, such as -2 or 4, is ignored and leaves set 1 current.
    const Case cases[] =
    {
        { -1, 0 },      // the first set
        {  3, 2 },      // the count: the last set
        {  4, 1 },      // past the end: nothing
        { -2, 1 },
        {  1, 1 },      // the current set: nothing
    };

    for (const auto& c : cases)
    {
        // Starting from the middle set makes the outcomes distinct: 0 and 2 are corrected indexes,
        // 1 means nothing happened.
        windows().recallViewSet (1);
        velmora::test::deliverPendingMessages();   // the change message of this recall goes to the panels
        ChangeCounter changes (windows());
        ActionRecorder actions (windows());

        windows().recallViewSet (c.index);

        EXPECT_EQ (windows().getCurrentViewSetIndex(), c.expectedCurrent) << "index " << c.index;

        // A case that ends on the starting set was no recall, and must send neither an action nor
        // a change message.
        const auto recalled = c.expectedCurrent != 1;
        EXPECT_EQ (actions.take(), recalled ? juce::StringArray ("ViewSetRecalled") : juce::StringArray()) << "index " << c.index;
        EXPECT_EQ (changes.take() > 0, recalled) << "index " << c.index;
    }
}

TEST_F (PluginWindowManagerTest, RecallHandsSharedWindowsOverAndClosesOrOpensTheRest)
{
    // One plug-in for each way two sets can differ: shown in both, hidden in the second, present
    // only in the first, present only in the second.
    auto shared = addPlugin ("Shared");
    auto hiddenInSecond = addPlugin ("HiddenInSecond");
    auto onlyFirst = addPlugin ("OnlyFirst");
    auto onlySecond = addPlugin ("OnlySecond");

    for (const auto& plugin : { shared, hiddenInSecond, onlyFirst })
        windows().showPluginWindow (plugin->getUid());

    // The second set is filled while it is not current, so its items have places but no windows
    // until the recall.
    auto& second = *windows().addNewViewSet (false);
    placeAt (*second.getOrCreateItem (shared->getUid()), 400, 410);
    second.getOrCreateItem (hiddenInSecond->getUid())->hidden = true;
    placeAt (*second.getOrCreateItem (onlySecond->getUid()), 500, 510);

    // Kept to prove the handover by identity: a window closed and opened again at the right
    // position would not be enough.
    auto* sharedWindow = windowIn (0, shared);
    ASSERT_NE (sharedWindow, nullptr);

    windows().recallViewSet (1);

    EXPECT_EQ (windowIn (1, shared), sharedWindow) << "the same window object, not a new one";
    EXPECT_EQ (sharedWindow->getPosition(), juce::Point<int> (400, 410)) << "at the new set's position";
    // The handed-over window has left the old set's item, so two items do not point to the same
    // window.
    EXPECT_EQ (windowIn (0, shared), nullptr);
    // Hidden in the set being recalled, this plug-in's window is closed instead of handed over.
    EXPECT_EQ (windowIn (1, hiddenInSecond), nullptr);
    EXPECT_EQ (windowIn (0, hiddenInSecond), nullptr);
    EXPECT_EQ (windowIn (0, onlyFirst), nullptr);
    ASSERT_NE (windowIn (1, onlySecond), nullptr);
    EXPECT_EQ (windowIn (1, onlySecond)->getPosition(), juce::Point<int> (500, 510));
    EXPECT_TRUE (windows().getViewSet (0)->isClosed());
    EXPECT_FALSE (windows().getViewSet (1)->isClosed());

    // The editors are gone too, so the windows were really closed and not just made invisible.
    EXPECT_EQ (hiddenInSecond->getHostedInstance()->getActiveEditor(), nullptr);
    EXPECT_EQ (onlyFirst->getHostedInstance()->getActiveEditor(), nullptr);

    // Closing a set does not mark its items hidden, so going back reopens both windows that were
    // closed by the first recall.
    windows().recallViewSet (0);

    EXPECT_EQ (windowIn (0, shared), sharedWindow) << "handed back";
    EXPECT_NE (windowIn (0, hiddenInSecond), nullptr);
    EXPECT_NE (windowIn (0, onlyFirst), nullptr);
    EXPECT_EQ (windowIn (1, onlySecond), nullptr);
}

TEST_F (PluginWindowManagerTest, APluginNeverPlacedInASetOpensWhereAnotherSetHadIt)
{
    auto a = addPlugin ("Alpha");

    windows().showPluginWindow (a->getUid());
    // Moving the window also updates its item, which is where the other set finds the place later.
    windowIn (0, a)->setTopLeftPosition (321, 333);

    // The new set has no item for Alpha, and recalling it closes Alpha's window, so only the first
    // set's item still holds the position.
    windows().addNewViewSet (true);
    windows().showPluginWindow (a->getUid());

    ASSERT_NE (windowIn (1, a), nullptr);
    EXPECT_EQ (windowIn (1, a)->getPosition(), juce::Point<int> (321, 333));
    // The borrowed place is stored in the new item as well, not just applied to the window.
    EXPECT_EQ (juce::Point<int> (itemIn (1, a)->x, itemIn (1, a)->y), juce::Point<int> (321, 333));
}

TEST_F (PluginWindowManagerTest, EachSetKeepsTheProcessorSelectedWhileItWasCurrent)
{
    auto a = addPlugin ("Alpha");
    auto b = addPlugin ("Beta");
    auto& selection = windows().getSelection();
    windows().addNewViewSet (false);

    // Alpha is selected while set 0 is current. Recalling set 1, which has no selection yet, must
    // clear the live selection and the processor's own flag, not carry Alpha over.
    windows().selectProcessor (a->getUid());
    windows().recallViewSet (1);
    EXPECT_EQ (selection.getNumSelected(), 0);
    EXPECT_FALSE (a->isSelected());

    windows().selectProcessor (b->getUid());
    // Leaving set 1 stores Beta there and brings Alpha back. The recall at the end shows that Beta
    // was kept in the same way.
    windows().recallViewSet (0);
    EXPECT_EQ (selection.getSelectedItem (0), a->getUid());
    EXPECT_TRUE (a->isSelected());
    EXPECT_FALSE (b->isSelected());

    windows().recallViewSet (1);
    EXPECT_EQ (selection.getSelectedItem (0), b->getUid());
}

//==============================================================================
TEST_F (PluginWindowManagerTest, SelectingReachesTheProcessorsAndTheListenersInOrder)
{
    auto a = addPlugin ("Alpha");
    auto b = addPlugin ("Beta");
    auto& selection = windows().getSelection();
    const auto uidA = juce::String (a->getUid()), uidB = juce::String (b->getUid());

    SelectionLog log;
    // Added twice on purpose; the log must still show a single call per event.
    selection.addListener (&log);
    selection.addListener (&log);
    ChangeCounter changes (selection);

    windows().selectProcessor (a->getUid());
    EXPECT_EQ (log.take(), juce::StringArray ("+" + uidA)) << "a listener added twice is called once";
    EXPECT_TRUE (a->isSelected());
    EXPECT_GE (changes.take(), 1);

    windows().selectProcessor (b->getUid());
    EXPECT_EQ (log.take(), juce::StringArray ("-" + uidA, "+" + uidB)) << "the old one leaves first";
    EXPECT_FALSE (a->isSelected());
    EXPECT_TRUE (b->isSelected());
    // Empties the counter so that the zero expected after the repeated selection refers to that
    // call alone.
    changes.take();

    windows().selectProcessor (b->getUid());
    EXPECT_TRUE (log.take().isEmpty());
    EXPECT_EQ (changes.take(), 0) << "selecting the selected processor again changes nothing";

    // Uid 0 stands for no processor: the old one is deselected and nothing is selected in its
    // place.
    windows().selectProcessor (0);
    EXPECT_EQ (log.take(), juce::StringArray ("-" + uidB));
    EXPECT_EQ (selection.getNumSelected(), 0);
    EXPECT_FALSE (b->isSelected());

    // The log is a local object and goes before the fixture's selection does, which would
    // otherwise keep a pointer to a destroyed listener.
    selection.removeListener (&log);
}

//==============================================================================
TEST_F (PluginWindowManagerTest, ClearingLeavesOneNewEmptyCurrentSetAndClosesTheWindows)
{
    // Alpha ends up with items in the first and the third set and its window in the third, the
    // current one, so clearing has both old items and an open window to deal with.
    auto a = addPlugin ("Alpha");
    windows().showPluginWindow (a->getUid());
    windows().addNewViewSet (false);
    windows().addNewViewSet (true);
    windows().showPluginWindow (a->getUid());

    ChangeCounter changes (windows());
    ActionRecorder actions (windows());

    windows().clearViewSets();

    ASSERT_EQ (windows().getNumViewSets(), 1);
    EXPECT_EQ (windows().getCurrentViewSetIndex(), 0);
    EXPECT_EQ (current().getNumItems(), 0);
    EXPECT_EQ (current().getName(), "View Set 1");
    EXPECT_NE (current().getId(), 1) << "a new id";
    EXPECT_EQ (a->getHostedInstance()->getActiveEditor(), nullptr);
    // The replacement set is added and recalled before the clearing is announced, so a listener
    // reacting to the last message finds a current set.
    EXPECT_EQ (actions.take(), juce::StringArray ("ViewSetAdded", "ViewSetRecalled", "ViewSetsClear"));
    EXPECT_GE (changes.take(), 1);
}

TEST_F (PluginWindowManagerTest, ARemovedPluginLeavesEverySetAndTheSelectionAtOnce)
{
    auto a = addPlugin ("Alpha");
    auto b = addPlugin ("Beta");

    // Alpha is placed and selected in both sets, Beta is placed only in the first. Beta's item
    // must survive the removal.
    windows().showPluginWindow (a->getUid());
    windows().showPluginWindow (b->getUid());
    windows().selectProcessor (a->getUid());
    windows().addNewViewSet (true);
    windows().showPluginWindow (a->getUid());
    windows().selectProcessor (a->getUid());
    // Leaving set 0 must have stored Alpha as its selection, or the check after the removal would
    // pass without testing anything.
    ASSERT_EQ (windows().getViewSet (0)->getStoredSelection(), a->getUid());

    // Delivers what the set-up left pending, so that the count of 1 below belongs to the removal.
    velmora::test::dispatchMessages();
    ChangeCounter selectionChanges (windows().getSelection());

    // The test's own pointer keeps the container alive, which allows its editor to be examined
    // after the manager has let it go.
    processors().removeProcessor (a);

    // Reads the count directly, before the message loop runs again, since the change must have
    // arrived during the call.
    EXPECT_EQ (selectionChanges.count, 1) << "delivered before returning";
    EXPECT_EQ (windows().getSelection().getNumSelected(), 0);
    // A stored selection in a set that is not current must go as well, or recalling that set would
    // select a uid that no longer exists.
    EXPECT_EQ (windows().getViewSet (0)->getStoredSelection(), 0u);
    EXPECT_EQ (itemIn (0, a), nullptr);
    EXPECT_EQ (itemIn (1, a), nullptr);
    EXPECT_EQ (a->getHostedInstance()->getActiveEditor(), nullptr) << "the editor went before the plug-in";
    EXPECT_NE (itemIn (0, b), nullptr);

}

TEST_F (PluginWindowManagerTest, ARemovedChainLeavesTheSelectionOnlyWhenSelected)
{
    auto a = addPlugin ("Alpha");
    auto& chains = processors().getChainManager();
    auto selectedChain = chains.addChain ("Selected", false, {}, false, nullptr);
    auto otherChain = chains.addChain ("Other", false, {}, false, nullptr);
    // Gives the first set an item unrelated to the chains, to show that removing a chain leaves
    // placed plug-ins alone.
    windows().showPluginWindow (a->getUid());

    // Selecting the chain in both sets leaves it stored in set 0 and live in set 1, so its removal
    // has to clear two places.
    windows().selectProcessor (selectedChain->getUid());
    windows().addNewViewSet (true);
    windows().selectProcessor (selectedChain->getUid());
    velmora::test::dispatchMessages();

    // The other chain was not selected: nothing changes.
    ChangeCounter selectionChanges (windows().getSelection());
    chains.removeChain (otherChain);
    EXPECT_EQ (selectionChanges.take(), 0);
    EXPECT_EQ (windows().getSelection().getSelectedItem (0), selectedChain->getUid());

    chains.removeChain (selectedChain);
    EXPECT_EQ (selectionChanges.count, 1) << "delivered before returning";
    EXPECT_EQ (windows().getSelection().getNumSelected(), 0);
    EXPECT_EQ (windows().getViewSet (0)->getStoredSelection(), 0u);
    EXPECT_NE (itemIn (0, a), nullptr) << "the windows stay";
}

//==============================================================================
TEST_F (PluginWindowManagerTest, DataModuleShowsAndHidesWindowsInTheCurrentSet)
{
    auto a = addPlugin ("Alpha");
    windows().addNewViewSet (true);
    ChangeCounter changes (windows());

    // Goes through the data module, which passes the request to the window manager of its main
    // component.
    dataModule->setPluginWindowVisible (a->getUid(), true);
    EXPECT_NE (windowIn (1, a), nullptr);
    EXPECT_EQ (itemIn (0, a), nullptr) << "only the current set";
    EXPECT_GE (changes.take(), 1);

    dataModule->setPluginWindowVisible (a->getUid(), false);
    EXPECT_EQ (windowIn (1, a), nullptr);
    // Hiding removes the window but keeps the item, now flagged as hidden.
    EXPECT_TRUE (itemIn (1, a)->hidden);
    EXPECT_GE (changes.take(), 1);
}

TEST_F (PluginWindowManagerTest, DataModuleWithoutMainComponentShowsNothing)
{
    auto a = addPlugin ("Alpha");
    // Destroying the main component takes the window manager with it, so the two calls below have
    // nowhere to go and must simply do nothing.
    main.reset();
    ASSERT_EQ (dataModule->getProgramWindow(), nullptr);

    dataModule->setPluginWindowVisible (a->getUid(), true);
    dataModule->setPluginWindowVisible (a->getUid(), false);

    EXPECT_EQ (a->getHostedInstance()->getActiveEditor(), nullptr);
}

//==============================================================================
TEST_F (PluginWindowManagerTest, DuplicateCopiesTheItemsUnderANewIdAndRecallsTheCopy)
{
    auto a = addPlugin ("Alpha");
    auto b = addPlugin ("Beta");
    auto& second = *windows().addNewViewSet (true);
    // The original gets one item with an open, moved window and one hidden item without a window,
    // so the copy has to carry over both positions and both states of the flag.
    windows().showPluginWindow (a->getUid());
    second.findItem (a->getUid())->getWindow()->setTopLeftPosition (250, 260);
    placeAt (*second.getOrCreateItem (b->getUid()), 300, 310);
    second.findItem (b->getUid())->hidden = true;
    auto* sharedWindow = windowIn (1, a);

    ChangeCounter changes (windows());
    ActionRecorder actions (windows());

    auto* copy = windows().duplicateViewSet (second);

    ASSERT_EQ (windows().getNumViewSets(), 3);
    EXPECT_EQ (windows().getViewSet (2), copy);
    EXPECT_EQ (copy->getName(), "View Set 2 Copy");
    EXPECT_NE (copy->getId(), second.getId());
    EXPECT_EQ (windows().getCurrentViewSet(), copy);
    // The reverse of adding with recall: a duplicate is announced as added before it is recalled.
    EXPECT_EQ (actions.take(), juce::StringArray ("ViewSetAdded", "ViewSetRecalled"));
    EXPECT_GE (changes.take(), 1);

    // The items keep their order, Alpha at 0 and Beta at 1.
    ASSERT_EQ (copy->getNumItems(), 2);
    EXPECT_EQ (juce::Point<int> (copy->getItem (0)->x, copy->getItem (0)->y), juce::Point<int> (250, 260));
    EXPECT_FALSE (copy->getItem (0)->hidden);
    EXPECT_EQ (juce::Point<int> (copy->getItem (1)->x, copy->getItem (1)->y), juce::Point<int> (300, 310));
    EXPECT_TRUE (copy->getItem (1)->hidden);
    // The copy is recalled with Alpha not hidden, so the original's window passes to it like in
    // any other recall.
    EXPECT_EQ (windowIn (2, a), sharedWindow) << "the open window was handed over";
    EXPECT_EQ (windowIn (2, b), nullptr);
}

TEST_F (PluginWindowManagerTest, MoveRenumbersTheSetsWithoutAnActionMessage)
{
    auto* first = windows().getViewSet (0);
    auto* second = windows().addNewViewSet (false);
    auto* third = windows().addNewViewSet (false);

    struct Case { ViewSet* set; int newIndex; std::vector<ViewSet*> order; };

    // Each case starts from the order the previous one left. Moving the first set to -1 turns
    // first, second, third into second, third, first; third is then already at index 1, so the
    // last move changes nothing.
    const Case cases[] =
    {
        { third,  0,  { third, first, second } },
        { third,  9,  { first, second, third } },     // outside the list: to the end
        { first, -1,  { second, third, first } },
        { third,  1,  { second, third, first } },     // the same index: nothing
    };

    for (const auto& c : cases)
    {
        ActionRecorder actions (windows());
        windows().moveViewSet (*c.set, c.newIndex);

        for (int i = 0; i < 3; ++i)
            EXPECT_EQ (windows().getViewSet (i), c.order[(size_t) i]) << c.set->getName() << " to " << c.newIndex;

        EXPECT_TRUE (actions.take().isEmpty());
    }

    // The first set was current at index 0 and ends at index 2: the current set follows the
    // object, not its old index.
    EXPECT_EQ (windows().getCurrentViewSet(), first) << "moving does not recall";
}

TEST_F (PluginWindowManagerTest, RemovingTheCurrentSetRecallsItsNeighbourAndTheLastSetStays)
{
    auto a = addPlugin ("Alpha");
    auto* first = windows().getViewSet (0);
    windows().showPluginWindow (a->getUid());
    auto* second = windows().addNewViewSet (false);
    auto* third = windows().addNewViewSet (false);
    // An item in the second set, not hidden, is what lets Alpha's window be handed over when that
    // set is recalled.
    second->getOrCreateItem (a->getUid());

    ActionRecorder actions (windows());

    // The current first set: the one after it is recalled, the others move up, keeping their names.
    windows().removeViewSet (*first);
    ASSERT_EQ (windows().getNumViewSets(), 2);
    EXPECT_EQ (windows().getViewSet (0), second);
    EXPECT_EQ (windows().getCurrentViewSet(), second);
    EXPECT_EQ (second->getName(), "View Set 2");
    EXPECT_NE (windowIn (0, a), nullptr) << "handed over to the recalled set";
    // The neighbour is recalled before the removal is announced, so there is a valid current set
    // at that point.
    EXPECT_EQ (actions.take(), juce::StringArray ("ViewSetRecalled", "ViewSetRemoved"));

    // The current last set: the one before it.
    windows().recallViewSet (1);
    // Discards the recall just made, so the final check covers the two removals that follow.
    actions.take();
    windows().removeViewSet (*third);
    EXPECT_EQ (windows().getCurrentViewSet(), second);
    EXPECT_EQ (windows().getNumViewSets(), 1);

    // The only set left cannot be removed: it stays current and keeps its window.
    windows().removeViewSet (*second);
    EXPECT_EQ (windows().getNumViewSets(), 1);
    EXPECT_EQ (windows().getCurrentViewSet(), second);
    EXPECT_NE (windowIn (0, a), nullptr);
    // Removing the third set sends a recall and a removal. The attempt on the last set adds just
    // one more removal message, although that set stays.
    EXPECT_EQ (actions.take(), juce::StringArray ("ViewSetRecalled", "ViewSetRemoved", "ViewSetRemoved"));
}

TEST_F (PluginWindowManagerTest, RemovingAPluginThatAnotherSetHadSelectedLeavesThatSetWithoutSelection)
{
    auto a = addPlugin ("Alpha");
    windows().selectProcessor (a->getUid());
    // Leaving the first set stores Alpha as its selection, so that set names Alpha while it is not
    // current.
    windows().addNewViewSet (true);

    processors().removeProcessor (a);
    // Recalling restores the stored selection; had the removal not cleared it, the uid of a
    // removed processor would become selected.
    windows().recallViewSet (0);

    EXPECT_EQ (windows().getSelection().getNumSelected(), 0);
}
