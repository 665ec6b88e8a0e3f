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
    maps.clear();   // last first

    auto* map = maps.add (new ControllerMap (dataModule));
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
