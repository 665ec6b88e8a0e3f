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

    // Id 0 connects the present map anew; a map deleted since leaves no map active.
    if (auto* map = controllers.findMapById (getTargetId()))
        controllers.setActiveMap (map);
    else if (getTargetId() == 0)
        controllers.setActiveMap (controllers.getActiveMap());
    else
        controllers.clearActiveMap();
}
