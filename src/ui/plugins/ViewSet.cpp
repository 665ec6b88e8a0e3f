/*
 * Keeps a plug-in's window position, size and hidden flag in an item, and creates or deletes the
 * window itself as that item demands. Showing runs from the set to the item, which gets the
 * plug-in from the processor manager, wraps it in a header window and places it. Later moves come
 * back through the component listener into the same fields, which the tree methods save and
 * restore. The positioning flag keeps the two directions apart, so placing a window does not
 * overwrite the position being applied.
 */
#include "ui/plugins/ViewSet.h"
#include "app/DataModule.h"
#include "app/ProjectIDs.h"
#include "app/UniqueId.h"
#include "processors/PluginContainer.h"
#include "processors/ProcessorManager.h"
#include "ui/plugins/PluginUIWindow.h"
#include "ui/plugins/PluginWindowManager.h"
#include "ui/shell/UiComponent.h"

//==============================================================================
ViewSet::ViewSetItem::ViewSetItem (PluginWindowManager& o, juce::uint32 uid)
    : processorUid (uid), owner (o)
{
}

ViewSet::ViewSetItem::~ViewSetItem()
{
    // Goes through closeWindow so that the listener is unregistered before the window is
    // destroyed.
    closeWindow();
}

void ViewSet::ViewSetItem::showWindow()
{
    if (processorUid == 0)
        return;

    // A hidden item has no window at all, rather than an invisible one.
    if (hidden)
    {
        closeWindow();
        return;
    }

    // Set before the window is opened, because creating and placing it can trigger
    // componentMovedOrResized, which would replace the stored position. The old value returns on
    // each exit from here on.
    const juce::ScopedValueSetter<bool> placing (positioning, true);

    if (window == nullptr)
        openWindow();

    // openWindow leaves the pointer null when the uid names no plug-in.
    if (window == nullptr)
        return;

    // All four values must be 0: a window the user dragged to (0, 0) has a recorded size and so
    // counts as placed.
    const auto neverPlaced = [this] { return x == 0 && y == 0 && width == 0 && height == 0; };

    if (neverPlaced())
    {
        if (const auto stored = owner.findStoredPosition (processorUid))
        {
            x = stored->getX();
            y = stored->getY();
            width = stored->getWidth();
            height = stored->getHeight();
        }

        // Tested again because there may be no stored position, or one that is itself all zero.
        if (neverPlaced())
        {
            // Needs the open window, since its size enters the calculation.
            const auto centre = getCentredPosition();
            x = centre.x;
            y = centre.y;
        }
    }

    window->setTopLeftPosition (x, y);

    // The plug-in window hangs directly below its header: with the header at y = 100 and 30 pixels
    // high, it goes to y = 130.
    if (auto* pluginWindow = window->getPluginWindow())
        pluginWindow->setTopLeftPosition (x, y + window->getHeight());

    window->setVisible (! hidden);
}

void ViewSet::ViewSetItem::openWindow()
{
    if (auto plugin = owner.getDataModule().getProcessorManager().getPluginById (processorUid))
        takeWindow (std::make_unique<PluginHeaderWindow> (std::move (plugin), owner));
}

void ViewSet::ViewSetItem::takeWindow (std::unique_ptr<PluginHeaderWindow> newWindow)
{
    window = std::move (newWindow);
    window->addComponentListener (this);
}

void ViewSet::ViewSetItem::closeWindow()
{
    if (window == nullptr)
        return;

    // Unregistering comes first, so no callback reaches this item while the window is being
    // destroyed.
    window->removeComponentListener (this);
    window.reset();
}

void ViewSet::ViewSetItem::moveWindowTo (ViewSetItem& other)
{
    if (window == nullptr || &other == this)
        return;

    // The order matters: this item stops listening, the other one drops its present window with
    // its own listener, and only then does ownership pass. Afterwards this item has no window, but
    // keeps its position and hidden flag.
    window->removeComponentListener (this);
    other.closeWindow();
    other.takeWindow (std::move (window));
}

juce::Point<int> ViewSet::ViewSetItem::getCentredPosition() const
{
    juce::Rectangle<int> area;

    if (auto* main = UiComponent::of (owner.getDataModule()))
        area = main->getScreenBounds();
    else if (auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        area = display->userArea;

    if (window == nullptr)
        return area.getCentre();

    // Half the plug-in window's height is used, not that of both windows; 50 stands in when there
    // is none. In an area of 1920 x 1080 at (0, 0), a header 600 wide over a plug-in window 400
    // high gives (960 - 300, 540 - 200) = (660, 340).
    auto* pluginWindow = window->getPluginWindow();
    const auto halfHeight = pluginWindow != nullptr ? pluginWindow->getHeight() / 2 : 50;

    return { area.getX() + area.getWidth() / 2 - window->getWidth() / 2,
             area.getY() + area.getHeight() / 2 - halfHeight };
}

void ViewSet::ViewSetItem::componentMovedOrResized (juce::Component&, bool, bool)
{
    if (positioning || window == nullptr)
        return;

    x = window->getX();
    y = window->getY();

    if (auto* pluginWindow = window->getPluginWindow())
    {
        width = pluginWindow->getWidth();
        height = pluginWindow->getHeight();
    }
    else
    {
        // Any size other than 0 will do to mark the item as placed.
        width = height = 100;
    }
}

void ViewSet::ViewSetItem::readFromValueTree (const juce::ValueTree& entry)
{
    // Read through int64 because a uid above 2147483647 would not fit a signed 32-bit int.
    const auto uid = (juce::uint32) (juce::int64) entry.getProperty (ProjectIDs::storedViewSetItemPluginId, 0);

    if (uid != 0 && uid != processorUid)
        closeWindow();

    x = entry.getProperty (ProjectIDs::storedViewSetItemPosX, x);
    y = entry.getProperty (ProjectIDs::storedViewSetItemPosY, y);
    width = entry.getProperty (ProjectIDs::storedViewSetItemWidth, width);
    height = entry.getProperty (ProjectIDs::storedViewSetItemHeight, height);
    hidden = entry.getProperty (ProjectIDs::storedViewSetItemWindowHidden, hidden);

    // A project from a machine with other displays must not put windows where nobody can reach them.
    if (! juce::Desktop::getInstance().getDisplays().getTotalBounds (true).contains (x, y))
    {
        // Only the top-left corner is tested, against the rectangle around all displays, so a
        // window may still reach past an edge.
        x = 100;
        y = 100;
    }
}

void ViewSet::ViewSetItem::writeToValueTree (juce::ValueTree& entry) const
{
    entry.setProperty (ProjectIDs::storedViewSetItemPluginId, (juce::int64) processorUid, nullptr);
    entry.setProperty (ProjectIDs::storedViewSetItemPosX, x, nullptr);
    entry.setProperty (ProjectIDs::storedViewSetItemPosY, y, nullptr);
    entry.setProperty (ProjectIDs::storedViewSetItemWidth, width, nullptr);
    entry.setProperty (ProjectIDs::storedViewSetItemHeight, height, nullptr);
    entry.setProperty (ProjectIDs::storedViewSetItemWindowHidden, hidden, nullptr);
}

//==============================================================================
ViewSet::ViewSet (PluginWindowManager& o)
    : owner (o), id ((int) createUniqueId())
{
}

// The owned array deletes the items, and each one closes its window.
ViewSet::~ViewSet() = default;

ViewSet::ViewSetItem* ViewSet::findItem (juce::uint32 uid) const noexcept
{
    // Runs from the end, so the item added last wins if a plug-in has several.
    for (int i = items.size(); --i >= 0;)
        if (items.getUnchecked (i)->processorUid == uid)
            return items.getUnchecked (i);

    return nullptr;
}

ViewSet::ViewSetItem* ViewSet::getOrCreateItem (juce::uint32 uid)
{
    if (auto* item = findItem (uid))
        return item;

    if (owner.getDataModule().getProcessorManager().getPluginById (uid) == nullptr)
        return nullptr;

    return items.add (new ViewSetItem (owner, uid));
}

void ViewSet::removeItems (juce::uint32 uid)
{
    // Going backwards keeps the indices still to be visited valid after a removal.
    for (int i = items.size(); --i >= 0;)
        if (items.getUnchecked (i)->processorUid == uid)
            items.remove (i);
}

//==============================================================================
void ViewSet::setWindowVisible (juce::uint32 uid, bool visible)
{
    if (visible)
    {
        if (auto* item = getOrCreateItem (uid))
        {
            // Must be cleared before showWindow, which would otherwise close the window instead of
            // opening it.
            item->hidden = false;
            item->showWindow();
        }

        return;
    }

    if (auto* item = findItem (uid))
    {
        // The flag stays with the item, so a later showAllWindows leaves this window closed.
        item->hidden = true;
        item->closeWindow();
    }
}

void ViewSet::showAllWindows()
{
    for (auto* item : items)
        item->showWindow();

    closed = false;
}

void ViewSet::closeAllWindows()
{
    // Hidden flags are left alone, so showAllWindows can bring back the same windows.
    for (auto* item : items)
        item->closeWindow();

    closed = true;
}

//==============================================================================
void ViewSet::writeToValueTree (juce::ValueTree& tree) const
{
    tree.setProperty (ProjectIDs::storedViewSetName, name, nullptr);
    tree.setProperty (ProjectIDs::storedViewSetId, (juce::int64) id, nullptr);
    // Clearing first keeps a second write into the same tree from adding another list of items.
    tree.removeAllChildren (nullptr);

    juce::ValueTree itemsTree (ProjectIDs::storedViewSetItems);

    for (auto* item : items)
    {
        juce::ValueTree entry (ProjectIDs::storedViewSetItem);
        item->writeToValueTree (entry);
        itemsTree.appendChild (entry, nullptr);
    }

    tree.appendChild (itemsTree, nullptr);
}

void ViewSet::readFromValueTree (const juce::ValueTree& tree, bool showWindows, bool restoreId)
{
    name = tree.getProperty (ProjectIDs::storedViewSetName).toString();

    // Without restoreId the set keeps the id it has; with it, a tree that lacks the property gives
    // 0.
    if (restoreId)
        id = (int) (juce::int64) tree.getProperty (ProjectIDs::storedViewSetId, 0);

    const auto itemsTree = tree.getChildWithName (ProjectIDs::storedViewSetItems);
    auto& processors = owner.getDataModule().getProcessorManager();

    for (int j = 0; j < itemsTree.getNumChildren(); ++j)
    {
        const auto entry = itemsTree.getChild (j);
        const auto uid = (juce::uint32) (juce::int64) entry.getProperty (ProjectIDs::storedViewSetItemPluginId, 0);

        // Matched by plug-in, not by position: a set's items may be written in another order, or with a
        // plug-in removed between, and each window keeps its own position and hidden flag. Only entries
        // that name no plug-in go by position.
        ViewSetItem* item = nullptr;

        // An index past the end yields null from the owned array, so surplus entries without a
        // plug-in id are skipped.
        if (uid == 0)
            item = items[j];
        else if (processors.getProcessorById (uid) != nullptr)
            item = getOrCreateItem (uid);

        if (item != nullptr)
            item->readFromValueTree (entry);
    }

    // Runs after all entries are read, so each window is placed from its final values and those
    // now flagged hidden are closed.
    if (showWindows)
        showAllWindows();
}
