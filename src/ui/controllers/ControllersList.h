#pragma once

#include "ui/look/IconButton.h"
#include "ui/shell/GridLayout.h"

class ControllerEditor;
class ControllerManager;
class DataModule;
class VmController;

/**
    The strip of the controller window: one button per controller of the manager, in its order, with
    the controller's icon and name, and a circular add button after the last. A click selects the
    controller in the editor; a popup click removes it, opens its settings or saves it to a file; the
    add button opens the menu of new controllers. It follows the manager's change messages, and a
    controller that arrives becomes the selected one. Message thread only.
*/
class ControllersList  : public juce::Component,
                         public juce::ChangeListener,
                         public juce::Button::Listener
{
public:
    ControllersList (DataModule&, ControllerManager&, ControllerEditor&);
    ~ControllersList() override;

    /** Makes button i show controller i, adding or deleting buttons to match, and selects the last
        controller when controllers were added. */
    void updateControllerButtons();

    /** The button of one controller: its icon and name, toggled on while it is selected. */
    class ControllerListButton  : public IconButton,
                                  public juce::ChangeListener
    {
    public:
        ControllerListButton (ControllersList&, const juce::String& name);
        ~ControllerListButton() override;

        /** Follows this controller from now on (null: none). */
        void setController (VmController*);
        VmController* getController() const noexcept        { return controller.get(); }

        void mouseDown (const juce::MouseEvent&) override;
        void changeListenerCallback (juce::ChangeBroadcaster*) override;

    private:
        void showPopupMenu();

        ControllersList& owner;
        juce::WeakReference<VmController> controller;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ControllerListButton)
    };

    int getNumButtons() const noexcept                      { return buttons.size(); }
    ControllerListButton* getButton (int index) const       { return buttons[index]; }
    IconButton& getAddButton() noexcept                     { return addButton; }

    /** Deletes the controller and every assignment of its controls in every map; asks nothing. */
    void removeController (VmController&);

    void paint (juce::Graphics&) override;
    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void buttonClicked (juce::Button*) override;

private:
    void select (ControllerListButton&);

    DataModule& dataModule;
    ControllerManager& manager;
    ControllerEditor& editor;
    juce::Viewport viewport;
    GridLayout grid;
    IconButton addButton { "add", "Click to add a new controller" };
    juce::OwnedArray<ControllerListButton> buttons;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ControllersList)
};
