#include "ui/plugins/PluginWindowManager.h"
#include "app/DataModule.h"
#include "processors/PluginContainer.h"
#include "processors/ProcessorManager.h"

PluginWindowManager::PluginWindowManager (DataModule& dm)
    : dataModule (dm)
{
    selection.addListener (&dataModule.getProcessorManager());

    addNewViewSet (false);
    recallViewSet (0);

    // View-set cues and workspaces of a new project name the first set by this id.
    currentViewSet->setId (1);
}

PluginWindowManager::~PluginWindowManager()
{
    currentViewSet = nullptr;
    viewSets.clear();
    selection.removeListener (&dataModule.getProcessorManager());
}

//==============================================================================
ViewSet* PluginWindowManager::addNewViewSet (bool recallIt)
{
    auto* set = viewSets.add (new ViewSet (*this));

    if (recallIt)
        recallViewSet (viewSets.indexOf (set));

    set->setName ("View Set " + juce::String (viewSets.size()));

    sendChangeMessage();
    sendActionMessage (ViewSetActionMessage::viewSetAdded);
    return set;
}

void PluginWindowManager::recallViewSet (int index)
{
    const auto numSets = viewSets.size();

    if (index == -1)
        index = 0;
    else if (index == numSets)
        index = numSets - 1;

    if (! juce::isPositiveAndBelow (index, numSets))
        return;

    auto* newSet = viewSets.getUnchecked (index);

    if (newSet == currentViewSet)
        return;

    if (auto* oldSet = currentViewSet)
    {
        const auto selected = selection.getSelectedItem (0);
        oldSet->setStoredSelection (selected);

        if (selection.getNumSelected() > 0)
            selection.deselectAll();

        handOverWindows (*newSet, *oldSet);
        oldSet->closeAllWindows();
    }

    currentViewSet = newSet;

    if (const auto stored = newSet->getStoredSelection(); stored != 0)
        selection.selectOnly (stored);

    newSet->showAllWindows();

    sendChangeMessage();
    sendActionMessage (ViewSetActionMessage::viewSetRecalled);
}

void PluginWindowManager::handOverWindows (ViewSet& newSet, ViewSet& oldSet)
{
    for (int i = 0; i < newSet.getNumItems(); ++i)
    {
        auto* newItem = newSet.getItem (i);

        if (auto* oldItem = oldSet.findItem (newItem->processorUid))
            oldItem->moveWindowTo (*newItem);
    }
}

void PluginWindowManager::clearViewSets()
{
    if (currentViewSet != nullptr)
        currentViewSet->closeAllWindows();

    sendChangeMessage();

    currentViewSet = nullptr;
    viewSets.clear();

    addNewViewSet (false);
    recallViewSet (0);

    sendChangeMessage();
    sendActionMessage (ViewSetActionMessage::viewSetsClear);
}

std::optional<juce::Rectangle<int>> PluginWindowManager::findStoredPosition (juce::uint32 uid) const
{
    for (auto* set : viewSets)
        if (auto* item = set->findItem (uid))
            if (item->x != 0 || item->y != 0)
                return juce::Rectangle<int> (item->x, item->y, item->width, item->height);

    return std::nullopt;
}

//==============================================================================
void PluginWindowManager::selectProcessor (juce::uint32 uid)
{
    if (uid != 0)
        selection.selectOnly (uid);
    else
        selection.deselectAll();
}

void PluginWindowManager::showPluginWindow (juce::uint32 uid)
{
    jassert (currentViewSet != nullptr);

    if (currentViewSet != nullptr)
        currentViewSet->setWindowVisible (uid, true);

    sendChangeMessage();
}

void PluginWindowManager::centrePluginWindow (juce::uint32 uid)
{
    if (currentViewSet == nullptr)
        return;

    currentViewSet->setWindowVisible (uid, true);

    if (auto* item = currentViewSet->findItem (uid); item != nullptr && item->hasWindow())
        item->getWindow()->setTopLeftPosition (item->getCentredPosition());
}

void PluginWindowManager::processorRemoved (VmProcessorBase& processor)
{
    if (dynamic_cast<PluginContainer*> (&processor) == nullptr)
        return;

    const auto uid = processor.getUid();
    selection.deselectAll();

    // A replaced plug-in's successor takes its uid, and with it its places in the sets.
    const auto replaced = uid == dataModule.getProcessorManager().getUidBeingReplaced();

    // The windows hold the plug-in's editor, which must go before the plug-in does.
    for (auto* set : viewSets)
    {
        if (set->getStoredSelection() == uid)
            set->setStoredSelection (0);

        if (! replaced)
            set->removeItems (uid);
        else
            for (int i = 0; i < set->getNumItems(); ++i)
                if (auto* item = set->getItem (i); item->processorUid == uid)
                    item->closeWindow();
    }

    selection.sendSynchronousChangeMessage();
}

void PluginWindowManager::togglePluginWindow (juce::uint32 uid)
{
    if (currentViewSet == nullptr)
        return;

    const auto* item = currentViewSet->findItem (uid);
    currentViewSet->setWindowVisible (uid, item == nullptr || ! item->hasWindow());

    sendChangeMessage();
}
