/*
 * Stacks dockable panels in a scrolling column, at full width when the area is expanded and as
 * squares when it is contracted. The panel array holds the order from top to bottom: docking,
 * undocking, dropping and restoring change it first, and layoutPanels() then turns it into
 * positions. The area listens to its docked panels, so one that changes its own height moves those
 * below it. Where the area's width or contents change, the DockManager above is asked to lay
 * itself out too.
 */
#include "ui/panels/DockAreaComponent.h"
#include "ui/panels/DockablePanelComponent.h"
#include "ui/panels/DockImages.h"
#include "ui/panels/DockManager.h"
#include "app/DockLayoutIDs.h"

DockAreaComponent::DockAreaComponent (int areaSide)
    : side (areaSide)
{
    setOpaque (true);

    viewport.setViewedComponent (&column, false);
    viewport.setScrollBarsShown (true, false);
    viewport.setScrollBarThickness (scrollBarThickness);
    // A floating panel released below the column finds the area itself, not the viewport.
    viewport.setInterceptsMouseClicks (false, true);
    addAndMakeVisible (viewport);

    auto normal = DockImages::create ("DockAreaExpand.svg");
    auto on = DockImages::create ("DockAreaContract.svg");
    expandButton.setImages (normal.get(), nullptr, nullptr, nullptr, on.get());
    expandButton.setColour (juce::DrawableButton::backgroundOnColourId, juce::Colours::transparentBlack);
    expandButton.setToggleState (side == 0, juce::dontSendNotification);
    expandButton.addListener (this);
    expandButton.getProperties().set ("test-id", side == 0 ? "left-dock-expand-button" : "right-dock-expand-button");
    addAndMakeVisible (expandButton);

    setSize (emptyWidth, emptyWidth);
}

void DockAreaComponent::layoutManager()
{
    // Calls resized() directly, since the manager's own size need not have changed. An area with
    // no manager among its parents does nothing.
    if (auto* manager = findParentComponentOfClass<DockManager>())
        manager->resized();
}

//==============================================================================
void DockAreaComponent::addPanel (DockablePanelComponent* p)
{
    jassert (p != nullptr);

    // A width of emptyWidth is taken as a closed area, which docking opens.
    if (getWidth() == emptyWidth)
        setSize (expandedWidth, getHeight());

    // Read before setDockedIn() below assigns the panel to this area. The old area must drop the
    // panel and stop listening to it, or it would go on placing a panel it no longer shows.
    auto* previous = p->getArea();

    if (p->isDocked() && previous != nullptr && previous != this)
    {
        previous->panels.removeAllInstancesOf (p);
        p->removeComponentListener (previous);
        previous->layoutPanels();
    }
    else if (! p->isDocked())
    {
        // Kept now because the layout below overwrites the bounds the panel had while floating.
        p->setFloatingBounds (p->getBounds());
    }

    p->setDockedIn (*this);
    p->setIconView (! expanded);

    if (! expanded && p->isIconView())
    {
        p->getFloater().setVisible (false);
        p->repaint();
    }

    panels.addIfNotAlreadyThere (p);
    column.addAndMakeVisible (p);

    layoutManager();
    // JUCE adds a listener only once, so docking a panel again in the same area does not double
    // the callbacks.
    p->addComponentListener (this);
    layoutPanels();
}

void DockAreaComponent::undockPanel (DockablePanelComponent* p)
{
    jassert (p != nullptr);

    // Taken out of the array while the area still listens, so that a layout set off by
    // makeFloating() already leaves the panel alone.
    panels.removeAllInstancesOf (p);
    p->makeFloating();
    p->removeComponentListener (this);

    const auto mouse = getMousePosition();
    p->setBounds (mouse.x, mouse.y, p->getWidth(), p->getHeight());

    dragHover = false;
    layoutManager();
    layoutPanels();
}

juce::Point<int> DockAreaComponent::getMousePosition()
{
    return juce::Desktop::getInstance().getMainMouseSource().getScreenPosition().roundToInt();
}

void DockAreaComponent::movePanel (DockablePanelComponent* p, juce::Point<int> point)
{
    // Changes only the order; the caller has to lay the panels out afterwards. A panel that is not
    // docked here is ignored.
    auto i = panels.indexOf (p);

    if (i < 0)
        return;

    const auto y = point.y;

    // Going up, the panel passes a neighbour once y is above that one's middle: with a neighbour
    // at 0 and 100 high, 40 passes and 60 does not. Going down, y only has to be past the
    // neighbour's top.
    if (p->getY() > y)
    {
        while (i > 0 && y < panels[i - 1]->getY() + panels[i - 1]->getHeight() / 2)
        {
            panels.swap (i, i - 1);
            --i;
        }
    }
    else if (p->getY() < y)
    {
        while (i + 1 < panels.size() && panels[i + 1]->getY() < y)
        {
            panels.swap (i, i + 1);
            ++i;
        }
    }
}

void DockAreaComponent::setExpanded (bool shouldBeExpanded)
{
    if (shouldBeExpanded != expanded)
    {
        // The flag and the icon views are set before setSize(), which runs resized() and so lays
        // the panels out by them.
        expanded = shouldBeExpanded;

        for (auto* p : panels)
            p->setIconView (! expanded);

        setSize (expanded ? expandedWidth : contractedWidth, getHeight());
        layoutManager();
    }

    // Set even when nothing changed, so the button always agrees with the flag. "On" means
    // expanded on the left side and contracted on the right.
    expandButton.setToggleState (side == 0 ? expanded : ! expanded, juce::dontSendNotification);
}

void DockAreaComponent::setColumnBounds (int total)
{
    const auto width = viewport.getVerticalScrollBar().isVisible() ? getWidth() - scrollBarThickness : getWidth();
    column.setBounds (0, 0, width, total);
}

void DockAreaComponent::layoutPanels()
{
    // Laying a panel out moves it, which would call back here.
    if (layingOut)
        return;

    const juce::ScopedValueSetter<bool> guard (layingOut, true);

    int total = 0;

    // Hidden panels take no room. The sum must match the stacking below, where a contracted panel
    // is a square of contractedWidth.
    for (auto* p : panels)
        if (p->isVisible())
            total += (expanded ? p->getHeight() : contractedWidth) + gap;

    const auto scrollBarWasShowing = viewport.getVerticalScrollBar().isVisible();
    setColumnBounds (total);

    // The new height can make the scroll bar appear or vanish, which changes the width left for
    // the column. One more pass is enough, as the total does not depend on the width.
    if (viewport.getVerticalScrollBar().isVisible() != scrollBarWasShowing)
        setColumnBounds (total);

    int y = 0;

    for (auto* p : panels)
    {
        if (! p->isVisible())
            continue;

        if (expanded)
            p->setBounds (0, y, column.getWidth(), p->getHeight());
        else
            p->setBounds (0, y, contractedWidth, contractedWidth);

        y += p->getHeight() + gap;
    }

    repaint();
}

//==============================================================================
void DockAreaComponent::writeState (juce::ValueTree& areaTree) const
{
    juce::ValueTree order (DockLayoutIDs::panelOrder);

    // Panels with the ids 7 and 3, in this order, are stored as Index0 = 7 and Index1 = 3.
    for (int i = 0; i < panels.size(); ++i)
        order.setProperty ("Index" + juce::String (i), panels[i]->getPanelId(), nullptr);

    if (! areaTree.isValid())
        return;

    areaTree.appendChild (order, nullptr);
    areaTree.setProperty (DockLayoutIDs::dockAreaExpanded, expanded, nullptr);
}

void DockAreaComponent::readState (const juce::ValueTree& areaTree)
{
    const auto order = areaTree.getChildWithName (DockLayoutIDs::panelOrder);

    for (int n = 0; n < order.getNumProperties(); ++n)
    {
        // Each saved id is moved to its saved place, front to back: panels 3, 5, 7 with a saved
        // order of 7, 3, 5 become right with the first move. Ids without a panel here are passed
        // over, so the panels must be docked before this runs.
        const int id = order.getProperty ("Index" + juce::String (n), 0);

        for (int i = 0; i < panels.size(); ++i)
        {
            if (panels[i]->getPanelId() != id)
                continue;

            // A saved place beyond the end, from an order with more entries than there are panels,
            // becomes the last one.
            if (i != n)
                panels.move (i, n < panels.size() ? n : panels.size() - 1);

            break;
        }
    }

    setExpanded (areaTree.getProperty (DockLayoutIDs::dockAreaExpanded, true));
    // Needed because setExpanded() lays nothing out when the state stays the same, though the
    // order may have changed.
    layoutPanels();
}

//==============================================================================
void DockAreaComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff1e1e1e));
    g.setColour (juce::Colour (0xff323232));
    g.fillRect (0, 0, getWidth(), stripHeight);
}

void DockAreaComponent::resized()
{
    if (side == 0)
        expandButton.setBounds (getWidth() - 20, 2, 19, 19);
    else
        expandButton.setBounds (5, 2, 19, 19);

    viewport.setBounds (0, stripHeight, getWidth(), getHeight() - stripHeight);
    layoutPanels();
}

bool DockAreaComponent::isInterestedInDragSource (const SourceDetails&)
{
    // Accepts every drag; itemDropped() sorts out what is not a dockable panel.
    return true;
}

void DockAreaComponent::itemDragEnter (const SourceDetails&)
{
    dragHover = true;
    repaint();
}

void DockAreaComponent::itemDragMove (const SourceDetails&)
{
    layoutManager();
    repaint();
}

void DockAreaComponent::itemDragExit (const SourceDetails&)
{
    dragHover = false;
    layoutManager();
    repaint();
}

void DockAreaComponent::itemDropped (const SourceDetails& details)
{
    dragHover = false;

    if (auto* p = dynamic_cast<DockablePanelComponent*> (details.sourceComponent.get()))
    {
        // A panel that is already here only changes its place; one from another area or a floating
        // one is docked.
        if (panels.contains (p))
            movePanel (p, details.localPosition.toInt());
        else
            addPanel (p);

        // Runs the layout that movePanel() leaves to its caller.
        resized();
        repaint();
    }

    layoutManager();
}

void DockAreaComponent::buttonClicked (juce::Button* button)
{
    if (button == &expandButton)
        setExpanded (! expanded);
}

void DockAreaComponent::componentMovedOrResized (juce::Component&, bool, bool)
{
    // The moves made by layoutPanels() itself also arrive here and end at its guard.
    layoutPanels();
}

// Runs from the Component destructor, when the derived part of the panel is already gone, so only
// addresses are compared and nothing is called on the panel.
void DockAreaComponent::componentBeingDeleted (juce::Component& component)
{
    // The dock manager deletes its panels before its areas.
    panels.removeIf ([&component] (DockablePanelComponent* p) { return static_cast<juce::Component*> (p) == &component; });
}
