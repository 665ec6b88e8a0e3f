/*
 * Keeps the control list, the set-up editor and the mapping editor in step with one weakly held
 * controller. A new controller, a mode switch and change messages from the controller or the
 * manager all lead to updateMode(), which hands the selected row's control to both editors and
 * refreshes the list. The list box asks this class for its rows and gets a ControlListItem for
 * each; a click on a row passes its control on directly. The input editor is owned here but shown
 * inside the control editor, which must let go of it before it is deleted.
 */
#include "ui/controllers/ControllerEditor.h"

#include "controllers/ControllerManager.h"
#include "ui/controllers/ControlListItem.h"
#include "ui/controllers/ControllerEditorFactory.h"
#include "ui/controllers/ControllerImages.h"
#include "ui/controllers/ControllerMapListComp.h"
#include "ui/look/PaintListBoxRow.h"
#include "ui/shell/DialogHelpers.h"

namespace
{
    constexpr int controlRowHeight = 25;
    constexpr int editorButtonHeight = 32;
    // Must not be 0, which JUCE returns for a menu dismissed without a choice.
    constexpr int clearMappingItem = 1;
}

ControllerEditor::ControllerEditor (ControllerManager& cm, DataModule& dm)
    : manager (cm), dataModule (dm)
{
    list.setName ("ControllerList");
    addDialogChild (*this, list);

    controlEditor.setName ("controlEditor");
    addDialogChild (*this, controlEditor);
    controlMapEditor.setName ("controlMapEditor");
    controlMapEditor.getProperties().set ("test-id", "controlMapEditor");
    // Added hidden, like the maps button below, because mappingMode starts out false and
    // setMappingMode() is not called here.
    addChildComponent (controlMapEditor);

    modeButton.setButtonText ("Map Controls");
    modeButton.setColour (IconButton::backgroundOnColourId, juce::Colour (0xff29aae1));
    modeButton.setColour (IconButton::backgroundColourId, juce::Colour (0xff99eb3f));
    addDialogChild (*this, modeButton, this);

    const std::pair<IconButton*, int> addButtons[] = { { &newButtonButton, VmControl::button }, { &newKnobButton, VmControl::knob },
                                                       { &newFaderButton, VmControl::fader } };

    for (auto& [button, style] : addButtons)
    {
        button->setImages (ControllerImages::forControlStyle (style).get(), nullptr, nullptr);
        addDialogChild (*this, *button, this);
    }

    settingsButton.setButtonText ("Controller Settings");
    addDialogChild (*this, settingsButton, this);

    mapsButton.setColour (IconButton::backgroundColourId, juce::Colour (0xff99eb3f));
    addDialogChild (*this, mapsButton, this);
    mapsButton.setVisible (false);

    // Disabling the parent disables its children too, so no button reacts until setController()
    // supplies a controller.
    setEnabled (false);
    list.setRowHeight (controlRowHeight);
    manager.addChangeListener (this);
}

ControllerEditor::~ControllerEditor()
{
    if (auto* current = controller.get())
        current->removeChangeListener (this);

    manager.removeChangeListener (this);

    // The rows and the control editor let go of their controls before the input editor goes.
    list.setModel (nullptr);
    controlEditor.setInputEditor (nullptr);
}

//==============================================================================
void ControllerEditor::setController (VmController* newController)
{
    if (auto* previous = controller.get())
        previous->removeChangeListener (this);

    controller = newController;

    if (newController != nullptr)
        newController->addChangeListener (this);

    setEnabled (newController != nullptr);

    if (newController == nullptr)
    {
        selectControl (nullptr);
        updateMode();
        return;
    }

    // updateMode() still goes by the row selected for the previous controller. If that was row 3,
    // it shows the new controller's control in row 3, so the first control has to be chosen
    // afterwards.
    updateMode();
    selectControl (getControl (0));

    // Moves only the highlight: selectedRowsChanged() is not overridden here, so the editors
    // depend on the selectControl() call above. The true argument keeps the list from scrolling.
    if (getControl (0) != nullptr)
        list.selectRow (0, true);
}

void ControllerEditor::setMappingMode (bool mapping)
{
    mappingMode = mapping;

    // The casts give the braced list a single element type, which the loop needs.
    for (auto* setUpOnly : { static_cast<juce::Component*> (&newButtonButton), static_cast<juce::Component*> (&newKnobButton),
                             static_cast<juce::Component*> (&newFaderButton), static_cast<juce::Component*> (&controlEditor) })
        setUpOnly->setVisible (! mapping);

    mapsButton.setVisible (mapping);
    controlMapEditor.setVisible (mapping);
    updateMode();
}

// Also runs on every change message, so in set-up mode the input editor is replaced each time and
// anything held only in it is lost. In mapping mode with a controller, neither branch below runs
// and the input editor stays as it is until the next pass in set-up mode.
void ControllerEditor::updateMode()
{
    modeButton.setToggleState (mappingMode, juce::dontSendNotification);
    modeButton.setButtonText (mappingMode ? "Edit Hardware" : "Map Controls");

    if (mappingMode)
        updateMapsButtonText();

    auto* current = controller.get();
    setEnabled (current != nullptr);

    if (current == nullptr)
    {
        // Detached and its pointer cleared before reset() deletes it, so the control editor does
        // not keep a pointer to a deleted component.
        if (inputEditor != nullptr)
            controlEditor.removeChildComponent (inputEditor.get());

        controlEditor.setInputEditor (nullptr);
        controlEditor.refresh();
        controlMapEditor.setControl (nullptr);
        inputEditor.reset();
        controlEditor.setControl (nullptr);
    }
    else if (! mappingMode)
    {
        // The control editor lets go of the old input editor before it is deleted.
        auto replacement = ControllerEditorFactory::createInputEditor (*current);
        controlEditor.setInputEditor (nullptr);
        // The assignment deletes the old editor, and a JUCE component leaves its parent when
        // destroyed, so only the new one has to be added.
        inputEditor = std::move (replacement);

        if (inputEditor != nullptr)
            controlEditor.addAndMakeVisible (*inputEditor);

        controlEditor.setInputEditor (inputEditor.get());
        controlEditor.resized();
        controlEditor.refresh();
        resized();
    }

    // Looks the control up again by row, since the controls may have changed. If the control in
    // row 1 was removed and the next one moved up, that one is now shown. Without a control in the
    // selected row both editors keep what they have.
    if (getNumRows() > 0)
    {
        if (auto* selected = getControl (list.getSelectedRow()))
        {
            controlEditor.setControl (selected);
            controlMapEditor.setControl (selected);
        }
    }

    // updateContent() has the rows refreshed, which passes the current mode to their items;
    // repaint() is for the names, which are painted and not held in components.
    list.updateContent();
    list.repaint();
}

void ControllerEditor::updateMapsButtonText()
{
    auto* map = manager.getActiveMap();
    mapsButton.setButtonText (map != nullptr ? map->getName() : juce::String ("No Map Selected"));
}

VmControl* ControllerEditor::getControl (int row) const
{
    auto* current = controller.get();
    // Callers may ask for a row that does not exist, such as 0 for a controller without controls
    // or -1 when nothing is selected, and count on getting null.
    return current != nullptr ? current->getControls()[row] : nullptr;
}

void ControllerEditor::selectControl (VmControl* control)
{
    controlMapEditor.setControl (control);
    controlEditor.setControl (control);
}

//==============================================================================
void ControllerEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff2a2a2a));
}

void ControllerEditor::resized()
{
    // The maps button starts at 198, the same place as the first add button, and both editors
    // share one area; this works because setMappingMode() shows only one of each pair. At a width
    // of 800 the list takes 200 and the editors 600.
    const auto w = getWidth(), h = getHeight();
    settingsButton.setBounds (0, 0, 96, editorButtonHeight);
    modeButton.setBounds (settingsButton.getRight() + 2, 0, 96, editorButtonHeight);
    newButtonButton.setBounds (modeButton.getRight() + 4, 0, 64, editorButtonHeight);
    newKnobButton.setBounds (newButtonButton.getRight(), 0, 64, editorButtonHeight);
    newFaderButton.setBounds (newKnobButton.getRight(), 0, 64, editorButtonHeight);
    mapsButton.setBounds (modeButton.getRight() + 4, 0, 96, editorButtonHeight);

    const auto listWidth = juce::roundToInt (w * 0.25);
    list.setBounds (0, editorButtonHeight, listWidth, h - editorButtonHeight);
    controlEditor.setBounds (listWidth, editorButtonHeight, w - listWidth, h - editorButtonHeight);
    controlMapEditor.setBounds (listWidth, editorButtonHeight, w - listWidth, h - editorButtonHeight);
}

void ControllerEditor::buttonClicked (juce::Button* button)
{
    auto* current = controller.get();

    if (current == nullptr)
        return;

    // Each call-out takes ownership of its content. It has no parent component and so opens on the
    // desktop, which is why the button's screen bounds are passed. The settings open only if the
    // factory returns a panel.
    if (button == &newButtonButton)
        current->addControl (VmControl::button);
    else if (button == &newKnobButton)
        current->addControl (VmControl::knob);
    else if (button == &newFaderButton)
        current->addControl (VmControl::fader);
    else if (button == &modeButton)
        setMappingMode (! mappingMode);
    else if (button == &mapsButton)
        juce::CallOutBox::launchAsynchronously (std::make_unique<ControllerMapListComp> (manager), mapsButton.getScreenBounds(), nullptr);
    else if (button == &settingsButton)
        if (auto panel = ControllerEditorFactory::createSettingsComponent (*current))
            juce::CallOutBox::launchAsynchronously (std::move (panel), settingsButton.getScreenBounds(), nullptr).toFront (true);
}

void ControllerEditor::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // updateMode() renews this text only in mapping mode; here it follows the manager in set-up
    // mode as well.
    if (source == &manager)
        updateMapsButtonText();

    updateMode();
}

//==============================================================================
int ControllerEditor::getNumRows()
{
    auto* current = controller.get();
    return current != nullptr ? current->getControls().size() : 0;
}

void ControllerEditor::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    if (controller == nullptr)
        return;

    // A row can be painted before updateContent() has caught up with a shorter control list; it
    // then reads "error".
    auto* control = getControl (row);
    paintListBoxRow (control != nullptr ? control->name : juce::String ("error"), g, width, height, selected,
                     juce::Colours::transparentBlack, juce::Colours::transparentBlack, height + 6);
}

juce::Component* ControllerEditor::refreshComponentForRow (int row, bool, juce::Component* existing)
{
    auto* item = dynamic_cast<ControlListItem*> (existing);

    // The list box owns the returned component and offers it again later. One of another type is
    // deleted here, as the list box expects when it gets a different component back; deleting null
    // does nothing.
    if (item == nullptr)
    {
        delete existing;
        item = new ControlListItem (*this);
    }

    // Passed on every refresh because a reused item may have served another row or the other mode.
    if (controller != nullptr)
        item->setControl (getControl (row), ! mappingMode);

    return item;
}

void ControllerEditor::listBoxItemClicked (int row, const juce::MouseEvent& event)
{
    auto* control = getControl (row);

    if (control == nullptr)
        return;

    // Needed for each click, since the list box changes only its own selection.
    controlEditor.setControl (control);
    controlMapEditor.setControl (control);

    if (event.mods.isPopupMenu() && mappingMode)
        showMappingMenu (*control);
}

void ControllerEditor::showMappingMenu (VmControl& control)
{
    juce::PopupMenu menu;
    menu.addItem (clearMappingItem, "Clear Mapping");

    // Asynchronous: the control, the map or the editor may be gone when the choice arrives.
    menu.showMenuAsync (juce::PopupMenu::Options(),
                        [self = juce::Component::SafePointer<ControllerEditor> (this), target = juce::WeakReference<VmControl> (&control)] (int result)
    {
        if (result != clearMappingItem || self == nullptr || target == nullptr)
            return;

        // Looked up when the choice arrives, so the map active at that moment loses the
        // assignments, even if another was active when the menu opened.
        if (auto* map = self->manager.getActiveMap())
            map->removeAssignmentsForControl (target.get());
    });
}
