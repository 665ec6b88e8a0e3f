/*
 * Keeps a row of buttons in step with the manager's controllers and passes the chosen one to the
 * editor. A change message from the manager leads to updateControllerButtons, which matches the
 * number of buttons, points each at the controller of the same index and lays the grid out again.
 * Each button holds its controller weakly and listens to it for name changes. Removal from the
 * popup menu first clears the controller's assignments in the maps, then takes it out of the
 * manager.
 */
#include "ui/controllers/ControllersList.h"

#include "controllers/ControllerManager.h"
#include "ui/controllers/ControllerEditor.h"
#include "ui/controllers/ControllerEditorFactory.h"
#include "ui/controllers/ControllerImages.h"
#include "ui/controllers/NewControllerMenu.h"

namespace
{
    enum ControllerButtonMenuItems
    {
        // Numbering starts at 1 because a menu dismissed without a choice reports 0.
        removeControllerItem = 1,
        controllerSettingsItem,
        saveControllerItem
    };

    void launchControllerCallOut (std::unique_ptr<juce::Component> content, juce::Component& at)
    {
        if (content == nullptr)
            return;

        auto& box = juce::CallOutBox::launchAsynchronously (std::move (content), at.getScreenBounds(), nullptr);
        box.toFront (true);
    }
}

ControllersList::ControllersList (DataModule& dm, ControllerManager& cm, ControllerEditor& ed)
    : dataModule (dm), manager (cm), editor (ed)
{
    addAndMakeVisible (viewport);
    viewport.setViewedComponent (&grid, false);
    manager.addChangeListener (this);
    grid.fillColumnsFirst = 1;

    addButton.getProperties().set ("test-id", "add");
    addButton.setImages (ControllerImages::create ("Plus").get(), nullptr, nullptr);
    addButton.imageInset = 30.0f;
    addButton.drawRound = true;
    addButton.addListener (this);

    grid.cellWidth = 40;
    grid.cellHeight = 40;
    grid.resized();
    grid.addAndMakeVisible (addButton);

    updateControllerButtons();
}

ControllersList::~ControllersList()
{
    manager.removeChangeListener (this);
    buttons.clear();
}

//==============================================================================
void ControllersList::updateControllerButtons()
{
    const auto& controllers = manager.getControllers();
    // Noted before the loops, which make the two counts equal.
    const auto controllersAdded = buttons.size() < controllers.size();

    while (buttons.size() < controllers.size())
    {
        auto* button = buttons.add (new ControllerListButton (*this, "Button" + juce::String (buttons.size())));
        grid.addAndMakeVisible (button);
        button->addListener (this);
    }

    // The surplus button is taken from the end, whichever controller went, and the loop below
    // points the rest anew. With A, B and C, removing B deletes the third button and makes the
    // second show C.
    while (buttons.size() > controllers.size())
    {
        grid.removeChildComponent (buttons.getLast());
        buttons.removeLast();
    }

    for (int i = 0; i < buttons.size(); ++i)
    {
        auto* button = buttons[i];
        auto* controller = controllers[i];
        button->setController (controller);

        if (auto icon = ControllerImages::forController (*controller))
            button->setImages (icon.get(), ControllerImages::pressedCopy (*icon).get(), nullptr);

        button->setToggleState (controller == editor.getCurrentController(), juce::dontSendNotification);
    }

    addButton.toFront (false);
    // The grid's width depends on how many buttons it holds, so it is laid out here even though
    // the strip's own size has not changed.
    resized();

    if (controllersAdded)
    {
        editor.setController (controllers.getLast());
        // The second pass sets the toggle states for the newly selected controller. It goes no
        // deeper, because the counts now match and controllersAdded is false. The constructor
        // takes this path too, so a strip that starts with controllers selects the last.
        updateControllerButtons();
    }
}

void ControllersList::removeController (VmController& controller)
{
    for (auto* map : manager.getMaps())
    {
        // A map announces a change just when it lost something: 12 assignments before and 9 after
        // send a message, 12 and 12 do not. This runs before the manager drops the controller,
        // since the loop needs its controls.
        const auto before = map->getNumAssignments();

        for (auto* control : controller.getControls())
            map->removeAssignmentsForControl (control);

        if (map->getNumAssignments() != before)
            map->sendChangeMessage();
    }

    manager.removeController (&controller);
}

void ControllersList::select (ControllerListButton& clicked)
{
    editor.setController (clicked.getController());

    for (auto* button : buttons)
        button->setToggleState (false, juce::dontSendNotification);

    clicked.setToggleState (true, juce::dontSendNotification);
}

//==============================================================================
void ControllersList::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff212125));
}

void ControllersList::resized()
{
    const auto h = getHeight();
    viewport.setBounds (getLocalBounds());

    if (h > 0)
    {
        grid.cellHeight = h;

        if (const auto width = juce::roundToInt (h * 1.4); width > 0)
            grid.cellWidth = width;
    }

    // Columns are the children divided by the rows, rounded up, with at least one row assumed. At
    // height 60 cells are 84 wide, so three controllers and the add button in one row make a grid
    // 336 wide. At height 0 the cell height keeps its earlier value, which avoids a division by
    // zero.
    const auto rows = grid.getHeight() / grid.cellHeight;
    const auto columns = (grid.getNumChildComponents() + juce::jmax (rows, 1) - 1) / juce::jmax (rows, 1);
    grid.setBounds (0, 0, juce::jmax (columns, 1) * grid.cellWidth, h);
    grid.resized();
}

void ControllersList::changeListenerCallback (juce::ChangeBroadcaster*)
{
    updateControllerButtons();
}

void ControllersList::buttonClicked (juce::Button* button)
{
    if (button == &addButton)
    {
        auto menu = std::make_unique<NewControllerMenu> (manager, dataModule);
        menu->setSize (490, 90);
        launchControllerCallOut (std::move (menu), addButton);
        return;
    }

    if (auto* controllerButton = dynamic_cast<ControllerListButton*> (button))
        select (*controllerButton);
}

//==============================================================================
ControllersList::ControllerListButton::ControllerListButton (ControllersList& list, const juce::String& name)
    : IconButton (name, {}),
      owner (list)
{
    getProperties().set ("test-id", name);
    imageInset = 7.0f;
    textBelowImage = true;
    setColour (IconButton::backgroundOnColourId, juce::Colour (0xff99eb3f));
}

ControllersList::ControllerListButton::~ControllerListButton()
{
    // Ends the listening, so that the controller does not call a deleted button.
    setController (nullptr);
}

void ControllersList::ControllerListButton::setController (VmController* newController)
{
    // Every update calls this again, often with the same controller; leaving before joining keeps
    // one registration at most. A controller already deleted reads as null here and needs no
    // unregistering.
    if (auto* previous = controller.get())
        previous->removeChangeListener (this);

    controller = newController;

    if (newController != nullptr)
    {
        setButtonText (newController->name);
        newController->addChangeListener (this);
    }
}

void ControllersList::ControllerListButton::changeListenerCallback (juce::ChangeBroadcaster*)
{
    if (auto* c = controller.get())
        setButtonText (c->name);
}

void ControllersList::ControllerListButton::mouseDown (const juce::MouseEvent& event)
{
    // A popup click does not reach the base class, so it opens the menu without selecting the
    // controller.
    if (event.mods.isPopupMenu() && controller != nullptr)
    {
        showPopupMenu();
        return;
    }

    IconButton::mouseDown (event);
}

void ControllersList::ControllerListButton::showPopupMenu()
{
    juce::PopupMenu menu;
    menu.addItem (removeControllerItem, "Remove controller");
    menu.addItem (controllerSettingsItem, "Controller settings");
    menu.addItem (saveControllerItem, "Save controller to file");

    // Asynchronous: the controller and this button may be gone when the choice arrives.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this),
                        [self = juce::Component::SafePointer<ControllerListButton> (this)] (int result)
    {
        if (self == nullptr)
            return;

        auto* target = self->controller.get();

        if (target == nullptr)
            return;

        // Removal may delete the controller, so nothing after the switch uses target. A result of
        // 0 falls to the default and does nothing.
        switch (result)
        {
            case saveControllerItem:      target->userSaveToFile(); break;
            case controllerSettingsItem:  launchControllerCallOut (ControllerEditorFactory::createSettingsComponent (*target), *self); break;
            case removeControllerItem:    self->owner.removeController (*target); break;
            default:            break;
        }
    });
}
