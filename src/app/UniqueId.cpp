#include "app/UniqueId.h"
#include "app/ApiController.h"
#include "app/AppGlobals.h"

namespace
{
    constexpr juce::uint32 lowestId = 100000;
    constexpr juce::uint32 idRange = 0x80000000u;

    juce::uint32 halveIfTopBitSet (juce::uint32 id) noexcept
    {
        return (id & 0x80000000u) != 0 ? (id >> 1) : id;
    }
}

juce::uint32 createUniqueId (juce::uint32 milliseconds, juce::Random& random,
                             const std::function<bool (juce::uint32)>& isInUse)
{
    auto id = halveIfTopBitSet (milliseconds + (juce::uint32) random.nextInt ((int) lowestId) + lowestId);

    // Near the counter's wrap every draw of the first kind can fall short, so further draws do not
    // depend on the clock.
    while (id < lowestId || (isInUse != nullptr && isInUse (id)))
        id = lowestId + (juce::uint32) random.nextInt ((int) (idRange - lowestId));

    return id;
}

juce::uint32 createUniqueId()
{
    return createUniqueId (juce::Time::getApproximateMillisecondCounter(), juce::Random::getSystemRandom(),
                           [] (juce::uint32 id) { return apiController != nullptr && apiController->isIdInUse (id); });
}
