#include "PluginWindowFixture.h"

#include "processors/TestPluginTypes.h"

using namespace viewsettest;
using velmora::test::dispatchMessagesUntil;

namespace
{
    struct PluginReplaceWindowTest  : public PluginWindowFixture
    {
        ViewSet::ViewSetItem* itemIn (ViewSet& set, juce::uint32 uid)      { return set.findItem (uid); }
    };
}

// Replacing a plug-in closes its editor before the old plug-in goes and shows the new one's window
// where the old one stood; the plug-in keeps its place in every view set, and a hidden window stays
// hidden.
TEST_F (PluginReplaceWindowTest, TheReplacementKeepsTheWindowsOfThePlugin)
{
    auto gain = processortest::addKnownTestPlugin (*dataModule, "VelmoraTestGain");
    ASSERT_NE (gain, nullptr) << "the in-tree test plug-ins are not built";

    auto shown = addPlugin ("Shown");
    auto hidden = addPlugin ("Hidden");
    const auto shownUid = shown->getUid(), hiddenUid = hidden->getUid();

    auto* other = windows().addNewViewSet (false);
    other->getOrCreateItem (shownUid)->x = 40;

    current().setWindowVisible (shownUid, true);
    current().setWindowVisible (hiddenUid, true);
    current().setWindowVisible (hiddenUid, false);
    auto* item = itemIn (current(), shownUid);
    ASSERT_NE (item, nullptr);
    ASSERT_TRUE (item->hasWindow());
    item->getWindow()->setTopLeftPosition (321, 234);
    ASSERT_EQ (item->x, 321);

    ASSERT_TRUE (processors().replacePlugin (shownUid, *gain));
    EXPECT_FALSE (item->hasWindow()) << "the old editor goes first";
    EXPECT_EQ (processors().getPluginById (shownUid), shown) << "exchanged once the window has gone";
    ASSERT_TRUE (dispatchMessagesUntil ([&] { return processors().getPluginById (shownUid) != shown; }, 20000));
    ASSERT_TRUE (processors().replacePlugin (hiddenUid, *gain));
    EXPECT_EQ (processors().getUidBeingReplaced(), 0u);

    auto replacement = processors().getPluginById (shownUid);
    shown.reset();

    ASSERT_EQ (itemIn (current(), shownUid), item) << "the same item, not a new one";
    ASSERT_TRUE (item->hasWindow());
    EXPECT_EQ (&item->getWindow()->getPlugin(), replacement.get());
    EXPECT_EQ (item->getWindow()->getPosition(), juce::Point<int> (321, 234));
    EXPECT_TRUE (item->getWindow()->isVisible());

    ASSERT_NE (itemIn (*other, shownUid), nullptr);
    EXPECT_EQ (itemIn (*other, shownUid)->x, 40);

    auto* hiddenItem = itemIn (current(), hiddenUid);
    ASSERT_NE (hiddenItem, nullptr);
    EXPECT_TRUE (hiddenItem->hidden);
    EXPECT_FALSE (hiddenItem->hasWindow());

    // Removing a plug-in still drops it from every set.
    processors().removePluginById (shownUid);
    EXPECT_EQ (itemIn (current(), shownUid), nullptr);
    EXPECT_EQ (itemIn (*other, shownUid), nullptr);
}

// A plug-in removed while its window closes for a replacement stays removed.
TEST_F (PluginReplaceWindowTest, APluginRemovedWhileItsWindowClosesIsNotReplaced)
{
    auto gain = processortest::addKnownTestPlugin (*dataModule, "VelmoraTestGain");
    ASSERT_NE (gain, nullptr) << "the in-tree test plug-ins are not built";

    auto shown = addPlugin ("Shown");
    const auto uid = shown->getUid();
    current().setWindowVisible (uid, true);
    ASSERT_TRUE (shown->isPluginWindowOpen());

    ASSERT_TRUE (processors().replacePlugin (uid, *gain));
    processors().removePluginById (uid);
    shown.reset();

    // A timer due after the exchange's own fires after it.
    auto later = std::make_shared<bool> (false);
    juce::Timer::callAfterDelay (500, [later] { *later = true; });
    ASSERT_TRUE (dispatchMessagesUntil ([&] { return *later; }, 20000));
    EXPECT_EQ (processors().getPluginById (uid), nullptr);
    EXPECT_EQ (itemIn (current(), uid), nullptr);
}
