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

    auto* controllable = manager.findControllable (currentControllableId);

    // The type is checked before anything is removed: a preset for another kind of controllable must
    // not wipe the mapping it was offered to.
    if (controllable == nullptr || controllable->getControllableType() != preset->typeId)
        return false;

    map->removeAssignmentsForControllable (currentControllableId);

    using namespace ControllerTreeIDs;

    for (const auto& entry : preset->presetTree.getChildWithName (assignmentsType))
    {
        auto* control = manager.findStoredControl (entry);

        if (control == nullptr)
            continue;

        if ((bool) entry.getProperty (selectModeId, false))
            map->setSelectMode (currentControllableId, true);

        if (auto* assignment = map->addAssignment (control, currentControllableId, entry.getProperty (parameterId, 0)))
            assignment->restoreTransform (entry);
    }

    return true;
}
