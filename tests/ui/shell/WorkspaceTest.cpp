#include "WorkspaceFixture.h"
#include "support/TreeNames.h"

#include "cues/CueList.h"

using velmora::test::childTypes;
using velmora::test::dispatchMessages;
using velmora::test::propertyNames;
using workspacetest::WorkspaceFixture;

namespace
{
    struct WorkspaceTest  : public WorkspaceFixture
    {
        ~WorkspaceTest() override
        {
            // Floating panels are desktop windows; they go back before the main component goes.
            for (auto* p : panels().getSidePanels())
                if (! p->isDocked())
                    panels().getRightArea().addPanel (p);
        }

        /** A workspace read from a tree holding just this layout. */
        std::unique_ptr<Workspace> workspaceWithLayout (const juce::ValueTree& layout)
        {
            juce::ValueTree element ("Workspace");
            element.setProperty ("ViewMode", main->getViewMode(), nullptr);
            element.appendChild (layout, nullptr);

            auto workspace = std::make_unique<Workspace> (*main);
            workspace->readFromTree (element);
            return workspace;
        }

        static juce::ValueTree layoutWith (const juce::ValueTree& entry)
        {
            juce::ValueTree layout ("DockablePanelLayout");
            layout.appendChild (entry, nullptr);
            return layout;
        }

        /** Docks panel 620, then recalls a layout that has it floating with these stored values, its
            stored floating place at (10, 20). */
        void recallFloating (juce::var x, juce::var y, juce::var w, juce::var h, juce::var floatingW, juce::var floatingH, bool rolledUp)
        {
            juce::ValueTree entry ("dockablePanel");
            entry.setProperty ("ID", 620, nullptr);
            entry.setProperty ("docked", false, nullptr);
            entry.setProperty ("rolledUp", rolledUp, nullptr);
            entry.setProperty ("Width", w, nullptr);
            entry.setProperty ("Height", h, nullptr);
            entry.setProperty ("xPos", x, nullptr);
            entry.setProperty ("yPos", y, nullptr);
            entry.setProperty ("floatingX", 10, nullptr);
            entry.setProperty ("floatingY", 20, nullptr);
            entry.setProperty ("floatingWidth", floatingW, nullptr);
            entry.setProperty ("floatingHeight", floatingH, nullptr);

            panels().getRightArea().addPanel (&panel (620));
            workspaceWithLayout (layoutWith (entry))->recall (false);
        }

        static juce::Rectangle<int> screens()
        {
            return juce::Desktop::getInstance().getDisplays().getRectangleList (true).getBounds();
        }
    };
}

// The tree a workspace writes: its four properties with ids as unsigned 64-bit numbers, then its three
// trees; every panel's entry with its fifteen properties in order, then the two areas.
TEST_F (WorkspaceTest, WritesItsTreeInTheStoredFormat)
{
    cues().addCueList();
    Workspace workspace (*main);
    workspace.setName ("Band");
    workspace.captureLayout();

    juce::ValueTree element ("Workspace");
    workspace.writeToTree (element);

    EXPECT_EQ (propertyNames (element), juce::StringArray ({ "WorkspaceId", "WorkspaceName", "storedViewSetId", "ViewMode" }));
    EXPECT_EQ (childTypes (element), juce::StringArray ({ "DockablePanelLayout", "CueListWindows", "storedViewSet" }));
    EXPECT_TRUE (element["WorkspaceId"].isInt64());
    EXPECT_EQ ((juce::int64) element["WorkspaceId"], (juce::int64) workspace.getId());
    EXPECT_EQ ((int) element["storedViewSetId"], 1) << "the first view set";
    EXPECT_EQ ((int) element["ViewMode"], 1);

    const auto layout = element.getChild (0);
    ASSERT_EQ (layout.getNumChildren(), 12);
    EXPECT_EQ (childTypes (layout)[10], "LeftArea");
    EXPECT_EQ (childTypes (layout)[11], "RightArea");
    EXPECT_EQ (childTypes (layout.getChild (11)), juce::StringArray ({ "PanelOrder" }));

    const juce::StringArray panelProperties ({ "ID", "docked", "rolledUp", "iconView", "Width", "Height", "xPos", "yPos",
                                               "dockHeight", "floatingX", "floatingY", "floatingHeight", "floatingWidth",
                                               "Visible", "dockPos" });

    for (int i = 0; i < 10; ++i)
    {
        const auto entry = layout.getChild (i);
        auto* p = panels().getSidePanels()[i];
        EXPECT_EQ (entry.getType().toString(), "dockablePanel");
        EXPECT_EQ (propertyNames (entry), panelProperties) << i;
        EXPECT_EQ ((int) entry["ID"], p->getPanelId());
        EXPECT_EQ ((bool) entry["rolledUp"], p->isRolledUp());
        EXPECT_EQ ((int) entry["dockPos"], i < 4 ? 0 : 1);
        EXPECT_EQ ((int) entry["dockHeight"], p->getDockHeight());
    }

    const auto windows = element.getChild (1);
    EXPECT_EQ (propertyNames (windows), juce::StringArray ({ "SelectedLiveListId" }));
    ASSERT_EQ (windows.getNumChildren(), 1);
    EXPECT_EQ (propertyNames (windows.getChild (0)), juce::StringArray ({ "CueListId", "ListVisible" }));
    EXPECT_FALSE ((bool) windows.getChild (0)["ListVisible"]);
    EXPECT_EQ (element.getChild (2)["storedViewSetId"], juce::var ((juce::int64) 1));
}

// Ids that are negative as 32-bit numbers are written unsigned and read back as the same id.
TEST_F (WorkspaceTest, NegativeIdsAreStoredUnsignedAndReadBack)
{
    for (auto stored : { juce::var ((juce::int64) 4294967294LL), juce::var (-2) })
    {
        juce::ValueTree element ("Workspace");
        element.setProperty ("WorkspaceId", stored, nullptr);
        element.setProperty ("storedViewSetId", (juce::int64) 4294967295LL, nullptr);

        Workspace workspace (*main);
        workspace.readFromTree (element);
        EXPECT_EQ ((int) workspace.getId(), -2);
        EXPECT_EQ (workspace.getStoredViewSetId(), -1);

        juce::ValueTree written ("Workspace");
        workspace.writeToTree (written);
        EXPECT_EQ (written["WorkspaceId"], juce::var ((juce::int64) 4294967294LL));
        EXPECT_EQ (written["storedViewSetId"], juce::var ((juce::int64) 4294967295LL));
        EXPECT_EQ (written.getNumChildren(), 0) << "trees the element lacked stay out";
    }
}

// Recall puts every panel back: docked side and order, rolled up, hidden, floating, the areas'
// expansion and the centre view.
TEST_F (WorkspaceTest, RecallRestoresTheCapturedLayout)
{
    auto& left = panels().getLeftArea();
    auto& right = panels().getRightArea();
    const auto leftOrder = panelOrder (left);
    const auto rightOrder = panelOrder (right);

    Workspace workspace (*main);
    workspace.captureLayout();

    right.addPanel (&panel (100));          // Audio moves to the right
    right.undockPanel (&panel (620));       // Global Snapshots floats
    panel (600).setRolledUp (true);
    panel (640).setRolledUp (false);
    panel (610).setVisible (false);
    left.setExpanded (false);
    main->setViewMode (UiComponent::patchGridMode);
    dispatchMessages();

    workspace.recall (true);
    dispatchMessages();

    EXPECT_EQ (panelOrder (left), leftOrder);
    EXPECT_EQ (panelOrder (right), rightOrder);
    EXPECT_TRUE (left.isExpanded());
    EXPECT_TRUE (panel (620).isDocked());
    EXPECT_EQ (panel (620).getArea(), &right);
    EXPECT_TRUE (panel (600).isDocked());
    EXPECT_FALSE (panel (600).isRolledUp());
    EXPECT_EQ (panel (600).getHeight(), panel (600).getDockHeight());
    EXPECT_TRUE (panel (640).isRolledUp());
    EXPECT_TRUE (panel (610).isVisible());
    EXPECT_EQ (main->getViewMode(), (int) UiComponent::chainViewMode);
    EXPECT_EQ (panels().getCentreComponent(), main->getViewForMode (UiComponent::chainViewMode));
}

// A stored view mode that names no view (1 to 4 do) becomes the main component's view mode but switches
// no view: no view-mode button is ticked, the next capture stores it again, and a view command still
// switches as before.
TEST_F (WorkspaceTest, AStoredViewModeThatNamesNoViewIsKeptAndSwitchesNoView)
{
    main->setViewMode (UiComponent::patchGridMode);

    juce::ValueTree element ("Workspace");
    element.setProperty ("ViewMode", 7, nullptr);
    Workspace stored (*main);
    stored.readFromTree (element);
    stored.recall (true);
    dispatchMessages();

    EXPECT_EQ (main->getViewMode(), 7);
    EXPECT_EQ (panels().getCentreComponent(), main->getViewForMode (UiComponent::patchGridMode));

    for (const auto id : { UiComponent::viewChains, UiComponent::viewLiveCueList, UiComponent::viewPatchGrid, UiComponent::viewWire })
    {
        juce::ApplicationCommandInfo info (id);
        main->getCommandInfo (id, info);
        EXPECT_EQ (info.flags & juce::ApplicationCommandInfo::isTicked, 0) << info.shortName;
    }

    Workspace next (*main);
    next.captureLayout();
    juce::ValueTree written ("Workspace");
    next.writeToTree (written);
    EXPECT_EQ ((int) written["ViewMode"], 7);

    ASSERT_TRUE (invoke (UiComponent::viewWire));
    EXPECT_EQ (main->getViewMode(), (int) UiComponent::wireViewMode);
    EXPECT_EQ (panels().getCentreComponent(), main->getViewForMode (UiComponent::wireViewMode));
}

// A floating panel goes back to its stored place, floated again when it is docked now, and rolled up
// or not as stored; its right and bottom edges are kept on the screens, and a y above the top is 0.
TEST_F (WorkspaceTest, FloatingPanelsAreKeptOnTheScreens)
{
    const auto area = screens();

    struct Case { int x, y, w, h; juce::Rectangle<int> expected; bool rolledUp; };

    const Case cases[] =
    {
        { 100, 120, 250, 200, { 100, 120, 250, 200 }, false },
        { area.getRight() + 440, -40, 300, 200, { area.getRight() - 300, 0, 300, 200 }, false },
        { -50, area.getBottom() - 100, 260, 300, { -50, area.getBottom() - 300, 260, 300 }, false },
        { 200, 200, 250, 200, { 200, 200, 250, 22 }, true },
    };

    for (const auto& c : cases)
    {
        recallFloating (c.x, c.y, c.w, c.h, 230, 240, c.rolledUp);

        EXPECT_FALSE (panel (620).isDocked()) << c.x;
        EXPECT_TRUE (panel (620).isOnDesktop()) << c.x;
        EXPECT_FALSE (panels().getRightArea().getPanels().contains (&panel (620)));
        EXPECT_EQ (panel (620).getBounds(), c.expected) << c.x;
        EXPECT_EQ (panel (620).isRolledUp(), c.rolledUp);
        EXPECT_EQ (panel (620).getFloatingBounds(), juce::Rectangle<int> (10, 20, 230, 240));
        EXPECT_TRUE (panel (620).isVisible());
    }
}

// Sizes read from a project are bounded: no panel larger than the screens or smaller than it can be
// resized by hand (a rolled-up one keeps its header's height), docked or floating, now or later.
TEST_F (WorkspaceTest, StoredPanelSizesAreKeptWithinTheScreensAndThePanelsMinimum)
{
    const auto area = screens();
    const auto& limits = panel (620).getSizeLimits();
    ASSERT_EQ (limits.getMinimumWidth(), 150);
    ASSERT_EQ (limits.getMinimumHeight(), 60);

    struct Case { const char* what; juce::int64 w, h, floatingW, floatingH; bool rolledUp; juce::Rectangle<int> bounds, floating; };

    const Case cases[] =
    {
        { "huge",           100000, 2000000000, 99999, juce::int64 (1) << 40, false,
                            { area.getX(), area.getY(), area.getWidth(), area.getHeight() }, { 10, 20, area.getWidth(), area.getHeight() } },
        { "zero",           0, 0, 0, 0, false,                     { 100, 120, 150, 60 }, { 10, 20, 150, 60 } },
        { "negative",       -300, -1, -5, -2000000000, false,      { 100, 120, 150, 60 }, { 10, 20, 150, 60 } },
        { "rolled up",      250, 22, 230, 240, true,                { 100, 120, 250, 22 }, { 10, 20, 230, 240 } },
        { "rolled up, -1",  250, -1, 230, 240, true,                { 100, 120, 250, 22 }, { 10, 20, 230, 240 } },
    };

    for (const auto& c : cases)
    {
        recallFloating (100, 120, c.w, c.h, c.floatingW, c.floatingH, c.rolledUp);

        EXPECT_FALSE (panel (620).isDocked()) << c.what;
        EXPECT_EQ (panel (620).getBounds(), c.bounds) << c.what;
        EXPECT_EQ (panel (620).getFloatingBounds(), c.floating) << c.what;
    }

    // A docked panel takes its stored height, bounded the same way.
    struct Docked { juce::int64 dockHeight; int expected; };

    for (const auto& c : { Docked { 180, 180 }, Docked { 5000000, area.getHeight() }, Docked { -7, 60 }, Docked { 0, 60 } })
    {
        juce::ValueTree entry ("dockablePanel");
        entry.setProperty ("ID", 640, nullptr);
        entry.setProperty ("docked", true, nullptr);
        entry.setProperty ("dockHeight", c.dockHeight, nullptr);
        entry.setProperty ("dockPos", 1, nullptr);

        panel (640).setRolledUp (false);
        workspaceWithLayout (layoutWith (entry))->recall (false);

        EXPECT_EQ (panel (640).getDockHeight(), c.expected) << c.dockHeight;
        EXPECT_EQ (panel (640).getHeight(), c.expected) << c.dockHeight;
    }
}

// A docked entry docks into the area its "dockPos" names; any other value keeps the panel's place.
// A layout without a panel's entry, and a workspace without a layout, leave the panels alone.
TEST_F (WorkspaceTest, DockPositionsAndMissingEntriesKeepPlaces)
{
    struct Case { int dockPos; bool rolledUp; int expectedSide; };

    for (const auto& c : { Case { 0, false, 0 }, Case { 1, true, 1 }, Case { 2, false, 1 }, Case { 7, true, 1 } })
    {
        panels().getRightArea().addPanel (&panel (640));
        panel (640).setRolledUp (true);

        juce::ValueTree entry ("dockablePanel");
        entry.setProperty ("ID", 640, nullptr);
        entry.setProperty ("docked", true, nullptr);
        entry.setProperty ("rolledUp", c.rolledUp, nullptr);
        entry.setProperty ("dockHeight", 180, nullptr);
        entry.setProperty ("dockPos", c.dockPos, nullptr);

        workspaceWithLayout (layoutWith (entry))->recall (false);

        auto* expectedArea = c.expectedSide == 0 ? &panels().getLeftArea() : &panels().getRightArea();
        EXPECT_EQ (panel (640).getArea(), expectedArea) << c.dockPos;
        EXPECT_TRUE (expectedArea->getPanels().contains (&panel (640))) << c.dockPos;
        EXPECT_EQ (panel (640).isRolledUp(), c.rolledUp) << c.dockPos;
        EXPECT_EQ (panel (640).getHeight(), c.rolledUp ? DockablePanelComponent::headerHeight : 180) << c.dockPos;
    }

    panels().getRightArea().addPanel (&panel (640));
    panel (110).setRolledUp (false);
    const auto rightOrder = panelOrder (panels().getRightArea());

    juce::ValueTree bare ("Workspace");
    bare.setProperty ("ViewMode", 1, nullptr);
    Workspace workspace (*main);
    workspace.readFromTree (bare);
    workspace.captureLayout();
    EXPECT_FALSE (workspace.getDockLayout().isValid()) << "capturing stores nothing in a missing layout";

    workspace.recall (false);
    EXPECT_FALSE (panel (110).isRolledUp());
    EXPECT_EQ (panelOrder (panels().getRightArea()), rightOrder);

    juce::ValueTree unknown ("dockablePanel");
    unknown.setProperty ("ID", 630, nullptr);
    workspaceWithLayout (layoutWith (unknown))->recall (false);
    EXPECT_EQ (panelOrder (panels().getRightArea()), rightOrder);
}

// Cue-list windows open or close as stored, with their stored state; lists the workspace does not know
// keep their window as it is; the live list id comes back.
TEST_F (WorkspaceTest, CueListWindowsFollowTheWorkspace)
{
    auto& windows = main->getCueListWindowManager();
    auto* shown = cues().addCueList();
    auto* hidden = cues().addCueList();

    windows.showWindowForList (*shown);
    ASSERT_EQ (windows.getWindows().size(), 1);
    windows.getWindows()[0]->setBounds (140, 160, 520, 510);
    windows.setSelectedLiveListId ((int) hidden->getUid());

    Workspace workspace (*main);
    workspace.captureLayout();

    const auto entries = workspace.getCueListWindows();
    ASSERT_EQ (entries.getNumChildren(), 2);
    EXPECT_TRUE ((bool) entries.getChild (0)["ListVisible"]);
    EXPECT_EQ (childTypes (entries.getChild (0)), juce::StringArray ({ "CueListWindowState" }));
    EXPECT_FALSE ((bool) entries.getChild (1)["ListVisible"]);
    EXPECT_EQ (entries.getChild (1).getNumChildren(), 0);

    auto* unknown = cues().addCueList();
    windows.closeWindow (windows.getWindows()[0]);
    windows.showWindowForList (*hidden);
    windows.showWindowForList (*unknown);
    windows.setSelectedLiveListId (0);

    workspace.recall (false);
    dispatchMessages();

    juce::Array<juce::uint32> open;

    for (auto* w : windows.getWindows())
        open.add (w->getCueListUid());

    EXPECT_TRUE (open.contains (shown->getUid()));
    EXPECT_FALSE (open.contains (hidden->getUid()));
    EXPECT_TRUE (open.contains (unknown->getUid())) << "a list without an entry keeps its window";
    EXPECT_EQ (windows.getSelectedLiveListId(), (int) hidden->getUid());

    for (auto* w : windows.getWindows())
        if (w->getCueListUid() == shown->getUid())
            EXPECT_EQ (w->getBounds(), juce::Rectangle<int> (140, 160, 520, 510));
}

// The stored view set is recalled by its id; when no set has that id any more, the current set takes
// the stored copy, name and id included.
TEST_F (WorkspaceTest, RecallBringsBackTheViewSetOrItsCopy)
{
    auto& windows = main->getPluginWindowManager();
    auto* second = windows.addNewViewSet (true);
    second->setName ("Second");
    const auto secondId = second->getId();

    Workspace workspace (*main);
    workspace.captureLayout();
    EXPECT_EQ (workspace.getStoredViewSetId(), secondId);

    windows.recallViewSet (0);
    workspace.recall (true);
    EXPECT_EQ (windows.getCurrentViewSet(), second);

    windows.recallViewSet (0);
    workspace.recall (false);
    EXPECT_EQ (windows.getCurrentViewSetIndex(), 0) << "left out when not asked for";

    windows.clearViewSets();
    ASSERT_EQ (windows.getNumViewSets(), 1);
    ASSERT_NE (windows.getCurrentViewSet()->getId(), secondId);
    workspace.recall (true);
    EXPECT_EQ (windows.getCurrentViewSet()->getName(), "Second");
    EXPECT_EQ (windows.getCurrentViewSet()->getId(), secondId);
}
