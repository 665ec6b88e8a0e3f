#include "processors/GlobalSnapshot.h"

GlobalSnapshot::GlobalSnapshot (DataModule& dm, GlobalSnapshotList* list)
    : dataModule (dm),
      id ((juce::uint32) juce::Random::getSystemRandom().nextInt()),
      updateTime (juce::Time::currentTimeMillis()),
      owner (list)
{
}

GlobalSnapshot::~GlobalSnapshot()
{
    masterReference.clear();
}
