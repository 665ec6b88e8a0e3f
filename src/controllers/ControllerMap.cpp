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

namespace
{
    const juce::Identifier nameId ("Name");
    const juce::Identifier mapIdId ("mapId");
    const juce::Identifier assignmentsId ("Assignments");
}

void ControllerMap::writeToTree (juce::ValueTree& tree) const
{
    tree.setProperty (nameId, name, nullptr);
    tree.setProperty (mapIdId, (juce::int64) mapId, nullptr);

    // Filled by the assignments once controls can be assigned.
    tree.appendChild (juce::ValueTree (assignmentsId), nullptr);
}

void ControllerMap::restoreFromTree (const juce::ValueTree& tree, bool restoreNameAndId)
{
    if (! restoreNameAndId)
        return;

    name = tree.getProperty (nameId, name).toString();
    mapId = (juce::uint32) (juce::int64) tree.getProperty (mapIdId, (juce::int64) mapId);
}
