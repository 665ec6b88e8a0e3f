#include "ui/controllers/ControlTransformationEditor.h"

void ControlTransformationEditor::setControl (VmControl* newControl)
{
    control = newControl;
    setTransform (newControl != nullptr ? &newControl->getTransform() : nullptr);
}

void ControlTransformationEditor::setTransform (ControllerTransformOptions* options)
{
    transform = options;
    repaint();
}
