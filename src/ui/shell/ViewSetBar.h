#pragma once

#include "ui/look/IconButton.h"
#include "ui/shell/FlatButton.h"

class PluginWindowManager;

/**
    The strip above the centre view with one button per view set, numbered and named, the current set's
    button lit.

    A click on a set button recalls the set; a right click offers to rename, renumber, clone or delete
    it. The add button adds a set, the toggle button hides or shows all plug-in windows (both through
    the window manager's commands), and the drop-down button or a click on the bar's background opens
    the grid of all sets. Follows the window manager through its change messages. Message thread only.
*/
class ViewSetBar  : public juce::Component,
                    public juce::ChangeListener,
                    public juce::Button::Listener
{
public:
    explicit ViewSetBar (PluginWindowManager&);
    ~ViewSetBar() override;

    int getNumSetButtons() const noexcept                   { return setButtons.size(); }
    FlatButton* getSetButton (int index) const noexcept     { return setButtons[index]; }

    /** Opens the grid of all view sets in a call-out box under the bar, as wide as the bar. */
    void showViewSetGrid();

    //==============================================================================
    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseUp (const juce::MouseEvent&) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void buttonClicked (juce::Button*) override;

private:
    void rebuild();
    void update();
    void showMenu (FlatButton&);
    void menuItemChosen (int itemId, int viewSetId);
    void renumber (int viewSetId, const juce::String& text);

    const int buttonWidth = 90;
    PluginWindowManager& windowManager;
    juce::OwnedArray<FlatButton> setButtons;
    IconButton toggleButton { "Toggle All Plugin Windows", "Toggle All Plugin Windows" };
    IconButton addButton { "Add New View Set", "Add New View Set" };
    IconButton dropDownButton { "Show all View Sets", "Show all View Sets" };

    JUCE_DECLARE_WEAK_REFERENCEABLE (ViewSetBar)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ViewSetBar)
};
