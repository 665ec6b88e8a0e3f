/*
 * Saves the links of one controllable under a name and later gives them to another of the same
 * type. storePreset writes the map's links into a fresh tree; applyPreset reads such a tree and
 * rebuilds the links in the active map for the current controllable. The current id and type are
 * public state that must be set before fitsCurrentControllable or applyPreset is called.
 */
#include "controllers/ControllerMapPresetList.h"

#include "app/DataModule.h"
#include "controllers/ControllerManager.h"
#include "controllers/ControllerTreeIDs.h"
#include "controllers/VmController.h"

ControllerMapPresetList::ControllerMapPresetList (VmController& controller)
    : owner (controller)
{
}

bool ControllerMapPresetList::fitsCurrentControllable (int row) const
{
    // An index outside the array gives null, so a row of -1 simply does not fit.
    auto* preset = presets[row];
    return preset != nullptr && preset->typeId == currentControllableType;
}

bool ControllerMapPresetList::applyPreset (int row)
{
    auto* dm = owner.getDataModule();

    if (dm == nullptr)
        return false;

    auto& manager = dm->getControllerManager();
    auto* map = manager.getActiveMap();
    auto* preset = presets[row];

    if (map == nullptr || preset == nullptr)
        return false;

    // Looked up before anything is removed, so an id that no longer resolves leaves the map
    // untouched.
    auto* controllable = manager.findControllable (currentControllableId);

    if (controllable == nullptr)
        return false;

    // A preset of another type still clears the controllable's own assignments, and adds none.
    map->removeAssignmentsForControllable (currentControllableId);

    if (controllable->getControllableType() != preset->typeId)
        return false;

    using namespace ControllerTreeIDs;

    for (const auto& entry : preset->presetTree.getChildWithName (assignmentsType))
    {
        auto* control = manager.findStoredControl (entry);

        if (control == nullptr)
            continue;

        // Set before the link is added, which copies the flag. Entries whose control is missing
        // never get here, so they do not set it.
        if ((bool) entry.getProperty (selectModeId, false))
            map->setSelectMode (currentControllableId, true);

        // The id stored in the entry is ignored in favour of the current one; that is what lets a
        // preset move between controllables.
        if (auto* assignment = map->addAssignment (control, currentControllableId, entry.getProperty (parameterId, 0)))
            assignment->restoreTransform (entry);
    }

    // Also reached when no entry found its control, or when the preset holds no links.
    return true;
}

MapPreset& ControllerMapPresetList::storePreset (const juce::String& presetName, const ControllerMap& map, VmControllable& source)
{
    MapPreset* preset = nullptr;

    for (auto* existing : presets)
        if (existing->name == presetName)
            preset = existing;

    // A preset of that name is refilled in place, so it keeps its row and references to it stay
    // valid.
    if (preset == nullptr)
        preset = presets.add (std::make_unique<MapPreset>());

    const auto sourceId = source.getControllableId();
    preset->name = presetName;
    preset->typeId = source.getControllableType();
    preset->controllerId = owner.getUid();

    using namespace ControllerTreeIDs;
    // Trees share their data by reference; building a new one leaves the old contents intact for
    // anyone still holding them.
    juce::ValueTree tree (controllerMapPresetType);
    tree.setProperty (typeIdId, preset->typeId, nullptr);
    tree.setProperty (controllerId, (juce::int64) preset->controllerId, nullptr);
    tree.setProperty (nameId, presetName, nullptr);
    tree.setProperty (presetSelectModeId, map.getSelectMode (sourceId), nullptr);

    juce::ValueTree links (assignmentsType);

    for (auto* assignment : map.getAssignmentsForControllable (sourceId))
    {
        juce::ValueTree link (assignmentType);
        assignment->writeToTree (link);
        links.appendChild (link, nullptr);
    }

    tree.appendChild (links, nullptr);
    preset->presetTree = tree;
    return *preset;
}
