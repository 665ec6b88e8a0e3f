/*
 * Builds the tree of assignable parameters and keeps it in step with the controller manager.
 * createParameterList() gathers the commands, the chains with their plugins and the loose plugins
 * into a value tree, and rebuild() turns its top nodes into row items. A change message only
 * starts a timer, so a burst of messages ends in one rebuild. Whether a parameter is linked to the
 * current control is not stored in that value tree but asked of the active map on each call.
 */
#include "ui/controllers/ControllerMapTree.h"

#include "app/ControllerMapIDs.h"
#include "app/DataModule.h"
#include "controllers/ControllerManager.h"
#include "processors/ChainManager.h"
#include "processors/PluginContainer.h"
#include "processors/ProcessorChain.h"
#include "processors/ProcessorManager.h"

namespace
{
    constexpr int mapTreeRebuildDelayMs = 150;

    juce::ValueTree createMapTreeProcessorNode (VmProcessorBase& processor)
    {
        auto node = VmControllable::createControllerMapNode (processor, -1, processor.getName());
        node.setProperty (ControllerMapIDs::ctrlIsProcessor, true, nullptr);
        processor.addParametersToTree (node);
        return node;
    }
}

ControllerMapTree::ControllerMapTree (ControllerManager& cm, DataModule& dm)
    : manager (cm), dataModule (dm)
{
    setName ("mapTree");
    setRootItem (&root);
    setRootItemVisible (false);
    setOpenCloseButtonsVisible (false);
    setIndentSize (10);
    rebuild();
    manager.addChangeListener (this);
}

ControllerMapTree::~ControllerMapTree()
{
    manager.removeChangeListener (this);
    // The root item is a member and is destroyed before the tree view base class, so the view has
    // to let go of it first.
    setRootItem (nullptr);
    currentControl = nullptr;
    // Stopped after the listener was removed, since a change message would start the timer again.
    stopTimer();
}

juce::ValueTree ControllerMapTree::createParameterList() const
{
    juce::ValueTree list ("ControlParameterList");

    juce::ValueTree commands ("ProgramActionsTree");
    commands.setProperty (ControllerMapIDs::ctrlParameterName, "Velmora Commands", nullptr);
    commands.setProperty (ControllerMapIDs::ctrlControllableId, ControllerManager::programActionsId, nullptr);

    // Without program actions the commands node is still added, only with no parameters in it.
    if (auto* actions = manager.getProgramActions())
        actions->addParametersToTree (commands);

    list.appendChild (commands, nullptr);

    juce::ValueTree plugins ("PluginTree");
    plugins.setProperty (ControllerMapIDs::ctrlParameterName, "Plugins", nullptr);
    auto& processors = dataModule.getProcessorManager();

    for (const auto& chain : processors.getChainManager().getChains())
    {
        auto chainNode = createMapTreeProcessorNode (*chain);

        // A chain of another class still gets its own node, but without plugins below it.
        if (auto* processorChain = dynamic_cast<ProcessorChain*> (chain.get()))
            for (const auto& plugin : processorChain->getProcessors())
                chainNode.appendChild (createMapTreeProcessorNode (*plugin), nullptr);

        plugins.appendChild (chainNode, nullptr);
    }

    for (const auto& plugin : processors.getPlugins())
        if (! plugin->isInChain())
            plugins.appendChild (createMapTreeProcessorNode (*plugin), nullptr);

    list.appendChild (plugins, nullptr);
    return list;
}

void ControllerMapTree::rebuild()
{
    // The flag leaves the scroll position out of the saved state, which is why it is kept
    // separately on the next line. The result is null when no root is attached.
    const auto openness = getOpennessState (false);
    const auto viewPosition = getViewport()->getViewPosition();
    const auto parameters = createParameterList();

    // The rows are made while the root is detached and laid out when it is attached again: the
    // tree view would otherwise place them only at its next message, and a press arriving before
    // that would fall on no row and be lost.
    setRootItem (nullptr);
    root.clearSubItems();

    // release() hands each item to the root, which owns it until clearSubItems() deletes it at the
    // next rebuild.
    for (const auto& child : parameters)
        root.addSubItem (ControllerMapTreeItem::createFromNode (*this, child).release());

    if (openness != nullptr)
        root.restoreOpennessState (*openness);

    setRootItem (&root);
    // Possible only once the rows are back: with the root detached the content has no height to
    // scroll in.
    getViewport()->setViewPosition (viewPosition);

    ++numRebuilds;
    repaint();
}

bool ControllerMapTree::isAssignedToCurrentControl (const juce::String& controllableId, int parameterId) const
{
    auto* map = manager.getActiveMap();
    auto* control = currentControl.get();
    return map != nullptr && control != nullptr && map->hasAssignment (control, controllableId, parameterId);
}

void ControllerMapTree::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // Each message restarts the delay: messages at 0, 100 and 200 ms lead to one rebuild at about
    // 350 ms.
    startTimer (mapTreeRebuildDelayMs);
}

void ControllerMapTree::timerCallback()
{
    // A timer repeats until it is stopped, so this makes it fire once per burst.
    stopTimer();
    rebuild();
}
