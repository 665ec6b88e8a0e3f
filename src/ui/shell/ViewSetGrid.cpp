/*
 * Turns the window manager's list into draggable buttons, each carrying the id of its set. Clicks
 * and menu choices go by that id, looked up in the list at the moment of use, while update() goes
 * by position. The buttons array therefore has to stay in the order of the list: fill() builds it
 * that way, and cellMoved() repeats a move in both.
 */
#include "ui/shell/ViewSetGrid.h"

#include "ui/plugins/PluginWindowManager.h"
#include "ui/shell/ViewSetPrompt.h"

namespace
{
    enum GridMenuItems { gridRenameItem = 1, gridCloneItem = 2, gridDeleteItem = 3 };

    const juce::String testIdPrefix ("view-set-grid-button-");
}

ViewSetGrid::ViewSetGrid (PluginWindowManager& windows)
    : windowManager (windows)
{
    // The cell settings come before fill(), which calls resized().
    cellWidth = 96;
    cellHeight = 42;
    fillColumnsFirst = false;
    getProperties().set ("test-id", "ViewSetGrid");
    fill();
}

ViewSetGrid::~ViewSetGrid()
{
    // The array owns the buttons and this only detaches them, so that none is still a child of the
    // grid when the array deletes it.
    removeAllChildren();
}

void ViewSetGrid::fill()
{
    removeAllChildren();
    buttons.clear();

    for (int i = 0; i < windowManager.getNumViewSets(); ++i)
    {
        auto* set = windowManager.getViewSet (i);
        auto* button = buttons.add (new ViewSetGridButton (set->getId()));
        addAndMakeVisible (button);
        button->addListener (this);
        button->addMouseListener (this, false);
        button->setButtonText (set->getName());
        ViewSetGridButton::showPosition (*button, i, testIdPrefix);
    }

    resized();
    update();
}

void ViewSetGrid::update()
{
    // The list may have grown or shrunk since the last fill().
    const auto count = juce::jmin (buttons.size(), windowManager.getNumViewSets());

    for (int i = 0; i < count; ++i)
    {
        buttons[i]->setButtonText (windowManager.getViewSet (i)->getName());
        buttons[i]->setToggleState (false, juce::dontSendNotification);
    }

    if (auto* current = buttons[windowManager.getCurrentViewSetIndex()])
        current->setToggleState (true, juce::dontSendNotification);
}

int ViewSetGrid::indexOfSet (const PluginWindowManager& windows, int viewSetId) noexcept
{
    for (int i = 0; i < windows.getNumViewSets(); ++i)
        if (windows.getViewSet (i)->getId() == viewSetId)
            return i;

    return -1;
}

int ViewSetGrid::getHeightForWidth (int width) const noexcept
{
    // At a width of 400 there are 4 columns, so 9 buttons need (9 + 3) / 4 = 3 rows, 126 pixels. A
    // width below one cell still counts as one column, which also avoids a division by zero.
    const auto columns = juce::jmax (1, width / cellWidth);
    return juce::jmax (1, (buttons.size() + columns - 1) / columns) * cellHeight;
}

void ViewSetGrid::buttonClicked (juce::Button* clicked)
{
    auto* button = dynamic_cast<ViewSetGridButton*> (clicked);

    if (button == nullptr)
        return;

    // An id no longer in the list must not recall: -1 would mean the first set.
    if (const auto index = indexOfSet (windowManager, button->viewSetId); index >= 0)
        windowManager.recallViewSet (index);

    // The recall may have changed the current set, and no change message reaches the grid to move
    // the light.
    update();
}

void ViewSetGrid::mouseUp (const juce::MouseEvent& e)
{
    if (! e.mods.isRightButtonDown())
        return;

    if (auto* button = dynamic_cast<ViewSetGridButton*> (e.eventComponent); button != nullptr && buttons.contains (button))
        showMenu (*button);
}

void ViewSetGrid::cellMoved (int oldIndex, int newIndex)
{
    if (auto* set = windowManager.getViewSet (oldIndex))
        windowManager.moveViewSet (*set, newIndex);

    // A button keeps its viewSetId and travels with its set: moving 0 to 2 turns A B C D into B C
    // A D, and the loop below deals out the numbers anew. A target past the end becomes the last
    // place.
    if (oldIndex != newIndex && ! buttons.isEmpty())
        buttons.move (oldIndex, juce::jmin (newIndex, buttons.size() - 1));

    for (int i = 0; i < buttons.size(); ++i)
        ViewSetGridButton::showPosition (*buttons[i], i, testIdPrefix);

    update();
}

void ViewSetGrid::showMenu (ViewSetGridButton& button)
{
    juce::PopupMenu menu;
    menu.addItem (gridRenameItem, "Rename View Set");
    menu.addItem (gridCloneItem, "Clone View Set");
    menu.addItem (gridDeleteItem, "Delete View Set");

    // The grid may be gone (its call-out box dismissed) when the answer comes.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&button),
                        [grid = juce::WeakReference<ViewSetGrid> (this), id = button.viewSetId] (int result)
                        {
                            if (grid != nullptr)
                                grid->menuItemChosen (result, id);
                        });
}

void ViewSetGrid::menuItemChosen (int itemId, int viewSetId)
{
    auto* set = windowManager.getViewSet (indexOfSet (windowManager, viewSetId));

    if (set == nullptr)
        return;

    switch (itemId)
    {
        case gridRenameItem:
            showViewSetRenamePrompt (windowManager, viewSetId, true, [grid = juce::WeakReference<ViewSetGrid> (this)]
                                     {
                                         if (grid != nullptr)
                                             grid->update();
                                     });
            break;

        case gridCloneItem:
            windowManager.duplicateViewSet (*set);
            fill();
            break;

        case gridDeleteItem:
            windowManager.removeViewSet (*set);
            // This deletes the button the menu was opened on, so the menu's answer carries the id
            // and not the button.
            fill();
            break;

        default:
            break;
    }
}
