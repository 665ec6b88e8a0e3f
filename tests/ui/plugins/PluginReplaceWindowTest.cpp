#include "PluginWindowFixture.h"

#include "processors/TestPluginTypes.h"
#include "ui/library/PluginMenuDriver.h"
#include "ui/plugins/PluginOptionsMenu.h"
#include "ui/shell/MenuAnswerer.h"
#include "ui/shell/WidgetWindow.h"

using namespace viewsettest;
using velmora::test::dispatchMessagesUntil;

namespace
{
    struct PluginReplaceWindowTest  : public PluginWindowFixture
    {
        ViewSet::ViewSetItem* itemIn (ViewSet& set, juce::uint32 uid)      { return set.findItem (uid); }

        /** "Replace plugin" chosen in the plug-in's options menu, opened by a click on the component (the
            header bar's options button, or a tile), and the type chosen in the plug-in menu it opens. */
        static void replaceThroughTheMenus (juce::Component& clicked, juce::uint32 uid, DataModule& dm,
                                            const juce::PluginDescription& type)
        {
            widgettest::MenuAnswerer answerer ("Replace plugin");

            if (auto* button = dynamic_cast<juce::Button*> (&clicked))
                widgettest::click (*button, button->getLocalBounds().getCentre());
            else
                PluginOptionsMenu (dm, uid).show (clicked);

            ASSERT_TRUE (answerer.waitForMenus());
            ASSERT_TRUE (pluginmenutest::chooseType (type));
        }

        static juce::Component& optionsButtonOf (PluginHeaderWindow& header)
        {
            for (auto* c : header.getHeaderComponent().getChildren())
                if (c->getName() == "optionsButton")
                    return *c;

            ADD_FAILURE() << "no options button";
            return header;
        }
    };
}

// "Replace plugin" makes a new plug-in: the old one's places go from every view set. An open editor
// window closes before the old plug-in goes and opens again for the new one, at a new item's place
// (centred on the main window); a plug-in whose windows were hidden gets no item and no window.
TEST_F (PluginReplaceWindowTest, AReplacedPluginLeavesEveryViewSetAndAnOpenWindowOpensForTheNewOne)
{
    auto gain = processortest::addKnownTestPlugin (*dataModule, "VelmoraTestGain");
    ASSERT_NE (gain, nullptr) << "the in-tree test plug-ins are not built";

    auto shown = addPlugin ("Shown");
    auto hidden = addPlugin ("Hidden");
    const auto shownUid = shown->getUid(), hiddenUid = hidden->getUid();

    auto* other = windows().addNewViewSet (false);
    other->getOrCreateItem (shownUid)->x = 40;
    other->getOrCreateItem (hiddenUid)->x = 50;

    current().setWindowVisible (shownUid, true);
    current().setWindowVisible (hiddenUid, true);
    current().setWindowVisible (hiddenUid, false);
    auto* item = itemIn (current(), shownUid);
    ASSERT_NE (item, nullptr);
    ASSERT_TRUE (item->hasWindow());
    item->getWindow()->setTopLeftPosition (321, 234);
    ASSERT_EQ (item->x, 321);

    ASSERT_NO_FATAL_FAILURE (replaceThroughTheMenus (optionsButtonOf (*item->getWindow()), shownUid, *dataModule, *gain));
    ASSERT_TRUE (dispatchMessagesUntil ([&] { return processors().getPluginById (shownUid) != shown; }, 20000));
    EXPECT_EQ (processors().getUidBeingReplaced(), 0u);

    auto replacement = processors().getPluginById (shownUid);
    ASSERT_NE (replacement, nullptr);
    EXPECT_NE (replacement->getHostedInstance()->getPluginDescription().name, "Shown");
    shown.reset();

    EXPECT_EQ (itemIn (*other, shownUid), nullptr) << "the old plug-in's place stayed in another set";
    auto* newItem = itemIn (current(), shownUid);
    ASSERT_NE (newItem, nullptr);
    ASSERT_TRUE (newItem->hasWindow()) << "the open window did not open again";
    EXPECT_EQ (&newItem->getWindow()->getPlugin(), replacement.get());
    EXPECT_TRUE (newItem->getWindow()->isVisible());
    EXPECT_FALSE (newItem->hidden);
    EXPECT_EQ (newItem->getWindow()->getPosition(), newItem->getCentredPosition());
    EXPECT_NE (newItem->getWindow()->getPosition(), juce::Point<int> (321, 234));

    // The hidden one, replaced from its tile's menu.
    juce::Component tile;
    ASSERT_NO_FATAL_FAILURE (replaceThroughTheMenus (tile, hiddenUid, *dataModule, *gain));
    ASSERT_TRUE (dispatchMessagesUntil ([&] { return processors().getPluginById (hiddenUid) != hidden; }, 20000));
    hidden.reset();
    EXPECT_EQ (itemIn (current(), hiddenUid), nullptr);
    EXPECT_EQ (itemIn (*other, hiddenUid), nullptr);

    // Saved, the sets name neither of the old plug-ins' places.
    juce::ValueTree saved ("storedViewSet");
    other->writeToValueTree (saved);
    EXPECT_EQ (saved.getChildWithName ("storedViewSetItems").getNumChildren(), 0) << saved.toXmlString();

    // Removing a plug-in drops it from every set too.
    processors().removePluginById (shownUid);
    EXPECT_EQ (itemIn (current(), shownUid), nullptr);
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
