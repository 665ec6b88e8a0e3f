/*
 * Keeps the name field, the input editor and the transformation editor on one control. setControl
 * moves the change listener from the old control to the new one, passes the control to both inner
 * editors, then refreshes and lays out. Typing writes the name into the control and broadcasts a
 * change, which comes back through changeListenerCallback. The control is held weakly, so each use
 * fetches the pointer and checks it for null first.
 */
#include "ui/controllers/ControlEditor.h"

#include "app/UserDialogs.h"
#include "controllers/VmController.h"
#include "ui/controllers/ControllerEditor.h"
#include "ui/controllers/ControllerImages.h"
#include "ui/controllers/ControllerInputEditor.h"
#include "ui/shell/DialogHelpers.h"

namespace
{
    constexpr int topOfControlEditors = 58;

    void setUpControlEditorLabel (juce::Label& label, const juce::Font& font)
    {
        label.setFont (font);
        label.setJustificationType (juce::Justification::centredLeft);
        label.setEditable (false, false, false);
    }
}

ControlEditor::ControlEditor (ControllerEditor& editor)
    : owner (editor)
{
    nameEditor.setName ("editName");
    nameEditor.setMultiLine (false);
    nameEditor.setReturnKeyStartsNewLine (false);
    nameEditor.setScrollbarsShown (true);
    nameEditor.setCaretVisible (true);
    nameEditor.setPopupMenuEnabled (true);
    addDialogChild (*this, nameEditor);
    nameEditor.setBounds (103, 25, 150, 28);

    setUpControlEditorLabel (nameLabel, juce::Font (15.0f, juce::Font::plain).withTypefaceStyle ("Regular"));
    addDialogChild (*this, nameLabel);
    nameLabel.setBounds (2, 25, 104, 28);

    addDialogChild (*this, deleteButton, this);
    deleteButton.setName ("deleteControlButton");
    deleteButton.getProperties().set ("test-id", "deleteControlButton");
    deleteButton.setBounds (260, 25, 28, 28);
    deleteButton.setImages (ControllerImages::create ("Trash").get(), nullptr, nullptr);

    setUpControlEditorLabel (settingsLabel, juce::Font (16.0f, juce::Font::bold).withTypefaceStyle ("Bold"));
    addAndMakeVisible (settingsLabel);
    settingsLabel.setBounds (0, -1, 150, 24);

    nameEditor.addListener (this);
    addAndMakeVisible (transformationEditor);
    // Runs resized while there is no input editor yet, so the transformation editor starts
    // directly at topOfControlEditors.
    setSize (600, 400);
}

ControlEditor::~ControlEditor()
{
    if (auto* c = control.get())
        c->removeChangeListener (this);

    // The input editor goes later, with the controller editor: it must not hear this control any more.
    if (inputEditor != nullptr)
        inputEditor->setControl (nullptr);
}

void ControlEditor::setControl (VmControl* newControl)
{
    // The old control has to be released before the reference is replaced, or it would go on
    // notifying this editor. A control that was deleted meanwhile reads as null and needs no
    // removal.
    if (auto* previous = control.get())
        previous->removeChangeListener (this);

    control = newControl;

    if (newControl != nullptr)
        newControl->addChangeListener (this);

    if (inputEditor != nullptr)
        inputEditor->setControl (newControl);

    transformationEditor.setControl (newControl);
    refresh();
    // Places the inner editors again with the heights they have now that the control is set.
    resized();
}

void ControlEditor::setInputEditor (ControllerInputEditor* editor)
{
    // The editor being replaced lets go of the control. The new one is not given it here: it gets
    // its control at the next setControl.
    if (inputEditor != nullptr && inputEditor != editor)
        inputEditor->setControl (nullptr);

    inputEditor = editor;
}

void ControlEditor::refresh()
{
    auto* c = control.get();
    // Set without notification, otherwise showing a name would count as typing and broadcast
    // another change.
    nameEditor.setText (c != nullptr ? c->name : juce::String(), false);
    setEnabled (c != nullptr);
}

void ControlEditor::resized()
{
    // Stacks the editors from the top, each keeping its own height: an input editor 120 high spans
    // 58 to 178, and the transformation editor starts at 178.
    auto nextY = topOfControlEditors;

    if (inputEditor != nullptr)
    {
        inputEditor->setBounds (0, nextY, getWidth(), inputEditor->getHeight());
        nextY = inputEditor->getBottom();
    }

    transformationEditor.setBounds (0, nextY, getWidth(), transformationEditor.getHeight());
}

void ControlEditor::changeListenerCallback (juce::ChangeBroadcaster*)
{
    refresh();

    if (auto* c = control.get())
        transformationEditor.setTransform (&c->getTransform());
}

void ControlEditor::textEditorTextChanged (juce::TextEditor& editor)
{
    auto* c = control.get();

    if (c == nullptr)
        return;

    // Stored before the message goes out, so the refresh it causes finds the text already in the
    // field and does not put an older name back.
    c->name = editor.getText();
    c->sendChangeMessage();
    owner.getList().repaint();
}

void ControlEditor::buttonClicked (juce::Button*)
{
    auto* c = control.get();

    if (c == nullptr || owner.getCurrentController() == nullptr)
        return;

    // The callback captures weak pointers only, since the answer can arrive long after this method
    // has returned.
    UserDialogs::getCurrent().askOkCancel (UserDialogs::Icon::question, "Remove Control",
                                           TRANS ("Do you want to remove the control ") + c->name + "?",
                                           [self = juce::Component::SafePointer<ControlEditor> (this), target = juce::WeakReference<VmControl> (c)] (bool ok)
    {
        // Asked without waiting: the editor, the controller or the control may have gone meanwhile.
        if (! ok || self == nullptr || target == nullptr)
            return;

        // Removes the control only if its controller is still the one being edited; after a switch
        // to another controller an OK does nothing.
        if (auto* controller = self->owner.getCurrentController(); controller != nullptr && &target->getController() == controller)
        {
            // Removal may delete the control, which setControl copes with because it reads the old
            // one through the weak reference.
            controller->removeControl (target.get());
            self->setControl (nullptr);
        }
    });
}
