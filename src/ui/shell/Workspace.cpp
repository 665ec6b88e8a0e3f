#include "ui/shell/Workspace.h"
#include "app/ProjectIDs.h"
#include "ui/shell/UiComponent.h"

Workspace::Workspace (UiComponent& ui)
    : workspaceId ((juce::uint32) juce::Random::getSystemRandom().nextInt()),
      mainComponent (ui)
{
}

void Workspace::captureLayout()
{
    auto& windows = mainComponent.getPluginWindowManager();
    auto* current = windows.getCurrentViewSet();
    storedViewSetId = current != nullptr ? current->getId() : -1;
}

void Workspace::recall (bool recallViewSet)
{
    // The layout trees wait for the panels that fill them; the view set is what a recall changes now.
    if (recallViewSet && storedViewSetId >= 0)
        recallViewSetsWithId (mainComponent, storedViewSetId);
}

void Workspace::recallViewSetsWithId (UiComponent& ui, int viewSetId)
{
    auto& windows = ui.getPluginWindowManager();

    for (int i = 0; i < windows.getNumViewSets(); ++i)
        if (windows.getViewSet (i)->getId() == viewSetId)
            windows.recallViewSet (i);
}

void Workspace::writeToTree (juce::ValueTree& element) const
{
    element.setProperty (ProjectIDs::workspaceId, (juce::int64) workspaceId, nullptr);
    element.setProperty (ProjectIDs::workspaceName, name, nullptr);
    element.setProperty (ProjectIDs::storedViewSetId, storedViewSetId, nullptr);
    element.setProperty (ProjectIDs::viewMode, viewMode, nullptr);
    element.removeAllChildren (nullptr);

    for (const auto& tree : layoutTrees)
        element.appendChild (tree.createCopy(), nullptr);
}

void Workspace::readFromTree (const juce::ValueTree& element)
{
    workspaceId = (juce::uint32) (juce::int64) element.getProperty (ProjectIDs::workspaceId, (juce::int64) workspaceId);
    name = element.getProperty (ProjectIDs::workspaceName, name).toString();
    storedViewSetId = element.getProperty (ProjectIDs::storedViewSetId, storedViewSetId);
    viewMode = element.getProperty (ProjectIDs::viewMode, viewMode);
    layoutTrees.clear();

    for (const auto& tree : element)
        layoutTrees.add (tree.createCopy());
}
