/*
 * Shows the manager's maps as rows and turns button presses into edits of the manager or of the
 * selected map. Creating, renaming and duplicating do not touch the list box: they end in a change
 * message of the manager, on which changeListenerCallback() reads the rows and the quick assign
 * state again. Deleting and renaming wait for an asynchronous dialog and hold only weak references
 * meanwhile.
 */
#include "ui/controllers/ControllerMapListComp.h"

#include "app/AppGlobals.h"
#include "app/UserDialogs.h"
#include "controllers/ControllerManager.h"
#include "ui/controllers/ControllerImages.h"
#include "ui/controllers/HeadLabelStyle.h"
#include "ui/look/PaintListBoxRow.h"
#include "ui/shell/UiComponent.h"

ControllerMapListComp::ControllerMapListComp (ControllerManager& cm)
    : manager (cm)
{
    styleHeadLabel (headLabel, { 0, 0, 150, 24 });
    addAndMakeVisible (headLabel);

    getProperties().set ("test-id", "controllerMapList");
    listBox.getProperties().set ("test-id", "controllerMapListBox");
    addAndMakeVisible (listBox);
    buttonBar.setName ("buttonBar");
    addAndMakeVisible (buttonBar);

    const std::pair<IconButton*, const char*> buttons[] = {
        { &createbutton, "Plus" }, { &renameButton, "Rename" }, { &deleteButton, "Trash" },
        { &duplicateButton, "Copy" }, { &quickAssignButton, "QuickAssign" }, { &mapEditorButton, "MapEditor" }
    };

    for (const auto& [button, image] : buttons)
    {
        // A name without a drawing gives null, and the button then simply goes without an image.
        if (auto drawable = ControllerImages::create (image))
            button->setImages (drawable.get(), nullptr, nullptr);

        // A press of quick assign is carried out by its command, so buttonClicked() has no branch
        // for it.
        if (button != &quickAssignButton)
            button->addListener (this);

        button->getProperties().set ("test-id", button->getName());

        buttonBar.addAndMakeVisible (button);
    }

    // The command itself switches quick assign. Its tick reaches the button only when the command manager
    // is told of a status change, which neither the command nor the mode's time-out does: the button
    // follows the manager's change messages instead.
    quickAssignButton.setColour (IconButton::backgroundOnColourId, juce::Colour (0xff99eb3f));

    if (commandManager != nullptr)
        quickAssignButton.setCommandToTrigger (commandManager, UiComponent::quickAssign, true);

    manager.addChangeListener (this);
    setSize (300, 340);
    // Registering as a listener triggers no message, so the first toggle state and row count are
    // fetched by hand.
    changeListenerCallback (&manager);
}

ControllerMapListComp::~ControllerMapListComp()
{
    manager.removeChangeListener (this);
    // From here on weak references to this panel read null, before its members are destroyed.
    masterReference.clear();
}

void ControllerMapListComp::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff454545));
}

void ControllerMapListComp::resized()
{
    // At the initial 300 x 340 the list covers y 25 to 302 and the bar y 305 to 337, which leaves
    // 3 pixels between them and 3 below.
    listBox.setBounds (2, 25, getWidth() - 4, getHeight() - 63);
    buttonBar.setBounds (2, getHeight() - 35, getWidth() - 4, 32);
}

int ControllerMapListComp::getNumRows()
{
    return manager.getMaps().size();
}

void ControllerMapListComp::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    auto* map = manager.getMaps()[row];
    // A row without a map is drawn under the plain name "Map" and does not count as active, even
    // when there is no active map either.
    const auto active = map != nullptr && map == manager.getActiveMap();

    paintListBoxRow (map != nullptr ? map->getName() : juce::String ("Map"), g, width, height, selected,
                     active ? juce::Colour (0xff379bc0) : juce::Colours::transparentBlack,
                     active ? juce::Colours::black : juce::Colours::transparentBlack, 3);
}

void ControllerMapListComp::listBoxItemDoubleClicked (int row, const juce::MouseEvent&)
{
    manager.setActiveMap (manager.getMaps()[row]);
}

void ControllerMapListComp::changeListenerCallback (juce::ChangeBroadcaster*)
{
    quickAssignButton.setToggleState (manager.isQuickAssignMode(), juce::dontSendNotification);
    listBox.updateContent();
    // A renamed or newly activated map leaves the row count as it was, so the repaint is what
    // makes such a change visible.
    listBox.repaint();
}

ControllerMap* ControllerMapListComp::getSelectedMap() const
{
    // With nothing selected the row is -1. Callers have to expect null: renaming and duplicating
    // stop on it, deleting passes it on.
    return manager.getMaps()[listBox.getSelectedRow()];
}

void ControllerMapListComp::buttonClicked (juce::Button* button)
{
    if (button == &createbutton)            createMap();
    else if (button == &deleteButton)       deleteSelectedMap();
    else if (button == &renameButton)       renameSelectedMap();
    else if (button == &duplicateButton)    duplicateSelectedMap();
    else if (button == &mapEditorButton)    openMapEditor();
}

void ControllerMapListComp::createMap()
{
    auto* map = manager.addMap();
    // The number is the length of the list after addMap(), not an id, so a name may occur twice
    // after a deletion; this panel tells maps apart by pointer.
    map->setName ("Controller Map " + juce::String (manager.getMaps().size()));
    map->sendChangeMessage();
    manager.sendChangeMessage();
}

void ControllerMapListComp::deleteSelectedMap()
{
    // Asked also with no row selected: then nothing is removed, but the first map becomes active.
    // Asynchronous: the map may have gone (a project load, a cue) by the time the answer comes, and
    // is then not removed either.
    juce::WeakReference<ControllerMap> target (getSelectedMap());
    // The callback captures weak references and not this, so the answer may arrive after the panel
    // has closed.
    juce::WeakReference<ControllerManager> weakManager (&manager);

    UserDialogs::getCurrent().askOkCancel (UserDialogs::Icon::question, "Remove Controller Map ?",
                                           "Do you want to delete the selected controller map?",
                                           [target, weakManager] (bool yes)
    {
        if (yes && weakManager != nullptr)
            weakManager->removeMap (target.get());
    }, "Yes", "No");
}

void ControllerMapListComp::renameSelectedMap()
{
    auto* selected = getSelectedMap();

    if (selected == nullptr)
        return;

    juce::WeakReference<ControllerMap> target (selected);
    juce::WeakReference<ControllerManager> weakManager (&manager);

    UserDialogs::getCurrent().askForName ("Rename Controller Map", "New Name", selected->getName(),
                                          [target, weakManager] (const juce::String& name)
    {
        // Both are tested when the name arrives, since the map or the whole manager may have gone
        // while the dialog was open.
        if (target == nullptr || weakManager == nullptr)
            return;

        target->setName (name);
        target->sendChangeMessage();
        weakManager->sendChangeMessage();
    });
}

void ControllerMapListComp::duplicateSelectedMap()
{
    auto* source = getSelectedMap();

    if (source == nullptr)
        return;

    // The copy is made through the stored form of a map, so it receives just what writeToTree()
    // writes and restoreFromTree() reads back.
    juce::ValueTree stored ("ControllerMap");
    source->writeToTree (stored);

    auto* copy = manager.addMap();
    copy->restoreFromTree (stored, false);

    // Restoring connects each link, but only the active map may drive the parameters.
    copy->disconnectAssignments();
    // Set after the restore, so that no name coming from the tree can replace it.
    copy->setName (source->getName() + " Copy");
    copy->sendChangeMessage();
    manager.sendChangeMessage();
}

void ControllerMapListComp::openMapEditor()
{
    // The flag makes the call asynchronous: the command runs from a later message, after this
    // press has been handled.
    if (commandManager != nullptr)
        commandManager->invokeDirectly (UiComponent::mapControllers, true);

    // The window is hidden, not deleted, because this runs inside a press of one of the panel's
    // own buttons. A panel without a parent is its own top level and stays visible.
    if (auto* top = getTopLevelComponent(); top != nullptr && top != this)
        top->setVisible (false);
}
