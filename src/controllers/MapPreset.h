#pragma once

#include <juce_data_structures/juce_data_structures.h>

/**
    A controllable's assignments saved for one type of controllable, applicable to any controllable of
    that type. Owned by the preset list of the controller it was made on.
*/
class MapPreset
{
public:
    MapPreset() = default;

    /** "ControllerMapPreset": "TypeId", "ControllerId", "Name", "SelectMode" and the child "Assignments". */
    juce::ValueTree presetTree;

    /** The uID of the controller the preset was made on. */
    juce::uint32 controllerId = 0;

    /** The getControllableType of the controllable it was made from. */
    juce::String typeId;

    juce::String name;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MapPreset)
};
