#include "controllers/ControllerMap.h"

ControllerMap::ControllerMap (DataModule& dm)
    : mapId (juce::Time::getMillisecondCounter() + (juce::uint32) juce::Random::getSystemRandom().nextInt (300000)),
      dataModule (&dm)
{
}

ControllerMap::~ControllerMap()
{
    masterReference.clear();
}
