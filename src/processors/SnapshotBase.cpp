/*
 * Keeps what all kinds of snapshot share: a fresh uid at construction, the common tree properties,
 * and the step sizes for a fade. Parameter values come from the subclass through its virtual
 * getters.
 */
#include "processors/SnapshotBase.h"
#include "processors/VmProcessorBase.h"
#include "app/PluginSnapshotIDs.h"
#include "app/UniqueId.h"

SnapshotBase::SnapshotBase()
    : uId (createUniqueId())
{
}

SnapshotBase::~SnapshotBase()
{
    // Weak references read null from here on, before the members and the broadcaster base go.
    masterReference.clear();
}

void SnapshotBase::writeCommonProperties (juce::ValueTree& tree) const
{
    tree.setProperty (PluginSnapshotIDs::name, name, nullptr);
    // The wider signed type keeps an id such as 4000000000 positive.
    tree.setProperty (PluginSnapshotIDs::uId, (juce::int64) uId, nullptr);
    tree.setProperty (PluginSnapshotIDs::updateTime, updateTime, nullptr);
}

void SnapshotBase::readCommonProperties (const juce::ValueTree& tree, bool readUid)
{
    name = tree[PluginSnapshotIDs::name].toString();
    updateTime = tree[PluginSnapshotIDs::updateTime].toString().getLargeIntValue();
    snapshotIdTag = (juce::uint32) (juce::int64) tree.getProperty (PluginSnapshotIDs::snapshotIdTag, 0);

    if (readUid)
        uId = (juce::uint32) (juce::int64) tree[PluginSnapshotIDs::uId];
}

juce::Array<float> SnapshotBase::getMorphSteps (VmProcessorBase& processor, juce::int64 fadeTime) const
{
    constexpr juce::int64 tickMs = 5;
    const auto& parameters = processor.getControllableParameters();
    const auto ticks = (double) juce::jmax ((juce::int64) 1, fadeTime / tickMs);
    juce::Array<float> steps;

    for (int i = 0; i < parameters.size(); ++i)
    {
        const auto stored = i < getNumParameterValues() ? getParameterValue (i) : 0.0f;
        const auto present = parameters.getUnchecked (i) != nullptr ? parameters.getUnchecked (i)->getValue() : stored;

        // Stored 0.8, present 0.3 and a 50 ms fade give 10 ticks of 0.05. A null parameter takes
        // its stored value as present, so its step is 0.
        if (stored == present)
            steps.add (0.0f);
        else
            steps.add (fadeTime != 0 ? (float) (((double) stored - present) / ticks) : stored);
    }

    return steps;
}
