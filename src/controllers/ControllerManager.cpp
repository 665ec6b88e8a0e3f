#include "controllers/ControllerManager.h"

ControllerManager::ControllerManager (DataModule& dm)
    : dataModule (dm)
{
}

ControllerManager::~ControllerManager()
{
    masterReference.clear();
}

void ControllerManager::clear()
{
    removeAllMaps();

    auto* map = addMap();
    map->setName ("Default Controller Map");
    map->sendChangeMessage();

    setActiveMap (map);
}

void ControllerManager::setActiveMap (ControllerMap* map)
{
    if (map == nullptr)
        return;

    activeMap = map;
    sendChangeMessage();
}

void ControllerManager::removeAllMaps()
{
    while (! maps.isEmpty())
        maps.removeLast();
}

ControllerMap* ControllerManager::addMap()
{
    return maps.add (new ControllerMap (dataModule));
}

ControllerMap* ControllerManager::findMapById (juce::uint32 mapId) const noexcept
{
    for (auto* map : maps)
        if (map->getMapId() == mapId)
            return map;

    return nullptr;
}

void ControllerManager::parameterTouched (VmControllable* controllable, int parameterId, float)
{
    // Maps hold no assignments yet, so no touch-and-turn control shows the value.
    touchAndTurnTarget = controllable;
    touchAndTurnTargetParameterId = parameterId;
}
