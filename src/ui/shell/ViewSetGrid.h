#pragma once

#include "ui/shell/GridLayout.h"
#include "ui/shell/ViewSetGridButton.h"

class PluginWindowManager;

/**
    All view sets as a grid of buttons, rows first, in the order of the window manager's list, shown by
    the view-set bar in a call-out box.

    A click recalls a set and leaves the grid open; dragging a button onto another moves its set there;
    a right click offers to rename, clone or delete the set. The grid reads the manager's list when it
    is filled and does not follow it otherwise: it lives only as long as its call-out box.
    Message thread only.
*/
class ViewSetGrid  : public GridLayout,
                     public juce::Button::Listener
{
public:
    explicit ViewSetGrid (PluginWindowManager&);
    ~ViewSetGrid() override;

    /** Replaces the buttons by one per view set, lays them out and updates them. */
    void fill();

    /** Every button gets its set's name, and only the current set's button is lit. */
    void update();

    int getNumButtons() const noexcept                      { return buttons.size(); }
    ViewSetGridButton* getButton (int index) const noexcept { return buttons[index]; }

    /** The position of the set with that id in the manager's list, -1 when there is none. */
    static int indexOfSet (const PluginWindowManager&, int viewSetId) noexcept;

    /** The grid's height for its buttons at the given width: whole rows of cells, at least one. */
    int getHeightForWidth (int width) const noexcept;

    void buttonClicked (juce::Button*) override;
    void mouseUp (const juce::MouseEvent&) override;
    void cellMoved (int oldIndex, int newIndex) override;

private:
    void showMenu (ViewSetGridButton&);
    void menuItemChosen (int itemId, int viewSetId);

    PluginWindowManager& windowManager;
    juce::OwnedArray<ViewSetGridButton> buttons;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ViewSetGrid)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ViewSetGrid)
};
