/*
 * Takes a snapshot of the window layout (side panels, cue list windows, current view set and view
 * mode), puts it back on request, and stores it in a larger tree. captureLayout fills three value
 * trees from the live components; recall applies them in a fixed order, from the view set through
 * the view mode and the panels to the cue list windows. writeToTree and readFromTree work on
 * copies, so the stored tree and this object never share nodes. Entries whose panel or cue list no
 * longer exists are passed over on recall.
 */
#include "ui/shell/Workspace.h"
#include "app/AppGlobals.h"
#include "app/DockLayoutIDs.h"
#include "app/ProjectIDs.h"
#include "cues/CueList.h"
#include "cues/CueListManager.h"
#include "ui/shell/UiComponent.h"

namespace
{
    // These spellings are the stored format, and identifiers are case-sensitive. A property saved
    // under another spelling is not found and gets the default given where it is read.
    const juce::Identifier idProperty ("ID");
    const juce::Identifier dockedProperty ("docked");
    const juce::Identifier rolledUpProperty ("rolledUp");
    const juce::Identifier iconViewProperty ("iconView");
    const juce::Identifier widthProperty ("Width");
    const juce::Identifier heightProperty ("Height");
    const juce::Identifier xPosProperty ("xPos");
    const juce::Identifier yPosProperty ("yPos");
    const juce::Identifier dockHeightProperty ("dockHeight");
    const juce::Identifier floatingXProperty ("floatingX");
    const juce::Identifier floatingYProperty ("floatingY");
    const juce::Identifier floatingHeightProperty ("floatingHeight");
    const juce::Identifier floatingWidthProperty ("floatingWidth");
    const juce::Identifier visibleProperty ("Visible");
    const juce::Identifier dockPosProperty ("dockPos");

    const juce::Identifier cueListWindowsType ("CueListWindows");
    const juce::Identifier selectedLiveListIdProperty ("SelectedLiveListId");
    const juce::Identifier cueListEntryType ("CueListWorkspaceEntry");
    const juce::Identifier cueListIdProperty ("CueListId");
    const juce::Identifier listVisibleProperty ("ListVisible");
    const juce::Identifier cueListWindowStateType ("CueListWindowState");

    // Ids are 32-bit numbers kept unsigned in 64-bit properties; reading keeps the low 32 bits.
    juce::var idVar (int id)                      { return (juce::int64) (juce::uint32) id; }
    // For example, the -1 that stands for no view set is stored as 4294967295, and the cast back
    // to int in readFromTree makes it -1 again.
    juce::uint32 readId (const juce::var& v)      { return (juce::uint32) (juce::int64) v; }

    // The copy has no parent, so it can be changed or added elsewhere without touching the tree it
    // came from. Without such a child the result is an invalid tree.
    juce::ValueTree firstChildOfType (const juce::ValueTree& element, const juce::Identifier& type)
    {
        const auto child = element.getChildWithName (type);
        return child.isValid() ? child.createCopy() : juce::ValueTree();
    }

    // A list may have several windows open. They are gathered in an array of their own, so
    // recallCueListWindows can close windows while it walks the result.
    juce::Array<CueListWindow*> openWindowsOf (CueListWindowManager& windows, const CueList& list)
    {
        juce::Array<CueListWindow*> found;

        for (auto* window : windows.getWindows())
            if (window->getCueListUid() == list.getUid())
                found.add (window);

        return found;
    }

    // The smallest rectangle around the usable areas of all displays, without task bars and the
    // like. With displays of different sizes it also covers corners that no display shows.
    juce::Rectangle<int> screensArea()
    {
        return juce::Desktop::getInstance().getDisplays().getRectangleList (true).getBounds();
    }

    /** A stored length as the panel can take it: no shorter than its minimum, no longer than the
        screens (a project file may hold any number). */
    int limitedLength (const juce::var& stored, int minimum, int screenLength)
    {
        // Compared in 64 bits, so a huge stored number is limited before it is narrowed. With a
        // minimum of 200 and a screen of 1080, a stored 5000000000 gives 1080 and a stored 0 gives
        // 200. The jmax keeps the range valid when the screen is shorter than the minimum.
        return (int) juce::jlimit ((juce::int64) minimum, (juce::int64) juce::jmax (minimum, screenLength), (juce::int64) stored);
    }

    /** A floating panel's bounds, moved back so that its right and bottom edges stay on the screens. */
    juce::Rectangle<int> keptOnScreens (int x, int y, int w, int h)
    {
        const auto screens = screensArea();

        // There is no such limit for x, so a panel on a display to the left of the main one keeps
        // its negative position.
        if (y < 1)
            y = 0;

        // The sum is made in 64 bits because a stored x near the top of the int range would
        // overflow. With the right edge at 1920, a panel 300 wide at 1800 moves to 1620.
        if ((juce::int64) x + w > screens.getRight())
            x = screens.getRight() - w;

        if ((juce::int64) y + h > screens.getBottom())
            y = screens.getBottom() - h;

        return { x, y, w, h };
    }
}

// The three trees start out valid but empty, which lets captureLayout fill them at once; an
// invalid tree would be skipped.
Workspace::Workspace (UiComponent& ui)
    : mainComponent (ui),
      workspaceId ((juce::uint32) juce::Random::getSystemRandom().nextInt()),
      dockLayout (DockLayoutIDs::dockablePanelLayout),
      cueListWindows (cueListWindowsType),
      storedViewSet (ProjectIDs::storedViewSet)
{
}

Workspace::~Workspace()
{
    // Weak references to this workspace turn null here, before its members are destroyed.
    masterReference.clear();
}

//==============================================================================
void Workspace::captureLayout()
{
    auto& windows = mainComponent.getPluginWindowManager();
    auto* current = windows.getCurrentViewSet();
    storedViewSetId = current != nullptr ? current->getId() : -1;
    viewMode = mainComponent.getViewMode();

    capturePanels();

    if (current != nullptr && storedViewSet.isValid())
        current->writeToValueTree (storedViewSet);

    captureCueListWindows();
}

void Workspace::capturePanels()
{
    if (! dockLayout.isValid())
        return;

    auto& panels = mainComponent.getPanelManager();
    // Starting from nothing keeps repeated captures from piling up entries. The null undo manager,
    // here and below, keeps captures out of any undo history.
    dockLayout.removeAllChildren (nullptr);

    for (auto* panel : panels.getSidePanels())
    {
        // The floating bounds are stored beside the present ones, so a docked panel also keeps the
        // place it has when it floats.
        const auto floating = panel->getFloatingBounds();
        auto* area = panel->getArea();

        juce::ValueTree entry (DockLayoutIDs::dockablePanel);
        entry.setProperty (idProperty, panel->getPanelId(), nullptr);
        entry.setProperty (dockedProperty, panel->isDocked(), nullptr);
        entry.setProperty (rolledUpProperty, panel->isRolledUp(), nullptr);
        entry.setProperty (iconViewProperty, panel->isIconView(), nullptr);
        entry.setProperty (widthProperty, panel->getWidth(), nullptr);
        entry.setProperty (heightProperty, panel->getHeight(), nullptr);
        entry.setProperty (xPosProperty, panel->getX(), nullptr);
        entry.setProperty (yPosProperty, panel->getY(), nullptr);
        entry.setProperty (dockHeightProperty, panel->getDockHeight(), nullptr);
        entry.setProperty (floatingXProperty, floating.getX(), nullptr);
        entry.setProperty (floatingYProperty, floating.getY(), nullptr);
        entry.setProperty (floatingHeightProperty, floating.getHeight(), nullptr);
        entry.setProperty (floatingWidthProperty, floating.getWidth(), nullptr);
        entry.setProperty (visibleProperty, panel->isVisible(), nullptr);
        // The value 0 is written for the left area and for a panel in no area alike; recallPanels
        // tells them apart by reading it only when the panel was docked.
        entry.setProperty (dockPosProperty, area != nullptr ? area->getSide() : 0, nullptr);
        dockLayout.appendChild (entry, nullptr);
    }

    juce::ValueTree left (DockLayoutIDs::leftArea), right (DockLayoutIDs::rightArea);
    panels.getLeftArea().writeState (left);
    panels.getRightArea().writeState (right);
    dockLayout.appendChild (left, nullptr);
    dockLayout.appendChild (right, nullptr);
}

void Workspace::captureCueListWindows()
{
    if (! cueListWindows.isValid())
        return;

    auto& windows = mainComponent.getCueListWindowManager();
    auto& cues = mainComponent.getDataModule().getCueListManager();
    cueListWindows.removeAllChildren (nullptr);

    for (int i = 0; i < cues.getNumCueLists(); ++i)
    {
        auto* list = cues.getCueList (i);
        const auto open = openWindowsOf (windows, *list);

        juce::ValueTree entry (cueListEntryType);
        entry.setProperty (cueListIdProperty, idVar ((int) list->getUid()), nullptr);

        // Must come before the list's window state is read below, so that the copy follows the
        // save of the open windows. A list with no open window contributes the state it already
        // holds.
        for (auto* window : open)
            window->saveState();

        // A tree node can have only one parent, and the list keeps its own, so the entry takes a
        // copy.
        if (const auto& state = list->getWindowState(); state.isValid())
            entry.appendChild (state.createCopy(), nullptr);

        entry.setProperty (listVisibleProperty, ! open.isEmpty(), nullptr);
        cueListWindows.appendChild (entry, nullptr);
    }

    cueListWindows.setProperty (selectedLiveListIdProperty, idVar (windows.getSelectedLiveListId()), nullptr);
}

//==============================================================================
void Workspace::recall (bool recallViewSet)
{
    if (recallViewSet)
    {
        recallViewSetsWithId (mainComponent, storedViewSetId);
        auto& windows = mainComponent.getPluginWindowManager();

        // A copy that never held a view set would wipe the current set's name and id.
        if (auto* current = windows.getCurrentViewSet(); current != nullptr && storedViewSet.hasProperty (ProjectIDs::storedViewSetId))
            current->readFromValueTree (storedViewSet, true, true);

        // Sent even when no view set had the stored id.
        windows.sendChangeMessage();
    }

    mainComponent.setViewMode (viewMode);

    recallPanels();
    recallCueListWindows();

    // Makes menus and buttons tied to commands ask for their state again after the layout has
    // changed.
    if (commandManager != nullptr)
        commandManager->commandStatusChanged();
}

void Workspace::recallViewSetsWithId (UiComponent& ui, int viewSetId)
{
    auto& windows = ui.getPluginWindowManager();

    // The loop does not stop at a match: should two sets share the id, both are recalled and the
    // later one stays current. An unknown id changes nothing.
    for (int i = 0; i < windows.getNumViewSets(); ++i)
        if (windows.getViewSet (i)->getId() == viewSetId)
            windows.recallViewSet (i);
}

void Workspace::recallPanels()
{
    auto& panels = mainComponent.getPanelManager();

    for (const auto& entry : dockLayout)
    {
        // The states of the two dock areas are children of the same tree and are read after the
        // loop.
        if (! entry.hasType (DockLayoutIDs::dockablePanel))
            continue;

        auto* panel = panels.getSidePanel (entry[idProperty]);

        if (panel == nullptr)
            continue;

        const bool docked = entry.getProperty (dockedProperty, false);
        const bool rolledUp = entry.getProperty (rolledUpProperty, false);

        const auto screens = screensArea();
        const auto& limits = panel->getSizeLimits();
        const auto minWidth = limits.getMinimumWidth(), minHeight = limits.getMinimumHeight();

        // Missing lengths read as 0 and are raised to the panel's minimum. The position is taken
        // as stored; only the bounds set further down are moved back onto the screens.
        panel->setFloatingBounds ({ entry.getProperty (floatingXProperty, 0), entry.getProperty (floatingYProperty, 0),
                                    limitedLength (entry.getProperty (floatingWidthProperty, 0), minWidth, screens.getWidth()),
                                    limitedLength (entry.getProperty (floatingHeightProperty, 0), minHeight, screens.getHeight()) });

        // An entry without a dock height leaves the panel's own; reading it as 0 would shrink the
        // panel to its minimum.
        if (entry.hasProperty (dockHeightProperty))
            panel->setDockHeight (limitedLength (entry[dockHeightProperty], minHeight, screens.getHeight()));

        if (docked)
        {
            // The default of -1 matches neither side, so an entry that names no side leaves the
            // panel in the area it has now.
            const int dockPos = entry.getProperty (dockPosProperty, -1);

            if (dockPos == 0 || dockPos == 1)
                (dockPos == 1 ? panels.getRightArea() : panels.getLeftArea()).addPanel (panel);

            if (! rolledUp)
                panel->setSize (panel->getWidth(), panel->getDockHeight());
        }
        else
        {
            // A docked panel leaves through its area when it has one. Without an area there is
            // nothing to undock from, so it is shown and made floating directly.
            if (panel->isDocked())
            {
                if (auto* area = panel->getArea())
                {
                    area->undockPanel (panel);
                }
                else
                {
                    panel->setVisible (true);
                    panel->makeFloating();
                }
            }

            // A rolled-up panel was stored at its header's height.
            const auto shortest = rolledUp ? DockablePanelComponent::headerHeight : minHeight;
            // Set after the undocking, so the stored place overrides any bounds the panel was
            // given while leaving the dock.
            panel->setBounds (keptOnScreens (entry.getProperty (xPosProperty, 0), entry.getProperty (yPosProperty, 0),
                                             limitedLength (entry.getProperty (widthProperty, 0), minWidth, screens.getWidth()),
                                             limitedLength (entry.getProperty (heightProperty, 0), shortest, screens.getHeight())));
        }

        panel->setRolledUp (rolledUp);
        // The stored visibility comes last because the floating branch above may have shown the
        // panel. An entry that lacks it counts as visible.
        panel->setVisible (entry.getProperty (visibleProperty, true));
    }

    // Read only after the loop, when the panels are back in their areas.
    panels.getLeftArea().readState (dockLayout.getChildWithName (DockLayoutIDs::leftArea));
    panels.getRightArea().readState (dockLayout.getChildWithName (DockLayoutIDs::rightArea));
}

void Workspace::recallCueListWindows()
{
    auto& windows = mainComponent.getCueListWindowManager();
    auto& cues = mainComponent.getDataModule().getCueListManager();

    for (const auto& entry : cueListWindows)
    {
        auto* list = cues.getCueListById (readId (entry[cueListIdProperty]));

        if (list == nullptr)
            continue;

        // The list gets its state before its window is shown and before restoreState is called
        // below. An entry captured without a state hands over an invalid tree.
        list->setWindowState (entry.getChildWithName (cueListWindowStateType));

        if (entry.getProperty (listVisibleProperty, false))
        {
            windows.showWindowForList (*list);

            // Windows that were open before the recall are restored too, not only one that has
            // just been shown.
            for (auto* window : openWindowsOf (windows, *list))
                window->restoreState();
        }
        else
        {
            for (auto* window : openWindowsOf (windows, *list))
                windows.closeWindow (window);
        }
    }

    // The id is 0 when no selection was stored, or when the whole section was absent from the tree
    // that was read.
    windows.setSelectedLiveListId (cueListWindows.getProperty (selectedLiveListIdProperty, 0));
    windows.sendChangeMessage();
}

//==============================================================================
void Workspace::writeToTree (juce::ValueTree& element) const
{
    element.setProperty (ProjectIDs::workspaceId, idVar ((int) workspaceId), nullptr);
    element.setProperty (ProjectIDs::workspaceName, name, nullptr);
    element.setProperty (ProjectIDs::storedViewSetId, idVar (storedViewSetId), nullptr);
    element.setProperty (ProjectIDs::viewMode, viewMode, nullptr);

    // The children are appended, never replaced, so the element should not hold these sections
    // yet: readFromTree takes the first of each type and would find the older one.
    for (const auto& tree : { dockLayout, cueListWindows, storedViewSet })
        if (tree.isValid())
            element.appendChild (tree.createCopy(), nullptr);
}

void Workspace::readFromTree (const juce::ValueTree& element)
{
    // This replaces the random id from the constructor. A missing id reads as 0, and so does a
    // missing view set id, which is then not the -1 of a capture without a view set.
    workspaceId = readId (element[ProjectIDs::workspaceId]);
    name = element[ProjectIDs::workspaceName].toString();
    storedViewSetId = (int) readId (element[ProjectIDs::storedViewSetId]);
    viewMode = element[ProjectIDs::viewMode];
    dockLayout = firstChildOfType (element, DockLayoutIDs::dockablePanelLayout);
    cueListWindows = firstChildOfType (element, cueListWindowsType);
    storedViewSet = firstChildOfType (element, ProjectIDs::storedViewSet);
}
