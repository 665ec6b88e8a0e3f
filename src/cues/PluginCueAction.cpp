/*
 * Ties a cue to one processor through its id, which is what gets saved, while the processor itself
 * is looked up in start() and held as a weak pointer. Derived cues reach it through getTarget() or
 * getChangeableTarget() and must cope with null. Routing cues can also clear the target's
 * connections, working from the id and not from the pointer.
 */
#include "cues/PluginCueAction.h"
#include "app/CueIDs.h"
#include "app/DataModule.h"
#include "engine/AudioCore.h"
#include "engine/Router.h"
#include "processors/ProcessorManager.h"
#include "processors/VmProcessorBase.h"

PluginCueAction::PluginCueAction (int typeId)
    : CueAction (typeId)
{
}

void PluginCueAction::setPluginId (juce::uint32 newId)
{
    pluginId = newId;
    settingChanged();
}

Cue* PluginCueAction::clone() const
{
    return cloneAs<PluginCueAction> (*this, getTypeId());
}

void PluginCueAction::writeToValueTree (juce::ValueTree& tree) const
{
    CueAction::writeToValueTree (tree);
    // A juce::var has no unsigned 32-bit type, so the id travels as int64; as an int, 4000000000
    // would turn negative.
    tree.setProperty (CueIDs::pluginId, (juce::int64) pluginId, nullptr);
}

void PluginCueAction::readFromValueTree (const juce::ValueTree& tree, bool assignNewUid)
{
    CueAction::readFromValueTree (tree, assignNewUid);
    pluginId = (juce::uint32) (juce::int64) tree.getProperty (CueIDs::pluginId, 0);
}

void PluginCueAction::start (DataModule& dataModule)
{
    // Cleared first, so an id that matches nothing leaves no target instead of the one from the
    // last firing.
    target.reset();

    for (const auto& processor : dataModule.getProcessorManager().getProcessors())
    {
        if (processor != nullptr && processor->getUid() == pluginId)
        {
            target = processor;
            break;
        }
    }

    CueAction::start (dataModule);
}

std::shared_ptr<VmProcessorBase> PluginCueAction::getChangeableTarget() const
{
    auto processor = target.lock();

    if (processor == nullptr || processor->isIsolated())
        return {};

    return processor;
}

void PluginCueAction::removeTargetConnections (DataModule& dataModule, bool midi) const
{
    auto& router = dataModule.getAudioCore().getRouter();
    const auto& processors = dataModule.getProcessorManager();
    const auto nodeId = (int) pluginId;
    juce::Array<AudioEngine::Router::Connection> toRemove;

    for (const auto& c : router.getConnections())
    {
        if (c.isMidi() != midi || (c.sourceNodeId != nodeId && c.destNodeId != nodeId))
            continue;

        // With target 7, a connection from 7 to 9 has the other end 9, and one from 3 to 7 has 3.
        // A connection of the target to itself gives 7 and is removed without the isolation test.
        const auto otherEnd = c.sourceNodeId == nodeId ? c.destNodeId : c.sourceNodeId;

        if (otherEnd == nodeId || ! processors.isProcessorIsolated ((juce::uint32) otherEnd))
            toRemove.add (c);
    }

    // Collected first and removed here, so the loop above never walks the connections while they
    // change.
    for (const auto& c : toRemove)
        router.removeConnection (c, false);
}
