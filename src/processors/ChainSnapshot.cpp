/*
 * Holds one PluginSnapshot per plug-in of a chain and passes each call on to them. Update refills
 * the list from the live chain, recall pairs the list with the plug-ins now in the chain by uid,
 * and the two tree methods store the states inside a nested list element.
 */
#include "processors/ChainSnapshot.h"
#include "processors/PluginContainer.h"
#include "processors/ProcessorChain.h"
#include "app/PluginSnapshotIDs.h"

ChainSnapshot::ChainSnapshot() = default;
ChainSnapshot::~ChainSnapshot() = default;

bool ChainSnapshot::update (VmProcessorBase& processor, bool, bool)
{
    // Cleared before the cast, so a processor that is not a chain leaves no states behind from an
    // earlier capture.
    pluginSnapshots.clear();

    auto* chain = dynamic_cast<ProcessorChain*> (&processor);

    if (chain == nullptr)
        return true;

    for (const auto& plugin : chain->getProcessors())
    {
        auto* snapshot = pluginSnapshots.add (new PluginSnapshot());
        snapshot->update (*plugin, false, false);
    }

    return true;
}

void ChainSnapshot::recall (VmProcessorBase& processor, bool loadChunks, const ExcludedParameters*)
{
    auto* chain = dynamic_cast<ProcessorChain*> (&processor);
    // Stops debug builds only; a release build goes on to the check below and recalls nothing.
    jassert (chain != nullptr);

    if (chain == nullptr)
        return;

    // By uid, not by position: plug-ins moved since the capture get their own state back.
    for (const auto& plugin : chain->getProcessors())
        for (auto* snapshot : pluginSnapshots)
            if (snapshot->snapshotIdTag == plugin->getUid())
                snapshot->recall (*plugin, loadChunks);
}

juce::ValueTree ChainSnapshot::writeToValueTree() const
{
    juce::ValueTree tree (PluginSnapshotIDs::chainSnapshot);
    writeCommonProperties (tree);
    tree.setProperty (PluginSnapshotIDs::pluginTypeId, PluginSnapshotIDs::chainSnapshotType, nullptr);
    tree.setProperty (PluginSnapshotIDs::loadedPreset, 0, nullptr);

    juce::ValueTree states (PluginSnapshotIDs::pluginSnapshot);

    for (auto* snapshot : pluginSnapshots)
        states.appendChild (snapshot->writeToValueTree(), nullptr);

    tree.appendChild (states, nullptr);
    return tree;
}

void ChainSnapshot::readFromValueTree (const juce::ValueTree& tree, bool readUid)
{
    if (! tree.hasType (PluginSnapshotIDs::chainSnapshot))
        return;

    readCommonProperties (tree, readUid);

    // Without the list element the returned tree is invalid and has no children, so the loop adds
    // nothing.
    for (const auto& stored : tree.getChildWithName (PluginSnapshotIDs::pluginSnapshot))
    {
        auto* snapshot = pluginSnapshots.add (new PluginSnapshot());
        snapshot->readFromValueTree (stored, readUid);
    }
}
