#pragma once

#include <juce_core/juce_core.h>

/** Tree types and keys shared by controls, assignments, controllers, maps and map presets, as they
    stand in controller files and projects. Like every shared name table, each unit that includes it
    holds its own copy.
*/
namespace ControllerTreeIDs
{
    // Controls
    static const juce::Identifier nameId ("Name");
    static const juce::Identifier idId ("id");
    static const juce::Identifier controlStyleId ("ControlStyle");
    static const juce::Identifier tagId ("tag");
    static const juce::Identifier noFeedbackOnInputId ("noFeedbackOnInput");
    static const juce::Identifier controlTransformType ("ControlTransform");

    // Assignments
    static const juce::Identifier assignmentType ("Assignment");
    static const juce::Identifier parentControllerId ("ParentControllerId");
    static const juce::Identifier controllerId ("ControllerId");
    static const juce::Identifier controllableId ("ControllableId");
    static const juce::Identifier parameterId ("ParameterId");
    static const juce::Identifier selectModeId ("selectMode");
    static const juce::Identifier transformType ("Transform");

    // Maps and map presets
    static const juce::Identifier mapIdId ("mapId");
    static const juce::Identifier assignmentsType ("Assignments");
    static const juce::Identifier controllerMapPresetType ("ControllerMapPreset");
    static const juce::Identifier typeIdId ("TypeId");
    static const juce::Identifier presetSelectModeId ("SelectMode");

    // Controllers and controller files
    static const juce::Identifier controllerFileType ("VMController");
    static const juce::Identifier controllerNameId ("ControllerName");
    static const juce::Identifier controllerTypeId ("ControllerType");
    static const juce::Identifier uIDId ("uID");
    static const juce::Identifier controlsType ("Controls");
    static const juce::Identifier hardwareControlType ("HardwareControl");
    static const juce::Identifier mapPresetsType ("MapPresets");
    static const juce::Identifier presetsType ("Presets");
    static const juce::Identifier mapPresetType ("MapPreset");
    static const juce::Identifier pingerType ("Pinger");
    static const juce::Identifier pingEnabledId ("PingEnabled");
    static const juce::Identifier pingIntervalId ("PingInterval");
    static const juce::Identifier messageTypeId ("MessageType");
    static const juce::Identifier startValueId ("StartValue");
    static const juce::Identifier countId ("Count");
}
