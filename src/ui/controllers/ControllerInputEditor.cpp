/*
 * Keeps at most one listener registration in step with the weakly held control: the old control is
 * released before the new one is added, and the display is refreshed after each switch and change
 * message.
 */
#include "ui/controllers/ControllerInputEditor.h"

#include "controllers/VmControl.h"

ControllerInputEditor::~ControllerInputEditor()
{
    if (auto* attached = control.get())
        attached->removeChangeListener (this);
}

void ControllerInputEditor::setControl (VmControl* newControl)
{
    if (auto* attached = control.get())
        attached->removeChangeListener (this);

    control = newControl;

    if (newControl != nullptr)
        newControl->addChangeListener (this);

    updateFromControl();
}

void ControllerInputEditor::changeListenerCallback (juce::ChangeBroadcaster*)
{
    updateFromControl();
}

VmControl* ControllerInputEditor::getControl() const
{
    return control.get();
}
