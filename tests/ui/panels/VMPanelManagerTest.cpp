/*
 * Checks the docked side panels through the manager owned by the main component: their starting
 * order, titles and heights, the look of a contracted area, and a keyed command that runs while a
 * panel's content holds the focus. The tests reach the manager through panels(), which asks the
 * current main component each time. The shortcut test swaps both the main component and the
 * command manager, so it has to build and take them down in a fixed order.
 */
#include "app/ProjectFixture.h"
#include "../shell/ShortcutProbe.h"
#include "../shell/WidgetWindow.h"

using velmora::test::ProjectWithWindowsFixture;
using velmora::test::dispatchMessagesUntil;

namespace
{
    struct VMPanelManagerTest  : public ProjectWithWindowsFixture
    {
        // Don't keep this reference across main.reset(): it belongs to the component that is being
        // destroyed.
        VMPanelManager& panels()   { return main->getPanelManager(); }
    };

    // side is 0 for the left area, otherwise right. unrolledHeight is the dock height, which a
    // rolled-up panel keeps while its actual height is 22: "MIDI" is 22 high with a dock height of
    // 384.
    struct Expected { int id; const char* title; int side; bool rolledUp; int unrolledHeight; };

    const Expected startPanels[] =
    {
        { 100, "Audio",             0, false, 272 },
        { 110, "MIDI",              0, true,  384 },
        { 120, "Plugin Snapshots",  0, false, 206 },
        { 140, "Plugin Presets",    0, true,  206 },
        { 600, "Navigator",         1, false, 222 },
        { 610, "Cue Lists",         1, false, 222 },
        { 620, "Global Snapshots",  1, false, 222 },
        { 640, "Transport & Tempo", 1, true,  142 },
        { 650, "Workspaces",        1, true,  322 },
        { 660, "Audio Performance", 1, true,  142 },
    };
}

TEST_F (VMPanelManagerTest, TheTenSidePanelsStartDockedInTheirOrderWithFiveRolledUp)
{
    juce::Array<int> left, right;

    for (auto* p : panels().getLeftArea().getPanels())   left.add (p->getPanelId());
    for (auto* p : panels().getRightArea().getPanels())  right.add (p->getPanelId());

    EXPECT_EQ (left, juce::Array<int> (100, 110, 120, 140));
    EXPECT_EQ (right, juce::Array<int> (600, 610, 620, 640, 650, 660));
    EXPECT_EQ (panels().getPanels().size(), 10);

    for (const auto& e : startPanels)
    {
        auto* p = panels().getSidePanel (e.id);
        ASSERT_NE (p, nullptr) << e.id;

        EXPECT_EQ (p->getTitle(), e.title);
        EXPECT_EQ (p->getProperties()["test-id"].toString(), e.title);
        EXPECT_TRUE (p->isDocked()) << e.title;
        EXPECT_EQ (p->getArea(), e.side == 0 ? &panels().getLeftArea() : &panels().getRightArea()) << e.title;
        EXPECT_EQ (p->isRolledUp(), e.rolledUp) << e.title;
        EXPECT_EQ (p->getHeight(), e.rolledUp ? 22 : e.unrolledHeight) << e.title;
        EXPECT_EQ (p->getDockHeight(), e.unrolledHeight) << e.title;
        EXPECT_EQ (p->getWidth(), 224) << e.title;
    }

    // An id between two existing ones gives null, not a neighbouring panel.
    EXPECT_EQ (panels().getSidePanel (630), nullptr);
    EXPECT_TRUE (panels().getLeftArea().isExpanded());
    EXPECT_TRUE (panels().getRightArea().isExpanded());
}

TEST_F (VMPanelManagerTest, ContractingTheRightAreaShowsTheAudioPerformancePanelAsAnEmptyTile)
{
    widgettest::Window window (*main, { 0, 0, 1200, 800 });
    auto& right = panels().getRightArea();
    right.setExpanded (false);

    auto* performance = panels().getSidePanel (660);
    EXPECT_EQ (right.getWidth(), 55);
    EXPECT_EQ (performance->getBounds().getWidth(), 55);
    // The panel starts rolled up at 22, yet its tile is a full square of 55 while the area is
    // contracted.
    EXPECT_EQ (performance->getHeight(), 55);

    // No icon: the background under the white tint, nothing else.
    const auto tile = performance->createComponentSnapshot (performance->getLocalBounds());
    // White at alpha 0x33 is 51/255, a fifth: each channel goes from 62 to about 62 + 193 / 5 =
    // 101. The tolerance of 2 absorbs rounding.
    const auto expected = juce::Colour (0xff3e3e3e).overlaidWith (juce::Colours::white.withAlpha ((juce::uint8) 0x33));

    const auto near = [] (juce::Colour a, juce::Colour b)
    {
        return std::abs (a.getRed() - b.getRed()) <= 2 && std::abs (a.getGreen() - b.getGreen()) <= 2
            && std::abs (a.getBlue() - b.getBlue()) <= 2;
    };

    for (auto point : { juce::Point<int> (27, 27), juce::Point<int> (10, 40), juce::Point<int> (40, 45) })
        EXPECT_TRUE (near (tile.getPixelAt (point.x, point.y), expected)) << point.toString();

    // Another panel's icon shows in its tile.
    const auto navigator = panels().getSidePanel (600)->createComponentSnapshot ({ 0, 0, 55, 55 });
    EXPECT_FALSE (near (navigator.getPixelAt (27, 27), expected));

    right.setExpanded (true);
    // Expanding brings back the rolled-up height, not the dock height of 142.
    EXPECT_EQ (performance->getHeight(), 22);
}

TEST_F (VMPanelManagerTest, AShortcutPressedWhileASidePanelHasTheFocusRunsItsCommand)
{
    // A command manager and a target with one keyed command, as the program has them.
    widgettest::ShortcutProbe target;
    // The old component goes before commandManager is replaced, and the new one is built once the
    // new manager has its target.
    main.reset();
    commandManager = new juce::ApplicationCommandManager();
    commandManager->registerAllCommandsForTarget (&target);
    commandManager->setFirstCommandTarget (&target);
    main = std::make_unique<UiComponent> (dataModule);

    {
        // A component must be showing to take the keyboard focus, hence the window. The inner
        // scope ends it before main is reset.
        widgettest::Window window (*main, { 0, 0, 1200, 800 });
        auto* content = panels().getSidePanel (620)->getContent();
        content->setWantsKeyboardFocus (true);
        content->grabKeyboardFocus();
        ASSERT_TRUE (dispatchMessagesUntil ([content] { return content->hasKeyboardFocus (false); }, 5000));

        window.getPeer()->handleKeyPress (widgettest::ShortcutProbe::key());
        EXPECT_TRUE (dispatchMessagesUntil ([&target] { return target.performed == 1; }, 5000));
    }

    // Reverse order of the set-up: the component first, then the target, which is a local, and the
    // manager last.
    main.reset();
    commandManager->setFirstCommandTarget (nullptr);
    delete std::exchange (commandManager, nullptr);
}
