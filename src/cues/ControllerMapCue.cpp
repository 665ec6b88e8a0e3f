#include "cues/ControllerMapCue.h"
#include "app/CueIDs.h"
#include "app/DataModule.h"
#include "controllers/ControllerManager.h"

ControllerMapCue::ControllerMapCue()
    : RecallByIdCue (controllerMapCueTypeId, CueIDs::mapId, "Change Controller Map")
{
}

Cue* ControllerMapCue::clone() const
{
    return cloneAs<ControllerMapCue> (*this);
}

void ControllerMapCue::recall (DataModule& dataModule)
{
    auto& controllers = dataModule.getControllerManager();

    // A deleted map changes nothing; the manager ignores null, so no map active stays so.
    if (auto* map = controllers.findMapById (getTargetId()))
        controllers.setActiveMap (map);
    else if (getTargetId() == 0)
        controllers.setActiveMap (controllers.getActiveMap());
}
