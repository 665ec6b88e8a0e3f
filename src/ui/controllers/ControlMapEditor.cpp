/*
 * Shows which control is being mapped and hands it to the tree in which the mapping is done.
 * setControl() moves the change listener from the previous control to the new one and then updates
 * label and tree together; a later change message from that control renews the label and rebuilds
 * the tree. The control is held weakly, so it is checked for null before each use.
 */
#include "ui/controllers/ControlMapEditor.h"

#include "ui/controllers/ControllerEditor.h"
#include "ui/shell/DialogHelpers.h"

ControlMapEditor::ControlMapEditor (ControllerEditor& editor)
    : tree (editor.getControllerManager(), editor.getDataModule())
{
    addDialogChild (*this, tree);

    controlLabel.setFont (juce::Font (20.0f, juce::Font::plain).withTypefaceStyle ("Regular"));
    controlLabel.setJustificationType (juce::Justification::centredLeft);
    controlLabel.setEditable (false, false, false);
    addDialogChild (*this, controlLabel);

    setSize (600, 400);
}

ControlMapEditor::~ControlMapEditor()
{
    if (auto* c = control.get())
        c->removeChangeListener (this);
}

void ControlMapEditor::setControl (VmControl* newControl)
{
    // Removing before adding leaves exactly one registration when the same control is set again.
    if (auto* previous = control.get())
        previous->removeChangeListener (this);

    control = newControl;

    if (newControl != nullptr)
    {
        newControl->addChangeListener (this);
        controlLabel.setText ("Mapping For " + newControl->name, juce::dontSendNotification);
    }
    else
    {
        controlLabel.setText ("No Control Selected", juce::dontSendNotification);
    }

    tree.setVisible (newControl != nullptr);
    tree.setCurrentControl (newControl);
    tree.repaint();
    tree.setEnabled (newControl != nullptr);
}

void ControlMapEditor::resized()
{
    const auto w = getWidth(), h = getHeight();
    tree.setBounds (2, 32, w - 4, h - 34);
    controlLabel.setBounds (2, 0, w - 2, 32);
}

void ControlMapEditor::changeListenerCallback (juce::ChangeBroadcaster*)
{
    if (auto* c = control.get())
    {
        controlLabel.setText ("Mapping For " + c->name, juce::dontSendNotification);
        tree.rebuild();
    }
}
