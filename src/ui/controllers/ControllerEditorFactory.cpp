/*
 * Picks the input editor and the settings panel by probing a controller's runtime class, first for
 * the MIDI family and then for the OSC family; a controller of neither family falls through to
 * null.
 */
#include "ui/controllers/ControllerEditorFactory.h"

#include "controllers/MidiController.h"
#include "controllers/OSCcontroller.h"
#include "ui/controllers/MidiControllerInputEditor.h"
#include "ui/controllers/MidiControllerSettingsComp.h"
#include "ui/controllers/OSCcontrollerInputEditor.h"
#include "ui/controllers/OSCcontrollerSettings.h"

std::unique_ptr<ControllerInputEditor> ControllerEditorFactory::createInputEditor (VmController& controller)
{
    // Mackie surfaces are MIDI controllers and Companion an OSC controller: the closest family decides.
    if (dynamic_cast<MidiController*> (&controller) != nullptr)
        return std::make_unique<MidiControllerInputEditor>();

    if (dynamic_cast<OSCcontroller*> (&controller) != nullptr)
        return std::make_unique<OSCcontrollerInputEditor>();

    return {};
}

std::unique_ptr<juce::Component> ControllerEditorFactory::createSettingsComponent (VmController& controller)
{
    // The pointer form of the cast gives null on a mismatch instead of throwing, so a failed test
    // simply moves on to the next family.
    if (auto* midi = dynamic_cast<MidiController*> (&controller))
        return MidiControllerSettingsComp::createSettingsComponent (*midi);

    if (auto* osc = dynamic_cast<OSCcontroller*> (&controller))
        return OSCcontrollerSettings::createSettingsComponent (*osc);

    return {};
}
