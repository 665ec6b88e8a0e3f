#pragma once

#include "ui/controllers/ControllerInputEditor.h"

class VmController;

//==============================================================================
/**
    Makes the editors that belong to one kind of controller, keyed by its type name, so that the
    controller model needs to know nothing of the windows that edit it. Message thread only.
*/
struct ControllerEditorFactory
{
    /** A new input editor for the controller's kind, not yet bound to a control; null for a kind that
        has none. */
    static std::unique_ptr<ControllerInputEditor> createInputEditor (VmController&);

    /** The settings panel of the controller, filled from it; null for a kind without settings. */
    static std::unique_ptr<juce::Component> createSettingsComponent (VmController&);
};
