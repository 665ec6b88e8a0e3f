#pragma once

#include "controllers/MapPreset.h"

class ControllerMap;
class VmControllable;
class VmController;

/**
    A controller's map presets, in the order they were added. The map editor shows them for one
    controllable (currentControllableId, of type currentControllableType) and applies one to it.
    Message thread only.
*/
class ControllerMapPresetList
{
public:
    explicit ControllerMapPresetList (VmController& owner);

    int getNumRows() const noexcept                             { return presets.size(); }

    /** Whether the preset fits the controllable shown: only such presets give it assignments. */
    bool fitsCurrentControllable (int row) const;

    /** Gives the current controllable the assignments of preset `row` in the active map, in place of
        its own. A preset made for another type of controllable only removes its own. Returns whether
        the preset's assignments were applied.
    */
    bool applyPreset (int row);

    /** Stores the map's links of the controllable as the preset of that name, replacing a preset of the
        same name whatever its type, else appended. */
    MapPreset& storePreset (const juce::String& name, const ControllerMap&, VmControllable&);

    juce::OwnedArray<MapPreset> presets;
    juce::String currentControllableId;
    juce::String currentControllableType;

private:
    VmController& owner;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ControllerMapPresetList)
};
