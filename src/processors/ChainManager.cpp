#include "processors/ChainManager.h"

ChainManager::ChainManager (DataModule& dm)
    : dataModule (dm)
{
}

ChainManager::~ChainManager() = default;

void ChainManager::addListener (ProcessorAddRemoveListener* listener)
{
    listeners.add (listener);
}

void ChainManager::removeListener (ProcessorAddRemoveListener* listener)
{
    listeners.remove (listener);
}
