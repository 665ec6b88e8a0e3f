/*
 * Shows the window manager's view sets as a row of buttons and turns clicks, menu choices and
 * typed numbers into calls on the manager. Set buttons stand for positions, not for particular
 * sets: rebuild() matches their number to the list and renames them, and update() then refreshes
 * the names and lights the current one. What waits for a menu or a prompt carries the set's id and
 * a weak reference to the bar instead, and looks the position up again when the answer arrives.
 */
#include "ui/shell/ViewSetBar.h"

#include "app/AppGlobals.h"
#include "ui/plugins/PluginWindowManager.h"
#include "ui/shell/ViewSetBarImages.h"
#include "ui/shell/ViewSetGrid.h"
#include "ui/shell/ViewSetPrompt.h"

namespace
{
    // Values start at 1 because a JUCE menu reports 0 when it is dismissed without a choice.
    enum MenuItems { renameItem = 1, cloneItem = 2, deleteItem = 3, renumberItem = 4 };
}

ViewSetBar::ViewSetBar (PluginWindowManager& windows)
    : windowManager (windows)
{
    setName ("ViewSetBar");
    getProperties().set ("test-id", "ViewSetBar");

    // Each a visible child as soon as it is built, then named for the end-to-end tests.
    const auto show = [this] (IconButton& button, const juce::String& name)
    {
        addAndMakeVisible (button);
        button.setName (name);
        button.getProperties().set ("test-id", name);
    };

    // Each drawable is a temporary that dies at the end of its statement, so setImages() must not
    // hold on to the bare pointers.
    toggleButton.setImages (ViewSetBarImages::create ("Eye", "#48e87d").get(), ViewSetBarImages::create ("Eye").get(),
                            ViewSetBarImages::create ("Eye").get());
    toggleButton.setColour (IconButton::backgroundOnColourId, juce::Colour (0xffff097a));
    show (toggleButton, "viewToggleButton");

    addButton.setImages (ViewSetBarImages::create ("Plus").get(), nullptr, nullptr);
    addButton.setColour (IconButton::backgroundColourId, juce::Colour (0xff99eb3f));
    addButton.imageInset = 5.0f;
    show (addButton, "addViewSetButton");

    dropDownButton.setImages (ViewSetBarImages::create ("ExpandDown", "#dddddd").get(), nullptr, nullptr);
    show (dropDownButton, "dropDownButton");
    dropDownButton.addListener (this);

    if (commandManager != nullptr)
    {
        toggleButton.setCommandToTrigger (commandManager, PluginWindowManager::togglePluginWindows, true);
        addButton.setCommandToTrigger (commandManager, PluginWindowManager::addNewViewSetCommand, true);
    }

    windowManager.addChangeListener (this);
    rebuild();
    update();
}

ViewSetBar::~ViewSetBar()
{
    // The manager has to outlive the bar; without this line it would go on calling a deleted
    // listener.
    windowManager.removeChangeListener (this);
}

void ViewSetBar::showViewSetGrid()
{
    auto grid = std::make_unique<ViewSetGrid> (windowManager);
    // The box fits itself around its content, so the grid needs its size first: at a width of 960
    // it has ten columns, and 12 sets take two rows, 84 pixels.
    grid->setSize (getWidth(), grid->getHeightForWidth (getWidth()));
    // The box takes over the grid. With no parent component given, the area has to be in screen
    // coordinates.
    juce::CallOutBox::launchAsynchronously (std::move (grid), getScreenBounds(), nullptr);
}

//==============================================================================
void ViewSetBar::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff323232));
}

void ViewSetBar::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();

    addButton.setBounds (0, 0, 42, h);
    dropDownButton.setBounds (w - 84, 0, 42, h);
    toggleButton.setBounds (w - 42, 0, 42, h);

    // At a width of 600 the sixth button spans 492 to 582 and so runs under the drop-down button,
    // which starts at 516.
    for (int i = 0; i < setButtons.size(); ++i)
        setButtons[i]->setBounds (42 + buttonWidth * i, 0, buttonWidth, h);
}

void ViewSetBar::mouseUp (const juce::MouseEvent& e)
{
    // The set buttons report here too, through addMouseListener(), so eventComponent tells a click
    // on the background from one on a button.
    if (e.eventComponent == this)
    {
        showViewSetGrid();
        return;
    }

    if (! e.mods.isRightButtonDown())
        return;

    if (auto* button = dynamic_cast<FlatButton*> (e.eventComponent); button != nullptr && setButtons.contains (button))
        showMenu (*button);
}

void ViewSetBar::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // A rename, a move or a recall leaves the count alone, and since buttons stand for positions,
    // new names and a new lit button are then enough.
    if (setButtons.size() != windowManager.getNumViewSets())
        rebuild();

    update();
}

void ViewSetBar::buttonClicked (juce::Button* button)
{
    if (button == &dropDownButton)
    {
        showViewSetGrid();
        return;
    }

    if (const auto index = setButtons.indexOf (dynamic_cast<FlatButton*> (button)); index >= 0)
        windowManager.recallViewSet (index);
}

//==============================================================================
void ViewSetBar::rebuild()
{
    const auto count = windowManager.getNumViewSets();

    // Surplus buttons go from the end, whichever set was removed, because the loop below renames
    // the rest. Deleting a button also takes it out of the bar.
    while (setButtons.size() > count)
        setButtons.removeLast();

    while (setButtons.size() < count)
    {
        auto* button = setButtons.add (new FlatButton ("button", {}, {}));
        ViewSetGridButton::setUpAsViewSetButton (*button);
        addAndMakeVisible (button);
        button->addListener (this);
        button->addMouseListener (this, false);
    }

    for (int i = 0; i < count; ++i)
    {
        auto* button = setButtons[i];
        button->setButtonText (windowManager.getViewSet (i)->getName());
        ViewSetGridButton::showPosition (*button, i, "view-set-button-");
    }

    resized();
    // New children are added on top, so these two are raised again to stay above set buttons that
    // reach the right edge.
    toggleButton.toFront (false);
    dropDownButton.toFront (false);
}

void ViewSetBar::update()
{
    for (int i = 0; i < setButtons.size(); ++i)
    {
        // The rename answer calls update() without rebuild(), so there may be more buttons than
        // sets for a moment.
        if (auto* set = windowManager.getViewSet (i))
            setButtons[i]->setButtonText (set->getName());

        // With a notification JUCE would treat the change as a click, and buttonClicked() would
        // recall the set.
        setButtons[i]->setToggleState (false, juce::dontSendNotification);
    }

    if (auto* current = setButtons[windowManager.getCurrentViewSetIndex()])
        current->setToggleState (true, juce::dontSendNotification);
}

void ViewSetBar::showMenu (FlatButton& button)
{
    auto* set = windowManager.getViewSet (setButtons.indexOf (&button));

    if (set == nullptr)
        return;

    juce::PopupMenu menu;
    menu.addItem (renameItem, "Rename View Set");
    menu.addItem (renumberItem, "Renumber View Set");
    menu.addItem (cloneItem, "Clone View Set");
    menu.addItem (deleteItem, "Delete View Set");

    // The set is named by its id: the list may change before the answer comes.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&button),
                        [bar = juce::WeakReference<ViewSetBar> (this), id = set->getId()] (int result)
                        {
                            if (bar != nullptr)
                                bar->menuItemChosen (result, id);
                        });
}

void ViewSetBar::menuItemChosen (int itemId, int viewSetId)
{
    const auto index = ViewSetGrid::indexOfSet (windowManager, viewSetId);
    auto* set = windowManager.getViewSet (index);

    // A set deleted while the menu was open ends here; this relies on getViewSet() giving null for
    // the index -1.
    if (set == nullptr)
        return;

    const auto bar = juce::WeakReference<ViewSetBar> (this);

    switch (itemId)
    {
        case renameItem:
            // Silent towards the OSC controllers, but the project counts as changed.
            showViewSetRenamePrompt (windowManager, viewSetId, false, [bar]
                                     {
                                         if (bar != nullptr)
                                             bar->update();
                                     });
            return;

        case renumberItem:
            // The user counts from 1: the set at index 2 is offered as 3, and renumber() takes the
            // 1 off again.
            showViewSetPrompt ("Change View Set Number", "New number:", juce::String (index + 1),
                               [bar, viewSetId] (const juce::String& text)
                               {
                                   if (bar != nullptr)
                                       bar->renumber (viewSetId, text);
                               });
            return;

        case cloneItem:
            windowManager.duplicateViewSet (*set);
            break;

        case deleteItem:
            windowManager.removeViewSet (*set);
            break;

        default:
            return;
    }

    // Reached after clone and delete; rename and renumber return early and refresh the bar from
    // their answers.
    rebuild();
    update();
}

void ViewSetBar::renumber (int viewSetId, const juce::String& text)
{
    // Text without a leading number gives 0, which, like any number outside the list, moves the set
    // to the end.
    if (auto* set = windowManager.getViewSet (ViewSetGrid::indexOfSet (windowManager, viewSetId)))
        windowManager.moveViewSet (*set, text.getIntValue() - 1);

    rebuild();
    update();
}
