/*
 * Carries a hosted plug-in's settings between a live PluginContainer and a project's ValueTree.
 * Each step runs the base class's part first and then adds the plug-in's: its snapshot, the tree
 * of its snapshot list and the view mode. A processor that is no PluginContainer gets the base
 * part alone.
 */
#include "processors/PluginSettingsContainer.h"
#include "processors/PluginContainer.h"
#include "processors/PluginSnapshotList.h"
#include "processors/SnapshotFilter.h"
#include "app/PluginSnapshotIDs.h"
#include "app/ProjectIDs.h"
#include "app/SnapshotFilterIDs.h"

PluginSettingsContainer::PluginSettingsContainer() = default;
PluginSettingsContainer::~PluginSettingsContainer() = default;

void PluginSettingsContainer::captureFromProcessor (VmProcessorBase& processor)
{
    processorSettingsContainer::captureFromProcessor (processor);

    auto* container = dynamic_cast<PluginContainer*> (&processor);
    jassert (container != nullptr);

    if (container == nullptr)
        return;

    // The two false arguments make the snapshot capture at once, without a question to the user
    // and without a change message.
    pluginSnapshot.update (*container, false, false);
    snapshotListTree = container->getSnapshotList().writeToValueTree();
    useMinimalView = container->useMinimalView;
}

void PluginSettingsContainer::restoreToProcessor (VmProcessorBase& processor, bool restoreIdentity)
{
    processorSettingsContainer::restoreToProcessor (processor, restoreIdentity);

    auto* container = dynamic_cast<PluginContainer*> (&processor);

    if (container == nullptr)
        return;

    // The list is read before the recall, because the recall ends by setting the list's active
    // snapshot and sending its change message.
    container->getSnapshotList().readFromValueTree (snapshotListTree, restoreIdentity);
    if (restorePluginState)
        pluginSnapshot.recall (*container, true);

    container->useMinimalView = useMinimalView;
    container->callListeners ([container] (vmProcessorListener& l) { l.processorChanged (container); });
}

void PluginSettingsContainer::applyWithFilter (VmProcessorBase& processor, const SnapshotFilter& filter)
{
    // A set flag means "leave this out". With only pluginProgramChunk set, recall gets false for
    // loadChunks and writes the parameter values alone.
    if (! filter.isFlagSet (SnapshotFilterIDs::pluginSettings))
    {
        jassert (dynamic_cast<PluginContainer*> (&processor) != nullptr);
        pluginSnapshot.recall (processor, ! filter.isFlagSet (SnapshotFilterIDs::pluginProgramChunk));
    }

    applyToProcessor (processor, filter, false);
}

void PluginSettingsContainer::writeToValueTree (juce::ValueTree& parent) const
{
    processorSettingsContainer::writeToValueTree (parent);

    juce::ValueTree pluginNode (ProjectIDs::plugin);
    pluginNode.appendChild (pluginSnapshot.writeToValueTree(), nullptr);

    // A ValueTree node can have only one parent, so a copy goes into the project and the held tree
    // stays free for the next write.
    if (snapshotListTree.isValid())
        pluginNode.appendChild (snapshotListTree.createCopy(), nullptr);

    pluginNode.setProperty (ProjectIDs::useMinimalView, useMinimalView, nullptr);
    parent.appendChild (pluginNode, nullptr);
}

void PluginSettingsContainer::readPluginFromValueTree (const juce::ValueTree& parent)
{
    readFromValueTree (parent);

    const auto pluginNode = parent.getChildWithName (ProjectIDs::plugin);

    if (! pluginNode.isValid())
        return;

    pluginSnapshot.readFromValueTree (pluginNode.getChildWithName (PluginSnapshotIDs::pluginSnapshot), true);

    // Without a stored list the tree held so far stays, whereas a missing view mode below falls
    // back to false.
    if (const auto list = pluginNode.getChildWithName (PluginSnapshotIDs::pluginSnapshotList); list.isValid())
        snapshotListTree = list.createCopy();

    useMinimalView = (bool) pluginNode.getProperty (ProjectIDs::useMinimalView, false);
}
