/*
 * Lays four tools over a tree row and applies them to one controllable, which is remembered by its
 * id alone. Each press looks up what it needs again through the tree and the manager, so the row
 * holds no pointer to a map, control or processor. Without an active map nothing is toggled,
 * stored or copied to others. Presets are kept by the controller of the current control, not by
 * the map.
 */
#include "ui/controllers/ControllerMapParentItem.h"

#include "app/ControllerMapIDs.h"
#include "app/UserDialogs.h"
#include "controllers/ControllerManager.h"
#include "ui/controllers/ControllerImages.h"
#include "ui/controllers/ControllerMapPresetListBox.h"
#include "ui/controllers/ControllerMapTree.h"

// The node is read only for its id and is not kept; a node lacking that property yields the id
// "unknown".
ControllerMapParentItem::ControllerMapParentItem (ControllerMapTree& owner, const juce::ValueTree& shown)
    : tree (owner),
      controllableId (shown.getProperty (ControllerMapIDs::ctrlControllableId, "unknown").toString())
{
    setInterceptsMouseClicks (false, true);

    selectedModeButton.setButtonText ("Only If Selected");
    selectedModeButton.setColour (IconButton::backgroundOnColourId, juce::Colour (0xff99eb3f));
    applyToAllButton.setButtonText ("Apply to all");

    if (auto save = ControllerImages::create ("Save"))
        saveButton.setImages (save.get(), nullptr, nullptr);

    if (auto recall = ControllerImages::create ("Recall"))
        loadButton.setImages (recall.get(), nullptr, nullptr);

    for (auto* button : { &selectedModeButton, &saveButton, &loadButton, &applyToAllButton })
    {
        button->getProperties().set ("test-id", button->getName());
        button->addListener (this);
        addAndMakeVisible (button);
    }

    // The mode is read here and after a press of the button; this component does not listen to the
    // map.
    showSelectMode();

    // The commands are no processor of a kind: they are never selected nor copied.
    const auto commands = controllableId == ControllerManager::programActionsId;
    // resized() keeps the places of hidden buttons, so save and load sit at the same spot on the
    // commands row.
    selectedModeButton.setVisible (! commands);
    applyToAllButton.setVisible (! commands);
}

ControllerMapParentItem::~ControllerMapParentItem() = default;

void ControllerMapParentItem::resized()
{
    // Placed from the right edge, with square icons as high as the row. For 400 x 20 the mode
    // button starts at 295, load at 275, save at 255 and "Apply to all" at 153, ending 2 pixels
    // before save.
    const auto w = getWidth(), h = getHeight();
    selectedModeButton.setBounds (w - 105, 0, 100, h);
    loadButton.setBounds (w - h - 105, 0, h, h);
    saveButton.setBounds (w - 2 * h - 105, 0, h, h);
    applyToAllButton.setBounds (w - 2 * h - 207, 0, 100, h);
}

void ControllerMapParentItem::showSelectMode()
{
    auto* map = tree.getControllerManager().getActiveMap();
    // With no active map the button shows as off. Suppressing the notification keeps a mere
    // refresh from reaching the button's listeners.
    selectedModeButton.setToggleState (map != nullptr && map->getSelectMode (controllableId), juce::dontSendNotification);
}

void ControllerMapParentItem::buttonClicked (juce::Button* button)
{
    if (button == &selectedModeButton)
        toggleSelectMode();
    else if (button == &saveButton)
        savePreset();
    else if (button == &loadButton)
        showPresets();
    else if (button == &applyToAllButton)
        if (auto* map = tree.getControllerManager().getActiveMap())
            map->applyToAllOfSameType (controllableId);
}

void ControllerMapParentItem::toggleSelectMode()
{
    // The new mode is the opposite of the map's, not of the button's toggle state. It is read back
    // afterwards, so the button shows what the map really holds.
    if (auto* map = tree.getControllerManager().getActiveMap())
        map->setSelectModeWithAssignments (controllableId, ! map->getSelectMode (controllableId));

    showSelectMode();
}

void ControllerMapParentItem::savePreset()
{
    auto* control = tree.getCurrentControl();
    auto& manager = tree.getControllerManager();

    // Checked before the dialog opens, so that no name is asked for when there is nothing to
    // store.
    if (control == nullptr || manager.getActiveMap() == nullptr || manager.findControllable (controllableId) == nullptr)
        return;

    // Asynchronous: the row, the control or the map may be gone when the name arrives.
    juce::WeakReference<VmControl> target (control);
    juce::WeakReference<ControllerManager> weakManager (&manager);
    // A copy of the id, because the callback may run when this row no longer exists.
    const auto id = controllableId;

    UserDialogs::getCurrent().askForName ("New Preset Name", "Preset Name", "New Preset",
                                          [target, weakManager, id] (const juce::String& name)
    {
        if (target == nullptr || weakManager == nullptr)
            return;

        // The map active at the time of the answer is stored, while the control from the time of
        // the press decides whose presets receive it.
        auto* map = weakManager->getActiveMap();
        auto* controllable = weakManager->findControllable (id);

        if (map != nullptr && controllable != nullptr)
            target->getController().getMapPresets().storePreset (name, *map, *controllable);
    });
}

void ControllerMapParentItem::showPresets()
{
    auto* control = tree.getCurrentControl();

    if (control == nullptr)
        return;

    // The box is given only the controller, so its preset list has to be pointed at this
    // controllable before the box opens.
    auto& presets = control->getController().getMapPresets();
    presets.currentControllableId = controllableId;

    auto* controllable = tree.getControllerManager().findControllable (controllableId);
    // Written even when the controllable is not found: otherwise the type from an earlier call
    // would remain beside the new id.
    presets.currentControllableType = controllable != nullptr ? controllable->getControllableType() : juce::String();

    auto box = std::make_unique<ControllerMapPresetListBox> (control->getController());
    // Without a parent component the call-out goes on the desktop, hence the screen coordinates.
    // It takes over ownership of the box.
    juce::CallOutBox::launchAsynchronously (std::move (box), loadButton.getScreenBounds(), nullptr);
}
