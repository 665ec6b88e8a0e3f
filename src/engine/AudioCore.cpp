#include "engine/AudioCore.h"

AudioCore::AudioCore (DataModule& dm)
    : dataModule (dm),
      router (std::make_unique<AudioEngine::Router> (*this))
{
}

AudioCore::~AudioCore()
{
    // Nobody is told about the nodes that go with the router.
    router->graphStructureListeners.clear();
}
