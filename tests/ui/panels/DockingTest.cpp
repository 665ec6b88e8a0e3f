/*
 * Checks how dock panels are stacked, reordered, rolled up, shrunk to icons, floated, dropped and
 * stored. The manager creates a panel, an area then takes it in, and the area's width follows from
 * what it holds and whether it is expanded. Many tests call areas and panels directly; those that
 * need the desktop or mouse input first put the manager in a window. The same sizes recur in the
 * expected rectangles: a 22 pixel header, 2 pixel gaps, and areas 224 wide when expanded, 55 when
 * contracted and 5 when empty.
 */
#include "ui/panels/DockManager.h"
#include "app/DockLayoutIDs.h"
#include "../shell/WidgetWindow.h"
#include "ui/shell/NamedParts.h"

namespace
{
    /** A dock manager with panels of known sizes, in a real window so that drags and the desktop work. */
    struct DockingTest  : public ::testing::Test
    {
        // The size has to be set before panels are docked, because the expected bounds are worked
        // out from 900 by 600.
        DockingTest()
        {
            manager.setSize (900, 600);
        }

        // Docks a panel titled "Panel" and its id. Its height becomes the content's plus the 22
        // pixel header, so a content height of 100 gives 122, while the content's width of 200
        // gives way to the area's.
        DockablePanelComponent* makePanel (int id, int contentHeight, int side = 0)
        {
            auto* content = new juce::Component();
            content->setSize (200, contentHeight);
            auto* panel = manager.createPanel (content, nullptr, id, "Panel " + juce::String (id));
            area (side).addPanel (panel);
            return panel;
        }

        // Side 0 is the left area and any other number the right one.
        DockAreaComponent& area (int side)  { return side == 0 ? manager.getLeftArea() : manager.getRightArea(); }

        // Lists the ids in stacking order. Hidden panels are included, so a changed list means a
        // panel was really moved, added or removed.
        juce::Array<int> idsOf (int side)
        {
            juce::Array<int> ids;

            for (auto* p : area (side).getPanels())
                ids.add (p->getPanelId());

            return ids;
        }

        // A fixture member, so it outlives the windows, listeners and components that the tests
        // create as locals around it.
        DockManager manager;
    };

    // The same description text is used for every source, so what tells a panel from a stranger in
    // these tests is the source component. The point is in the coordinates of the area that
    // receives the drop.
    juce::DragAndDropTarget::SourceDetails dropOf (juce::Component* source, juce::Point<int> point)
    {
        return { juce::var ("DOCKPANEL:x"), source, point };
    }
}

TEST_F (DockingTest, ANewPanelIsItsContentPlusTheHeaderAndIsNamedWithItsTitle)
{
    // Without content to wrap, the panel still comes with a content component, named after the
    // title.
    auto* panel = manager.createPanel (nullptr, nullptr, 7, "Tools");

    EXPECT_FALSE (panel->isDocked());
    EXPECT_EQ (panel->getName(), "Tools");
    EXPECT_EQ (panel->getProperties()["test-id"].toString(), "Tools");
    ASSERT_NE (panel->getContent(), nullptr);
    EXPECT_EQ (panel->getContent()->getName(), "Tools");

    auto* content = new juce::Component();
    content->setSize (260, 200);
    auto* sized = manager.createPanel (content, nullptr, 600, "Navigator");

    // Not docked yet, the panel keeps its content's width: 260 wide and 200 + 22 = 222 high. Those
    // bounds also serve as the first floating bounds and dock height.
    EXPECT_EQ (sized->getBounds(), juce::Rectangle<int> (0, 0, 260, 222));
    EXPECT_EQ (sized->getFloatingBounds(), sized->getBounds());
    EXPECT_EQ (sized->getDockHeight(), 222);
    EXPECT_EQ (manager.getPanels().size(), 2);
}

TEST_F (DockingTest, AreaWidthsFollowPanelsExpansionAndDragHover)
{
    manager.resized();
    // An empty area keeps a strip of 5 pixels, so there is still something to drag a panel onto.
    EXPECT_EQ (area (0).getWidth(), 5);
    EXPECT_EQ (area (1).getWidth(), 5);

    // A hovering drag widens an empty area; it shrinks back when the drag leaves.
    area (1).itemDragEnter (dropOf (nullptr, {}));
    area (1).itemDragMove (dropOf (nullptr, {}));
    EXPECT_EQ (area (1).getWidth(), 224);
    area (1).itemDragExit (dropOf (nullptr, {}));
    EXPECT_EQ (area (1).getWidth(), 5);

    makePanel (1, 100);
    EXPECT_EQ (area (0).getBounds(), juce::Rectangle<int> (0, 0, 224, 600));

    area (0).setExpanded (false);
    EXPECT_EQ (area (0).getWidth(), 55);

    // A hidden panel still counts as held.
    area (0).getPanels()[0]->toggleVisibility();
    // Forces a new layout with the only panel hidden. The width stays 55 and does not fall to 5,
    // because empty means that no panel is held, not that none is visible.
    manager.resized();
    EXPECT_EQ (area (0).getWidth(), 55);
}

TEST_F (DockingTest, CentreAndTopComponentsFillTheMiddleColumn)
{
    juce::Component top, centre, other;
    top.setSize (500, 40);
    // The test adds the top component to the manager itself, whereas the centre component is added
    // by setCentreComponent, as its parent shows below.
    manager.addAndMakeVisible (top);
    manager.setTopComponent (&top);
    makePanel (1, 100, 0);

    manager.setCentreComponent (&centre);
    // The middle column starts after the left area's 224 and ends before the empty right area's 5,
    // which makes it 671 wide. The top component keeps its height of 40 and the centre gets the
    // remaining 560.
    EXPECT_EQ (top.getBounds(), juce::Rectangle<int> (224, 0, 900 - 224 - 5, 40));
    EXPECT_EQ (centre.getBounds(), juce::Rectangle<int> (224, 40, 900 - 224 - 5, 560));
    EXPECT_EQ (centre.getParentComponent(), &manager);

    // Swapping takes the previous one out without deleting it.
    manager.setCentreComponent (&other);
    EXPECT_EQ (centre.getParentComponent(), nullptr);
    EXPECT_EQ (other.getParentComponent(), &manager);
    EXPECT_EQ (manager.getCentreComponent(), &other);
    // The centre component is a local of this test and goes before the manager does, so it is
    // taken out while it still exists.
    manager.setCentreComponent (nullptr);
}

TEST_F (DockingTest, PanelsStackWithTwoPixelGapsAndHiddenOnesTakeNoRoom)
{
    auto* a = makePanel (1, 100);
    auto* b = makePanel (2, 50);
    auto* c = makePanel (3, 30);

    // Each top is the previous bottom plus 2: 122 + 2 = 124, then 124 + 72 + 2 = 198. Hiding the
    // middle panel lets the third move up to 124, but the order of ids stays.
    EXPECT_EQ (a->getBounds(), juce::Rectangle<int> (0, 0, 224, 122));
    EXPECT_EQ (b->getBounds(), juce::Rectangle<int> (0, 124, 224, 72));
    EXPECT_EQ (c->getBounds(), juce::Rectangle<int> (0, 198, 224, 52));

    b->toggleVisibility();
    EXPECT_FALSE (b->isVisible());
    EXPECT_EQ (c->getY(), 124);
    EXPECT_EQ (idsOf (0), juce::Array<int> (1, 2, 3));

    b->toggleVisibility();
    EXPECT_EQ (c->getY(), 198);
}

TEST_F (DockingTest, AColumnTallerThanTheAreaMakesExpandedPanelsRoomForTheScrollBar)
{
    // One panel of 422 fits the 580 pixels below the area's top strip. Two need 422 + 2 + 422 =
    // 846, so the bar appears and takes 15 from each width. With the second rolled up, 422 + 2 +
    // 22 = 446 fits again.
    auto* a = makePanel (1, 400);
    EXPECT_EQ (a->getWidth(), 224);

    auto* b = makePanel (2, 400);
    EXPECT_TRUE (area (0).getViewport().getVerticalScrollBar().isVisible());
    EXPECT_EQ (a->getWidth(), 224 - 15);
    EXPECT_EQ (b->getWidth(), 224 - 15);

    b->setRolledUp (true);
    EXPECT_FALSE (area (0).getViewport().getVerticalScrollBar().isVisible());
    EXPECT_EQ (a->getWidth(), 224);
}

TEST_F (DockingTest, RollingUpKeepsTheHeaderAndUnrollingRestoresTheHeight)
{
    auto* a = makePanel (1, 100);
    auto* b = makePanel (2, 100);

    a->setRolledUp (true);
    EXPECT_EQ (a->getHeight(), 22);
    EXPECT_FALSE (a->getContent()->isVisible());
    // The dock height is remembered apart from the current height of 22; unrolling restores the
    // panel from it. Meanwhile the next panel moves up to 22 + 2 = 24.
    EXPECT_EQ (a->getDockHeight(), 122);
    EXPECT_EQ (b->getY(), 24);

    a->setRolledUp (false);
    EXPECT_EQ (a->getHeight(), 122);
    EXPECT_TRUE (a->getContent()->isVisible());
    EXPECT_EQ (b->getY(), 124);
}

TEST_F (DockingTest, ContractingShowsIconsWhoseFloaterHoldsTheContent)
{
    auto* a = makePanel (1, 100);
    auto* rolled = makePanel (2, 80);
    rolled->setRolledUp (true);

    area (0).setExpanded (false);

    // Both panels get the same square icon, whether rolled up or not, so the second one starts at
    // 55 + 2 = 57.
    for (auto* p : { a, rolled })
    {
        EXPECT_TRUE (p->isIconView());
        EXPECT_EQ (p->getWidth(), 55);
        EXPECT_EQ (p->getHeight(), 55);
    }

    EXPECT_EQ (rolled->getY(), 57);
    // Contracting moves the content into the panel's floater, which stays hidden until asked for;
    // expanding must hand the content back to the panel.
    EXPECT_EQ (a->getContent()->getParentComponent(), &a->getFloater());
    EXPECT_FALSE (a->getFloater().isVisible());

    area (0).setExpanded (true);

    EXPECT_FALSE (a->isIconView());
    EXPECT_EQ (a->getContent()->getParentComponent(), a);
    EXPECT_EQ (a->getHeight(), 122);
    // The rolled-up state survives the time as an icon: this panel comes back as a bare header,
    // not at its full height.
    EXPECT_EQ (rolled->getHeight(), 22);
    EXPECT_FALSE (a->getFloater().isOnDesktop());
}

TEST_F (DockingTest, APanelDockedIntoAContractedAreaBecomesAnIcon)
{
    // The right area needs a panel of its own before it is contracted, so that the moved panel
    // joins an area that is already showing icons.
    makePanel (1, 100, 1);
    area (1).setExpanded (false);

    auto* moved = makePanel (2, 100, 0);
    // No undocking comes first: adding a panel to an area also takes it out of the area that held
    // it, which then shrinks to its empty width.
    area (1).addPanel (moved);

    EXPECT_TRUE (moved->isIconView());
    EXPECT_EQ (moved->getArea(), &area (1));
    EXPECT_EQ (idsOf (0), juce::Array<int>());
    EXPECT_EQ (idsOf (1), juce::Array<int> (1, 2));
    EXPECT_EQ (area (0).getWidth(), 5);
}

TEST_F (DockingTest, MovePanelReordersByThePointInTheAreasCoordinates)
{
    // Panels at y 0, 124, 248 and 372, each 122 high.
    struct Case { int moved; int y; juce::Array<int> order; };

    // The two directions follow different rules. Moving up passes each panel whose middle (61,
    // 185, 309) lies below the point, so panel 4 at y 60 passes all three. Moving down passes each
    // panel whose top (124, 248, 372) lies above the point, so panel 1 at y 125 passes only panel
    // 2.
    const Case cases[] =
    {
        { 4, 300, { 1, 2, 4, 3 } },     // up past panel 3, whose middle (309) lies below the point
        { 4, 310, { 1, 2, 3, 4 } },     // panel 3's middle is not below: no move
        { 4, 62,  { 1, 4, 2, 3 } },     // up past 3 and 2, not past 1, whose middle (61) lies above
        { 4, 60,  { 4, 1, 2, 3 } },
        { 4, 0,   { 4, 1, 2, 3 } },
        { 1, 125, { 2, 1, 3, 4 } },     // down past every panel whose top lies above the point
        { 1, 124, { 1, 2, 3, 4 } },     // panel 2's top is not above 124
        { 1, 999, { 2, 3, 4, 1 } },
        { 2, 124, { 1, 2, 3, 4 } },     // at its own position nothing moves
    };

    for (const auto& c : cases)
    {
        // Every case gets its own manager, because a move changes the order that the next case
        // would start from.
        DockManager fresh;
        fresh.setSize (900, 2000);
        juce::Array<DockablePanelComponent*> made;

        for (int id = 1; id <= 4; ++id)
        {
            auto* content = new juce::Component();
            content->setSize (200, 100);
            made.add (fresh.createPanel (content, nullptr, id, juce::String (id)));
            fresh.getLeftArea().addPanel (made.getLast());
        }

        // Ids count from 1 and the array from 0, hence the minus one.
        fresh.getLeftArea().movePanel (made[c.moved - 1], { 10, c.y });

        juce::Array<int> order;
        for (auto* p : fresh.getLeftArea().getPanels())
            order.add (p->getPanelId());

        EXPECT_EQ (order, c.order) << "panel " << c.moved << " to y " << c.y;
    }
}

TEST_F (DockingTest, DropsAppendFromTheOtherAreaAndReorderWithinTheirOwn)
{
    auto* a = makePanel (1, 100, 0);
    auto* b = makePanel (2, 100, 0);
    makePanel (3, 100, 1);
    makePanel (4, 100, 1);

    // Dropped at the top of the right area, it still goes to its end.
    area (1).itemDragEnter (dropOf (a, { 10, 5 }));
    area (1).itemDropped (dropOf (a, { 10, 5 }));
    EXPECT_EQ (idsOf (0), juce::Array<int> (2));
    EXPECT_EQ (idsOf (1), juce::Array<int> (3, 4, 1));
    // A drop need not be followed by itemDragExit, so the drop itself has to end the hover, or the
    // area would stay widened.
    EXPECT_FALSE (area (1).isDragHovering());

    // Within its own area the drop point decides.
    area (0).addPanel (a);
    // Re-adding put panel 1 last, giving 2, 1. The drop at y 0 lies above panel 2's middle at 61,
    // so panel 1 moves past it to the top.
    area (0).itemDropped (dropOf (a, { 10, 0 }));
    EXPECT_EQ (idsOf (0), juce::Array<int> (1, 2));

    // Anything else only ends the hover.
    juce::Component stranger;
    area (0).itemDragEnter (dropOf (&stranger, {}));
    area (0).itemDropped (dropOf (&stranger, {}));
    EXPECT_FALSE (area (0).isDragHovering());
    EXPECT_EQ (idsOf (0), juce::Array<int> (1, 2));
    EXPECT_EQ (b->getArea(), &area (0));
}

TEST_F (DockingTest, AreaStateRoundTripsAndReadingSkipsWhatItDoesNotKnow)
{
    for (int id : { 10, 20, 30 })
        makePanel (id, 50, 1);

    area (1).getPanels()[1]->toggleVisibility();   // hidden panels keep their entry
    area (1).setExpanded (false);

    juce::ValueTree tree (DockLayoutIDs::rightArea);
    area (1).writeState (tree);

    const auto order = tree.getChildWithName (DockLayoutIDs::panelOrder);
    // All three ids are written, the hidden one too. The order goes into a child tree under Index0
    // to Index2, while the expanded flag sits on the area's own tree.
    EXPECT_EQ (order.getNumProperties(), 3);
    EXPECT_EQ ((int) order["Index0"], 10);
    EXPECT_EQ ((int) order["Index2"], 30);
    EXPECT_FALSE ((bool) tree[DockLayoutIDs::dockAreaExpanded]);

    // Writing into an invalid tree has to leave it invalid and not fail.
    juce::ValueTree invalid;
    area (1).writeState (invalid);
    EXPECT_FALSE (invalid.isValid());

    // Unknown ids are skipped, an index past the end moves the panel last, no flag means expanded.
    juce::ValueTree stored (DockLayoutIDs::rightArea);
    juce::ValueTree storedOrder (DockLayoutIDs::panelOrder);
    storedOrder.setProperty ("Index0", 30, nullptr);
    storedOrder.setProperty ("Index1", 99, nullptr);
    storedOrder.setProperty ("Index2", 20, nullptr);
    storedOrder.setProperty ("Index3", 10, nullptr);
    stored.appendChild (storedOrder, nullptr);

    // Starting from 10, 20, 30: panel 30 goes to index 0, giving 30, 10, 20; id 99 is skipped but
    // its number stays used; 20 goes to index 2, where it already is; 10 is sent to index 3, past
    // the end, and so becomes last.
    area (1).readState (stored);
    EXPECT_EQ (idsOf (1), juce::Array<int> (30, 20, 10));
    EXPECT_TRUE (area (1).isExpanded());
    EXPECT_FALSE (area (1).getPanels()[0]->isIconView());

    area (1).setExpanded (false);
    // A tree with nothing in it counts as having no flag, so the contracted area expands again.
    area (1).readState (juce::ValueTree());
    EXPECT_TRUE (area (1).isExpanded());
}

TEST_F (DockingTest, FloatingUnrollsAndUndockingPutsTheWindowAtTheMouse)
{
    widgettest::Window window (manager, { 0, 0, 900, 600 });
    auto* a = makePanel (1, 100, 0);
    auto* b = makePanel (2, 100, 0);

    // Rolled up before it is undocked, so that the height of 122 checked below shows that floating
    // unrolled it.
    a->setRolledUp (true);
    area (0).undockPanel (a);

    EXPECT_FALSE (a->isDocked());
    EXPECT_FALSE (a->isRolledUp());
    EXPECT_TRUE (a->isOnDesktop());
    EXPECT_EQ (a->getArea(), nullptr);
    // Compared with where the mouse is now; the test does not move the pointer between undocking
    // and this check.
    EXPECT_EQ (a->getPosition(), DockAreaComponent::getMousePosition());
    EXPECT_EQ (a->getHeight(), 122);
    EXPECT_EQ (idsOf (0), juce::Array<int> (2));
    EXPECT_EQ (b->getY(), 0);

    // Rolled up while floating, it keeps that height as dock height and unrolls to its floating height.
    a->setSize (200, 180);
    // The new size is recorded as floating bounds explicitly, since unrolling a floating panel
    // goes back to those bounds and not to the 122 it had when docked.
    a->setFloatingBounds (a->getBounds());
    a->setRolledUp (true);
    EXPECT_EQ (a->getDockHeight(), 180);
    a->setRolledUp (false);
    EXPECT_EQ (a->getHeight(), 180);

    // Docking again takes it off the desktop and appends it.
    area (1).addPanel (a);
    EXPECT_FALSE (a->isOnDesktop());
    // Docked panels are children of the area's column, not of the area itself.
    EXPECT_EQ (a->getParentComponent(), &area (1).getColumn());
    EXPECT_EQ (idsOf (1), juce::Array<int> (1));
}

namespace
{
    /** Presses on the panel's header at `from` and moves with the button down through the points
        (panel coordinates), releasing at the last one. */
    void dragHeader (DockablePanelComponent& panel, juce::Point<float> from, juce::Array<juce::Point<float>> path)
    {
        // Path points are relative to the pressed panel, so callers can reason in header
        // coordinates wherever the panel is docked.
        widgettest::Gesture gesture;
        gesture.pressComponent = &panel;
        gesture.pressPoint = from;
        gesture.path = path;
        widgettest::perform (gesture);
    }
}

TEST_F (DockingTest, ADragReleasedOverTheCentreFloatsThePanelAtTheReleasePoint)
{
    widgettest::Window window (manager, { 0, 0, 900, 600 });
    makePanel (2, 100, 1);
    auto* panel = makePanel (1, 100, 0);

    // From the header's free part (the close button sits at its right end) out over the centre.
    juce::Array<juce::Point<float>> path;
    // The first point is 10 pixels from the press, which is not yet enough to start a drag; the
    // second is. The last one, at x 300, lies past the left area's width of 224 and before the
    // right area at 676, so it is over the centre.
    path.add (juce::Point<float> (110.0f, 10.0f), juce::Point<float> (200.0f, 10.0f), juce::Point<float> (300.0f, 12.0f));
    dragHeader (*panel, { 100.0f, 10.0f }, path);

    EXPECT_FALSE (panel->isDocked());
    EXPECT_TRUE (panel->isOnDesktop());
    EXPECT_EQ (idsOf (0), juce::Array<int>());
    EXPECT_EQ (idsOf (1), juce::Array<int> (2));
}

// A docked panel's header drag starts only beyond 10 pixels from the press.
TEST_F (DockingTest, AHeaderDragStartsOnlyBeyondTenPixels)
{
    widgettest::Window window (manager, { 0, 0, 900, 600 });

    // Hears the panel's drag events after the panel itself, and notes whether a drag is then under way.
    struct DragWatcher  : public juce::MouseListener
    {
        void mouseDrag (const juce::MouseEvent& e) override
        {
            // The flag stays set once a drag has been seen, because the drag is over by the time
            // the test reads it after the release.
            if (auto* container = juce::DragAndDropContainer::findParentDragContainerFor (e.eventComponent))
                started = started || container->isDragAndDropActive();
        }

        bool started = false;
    };

    // 10 and 11 lie on either side of the limit: exactly 10 pixels must not start a drag. The
    // distance also serves as the id of the panel made for that round, so the values have to
    // differ.
    for (const auto& [distance, starts] : { std::pair { 8, false }, std::pair { 10, false }, std::pair { 11, true }, std::pair { 14, true } })
    {
        auto* panel = makePanel (distance, 100, 0);
        DragWatcher watcher;
        panel->addMouseListener (&watcher, false);

        const juce::Point<float> press (100.0f, 10.0f);
        dragHeader (*panel, press, { press + juce::Point<float> (0.0f, 1.0f), press + juce::Point<float> ((float) distance, 0.0f) });
        // The watcher ends with this round but the panel stays docked, so the panel must not keep
        // a pointer to it.
        panel->removeMouseListener (&watcher);

        EXPECT_EQ (watcher.started, starts) << distance;
        EXPECT_TRUE (panel->isDocked()) << distance << ": released over its own area";
    }
}

TEST_F (DockingTest, DraggedOntoTheOtherAreaAPanelIsAppendedThere)
{
    widgettest::Window window (manager, { 0, 0, 900, 600 });
    auto* moved = makePanel (1, 100, 0);
    makePanel (2, 100, 1);
    makePanel (3, 100, 1);

    // The release point is near the top of the right area, yet the panel has to end up last,
    // because a panel from the other area is appended whatever the point.
    widgettest::drag (*moved, { 100, 10 }, area (1), { 100, 30 });
    // Lets the message loop run until the drop has arrived, for at most 5 seconds; the
    // expectations below report it if it never does.
    velmora::test::dispatchMessagesUntil ([&] { return idsOf (1).size() == 3; }, 5000);

    EXPECT_EQ (idsOf (1), juce::Array<int> (2, 3, 1));
    EXPECT_EQ (moved->getArea(), &area (1));
    EXPECT_EQ (area (0).getWidth(), 5);
}

TEST_F (DockingTest, AFloatingPanelReleasedOverAnAreasStripDocksThere)
{
    widgettest::Window window (manager, { 0, 0, 900, 600 });
    makePanel (2, 100, 1);
    auto* floating = makePanel (1, 100, 0);
    area (0).undockPanel (floating);

    // Its header over the right area's strip, away from the expand button.
    const auto strip = area (1).getScreenBounds().withHeight (20);
    // The click below is at 100, 8 in the panel, so it lands at 160, 10 in the area: inside the 20
    // pixel strip and clear of the expand button, which ends at x 24.
    floating->setTopLeftPosition (strip.getX() + 60, strip.getY() + 2);
    widgettest::click (*floating, { 100, 8 });

    EXPECT_TRUE (floating->isDocked());
    // Over the strip the drop point lies above every panel: it goes to the top.
    EXPECT_EQ (idsOf (1), juce::Array<int> (1, 2));
    EXPECT_FALSE (floating->isOnDesktop());
}

TEST_F (DockingTest, ThePanelsCloseButtonHidesItAndItsAreaClosesTheGap)
{
    widgettest::Window window (manager, { 0, 0, 900, 600 });
    auto* a = makePanel (1, 100);
    auto* b = makePanel (2, 50);

    juce::Button* close = nullptr;

    for (auto* child : a->getChildren())
        if (child->getName() == "CloseButton")
            close = dynamic_cast<juce::Button*> (child);

    ASSERT_NE (close, nullptr);
    // The button touches the panel's right edge, so its x follows the panel's width, while its
    // size stays 15 by 15.
    EXPECT_EQ (close->getBounds(), juce::Rectangle<int> (a->getWidth() - 15, 4, 15, 15));

    widgettest::click (*close, close->getLocalBounds().getCentre());

    EXPECT_FALSE (a->isVisible());
    EXPECT_EQ (b->getY(), 0) << "the area did not lay its panels out again";
    EXPECT_EQ (idsOf (0), juce::Array<int> (1, 2)) << "a closed panel keeps its place";

    // In icon view the button is smaller and sits in the icon's corner.
    a->toggleVisibility();
    area (0).setExpanded (false);
    // The icon is 55 wide and the button's left edge is at 55 - 13.2 = 41.8, which rounds to 42.
    EXPECT_EQ (close->getBounds(), juce::Rectangle<int> (juce::roundToInt (55 - 13.2), 1, 13, 13));
}

TEST_F (DockingTest, AnIconIsTintedWhileItsPopupIsHiddenAndDrawnPlainWhileShown)
{
    widgettest::Window window (manager, { 0, 0, 900, 600 });

    juce::DrawableRectangle red;
    red.setRectangle (juce::Parallelogram<float> ({ 0.0f, 0.0f, 40.0f, 40.0f }));
    red.setFill (juce::Colours::red);

    auto* content = new juce::Component();
    content->setSize (200, 100);
    auto* withIcon = manager.createPanel (content, &red, 1, "Panel 1");
    area (0).addPanel (withIcon);
    auto* withoutIcon = makePanel (2, 100);
    area (0).setExpanded (false);
    ASSERT_TRUE (withIcon->isIconView());

    const auto pixel = [] (DockablePanelComponent& panel)
    {
        // Draws the whole panel into an image and reads the middle of the 55 by 55 icon, where the
        // drawable, if there is one, covers the background.
        return panel.createComponentSnapshot (panel.getLocalBounds(), false).getPixelAt (27, 27);
    };

    const juce::Colour background (0xff3e3e3e), tint (juce::Colours::white.withAlpha ((juce::uint8) 0x33));
    // Allows 2 steps per colour channel, since blending the layers rounds each time. Alpha is not
    // compared.
    const auto near = [] (juce::Colour a, juce::Colour b)
    {
        return std::abs (a.getRed() - b.getRed()) <= 2 && std::abs (a.getGreen() - b.getGreen()) <= 2 && std::abs (a.getBlue() - b.getBlue()) <= 2;
    };

    struct Case { DockablePanelComponent* panel; bool popupShown; juce::Colour expected; };

    // The tint is one fifth white. Red at 0.9 over the grey gives about 236, 6, 6, and tinted
    // about 240, 56, 56, well apart from the plain red of the shown state. Without an icon, the
    // grey of 62 becomes about 101.
    for (const auto& c : { Case { withIcon, false, background.overlaidWith (juce::Colours::red.withAlpha (0.9f)).overlaidWith (tint) },
                           Case { withIcon, true, juce::Colours::red },
                           Case { withoutIcon, false, background.overlaidWith (tint) } })
    {
        // The popup opens and closes by a click on the icon, as the user does it.
        if (c.panel->getFloater().isVisible() != c.popupShown)
            widgettest::click (*c.panel, { 27, 40 });

        // Stops the test if the click did not bring the popup into the wanted state, because the
        // colour would then be checked against the wrong case.
        ASSERT_EQ (c.panel->getFloater().isVisible(), c.popupShown);
        EXPECT_TRUE (near (pixel (*c.panel), c.expected)) << c.panel->getName() << (c.popupShown ? " shown: " : " hidden: ")
                                                         << pixel (*c.panel).toDisplayString (true) << " against " << c.expected.toDisplayString (true);

        // Closes the popup again, so that each case starts with it hidden and the opening click
        // cannot close one left over.
        if (c.panel->getFloater().isVisible())
            widgettest::click (*c.panel, { 27, 40 });
    }
}

// The parts of an area and of a panel by name, where the areas' layout and the panel's put them.
TEST_F (DockingTest, AreasAndPanelsNameTheirPartsAndPlaceThem)
{
    auto* left = makePanel (1, 100, 0);
    makePanel (2, 100, 1);
    manager.resized();

    // The viewport begins below the 20 pixel strip and takes the other 580. The expand buttons sit
    // towards the centre of the window: near the right edge of the left area, and near the left
    // edge of the right one.
    widgettest::expectNamedParts (area (0), { { "ViewPort", {}, juce::Rectangle<int> (0, 20, 224, 580) },
                                              { "expandButton", {}, juce::Rectangle<int> (204, 2, 19, 19) } });
    widgettest::expectNamedParts (area (1), { { "ViewPort", {}, juce::Rectangle<int> (0, 20, 224, 580) },
                                              { "expandButton", {}, juce::Rectangle<int> (5, 2, 19, 19) } });

    juce::Array<juce::Component*> found;
    widgettest::findNamed (area (0), { "ViewPort" }, found);
    auto* viewport = dynamic_cast<juce::Viewport*> (found.getFirst());
    ASSERT_NE (viewport, nullptr);
    EXPECT_EQ (viewport->getScrollBarThickness(), 15);
    EXPECT_FALSE (viewport->isHorizontalScrollBarShown());

    // Only the panel's own two buttons, not those of its area.
    widgettest::expectNamedParts (*left, { { "rollUpButton", {}, juce::Rectangle<int> (3, 1, 20, 20) },
                                           { "CloseButton", {}, juce::Rectangle<int> (left->getWidth() - 15, 4, 15, 15) } });
}
