#pragma once

#include <juce_core/juce_core.h>

/** Properties of the trees that describe one mappable parameter of a controllable (a processor's
    parameter, a processor state or an application command) to the controller-map editors.
    Like every shared name table, each unit that includes it holds its own copy.
*/
namespace ControllerMapIDs
{
    static const juce::Identifier ctrlParameterName ("ctrl_ParameterName");
    static const juce::Identifier ctrlControllableId ("ctrl_ControllableId");
    static const juce::Identifier ctrlParameterId ("ctrl_ParameterId");

    // Set and read by the controller-map tree only, to mark the nodes of processors.
    static const juce::Identifier ctrlIsProcessor ("ctrl_isProcessor");
}
