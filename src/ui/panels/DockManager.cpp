/*
 * Lays out the two dock areas and the centre, and keeps the panels that the areas show. Area
 * widths depend on panels, expansion and drag state, so resized() must run again when one of these
 * changes. A new panel has no parent until it is docked or floated.
 */
#include "ui/panels/DockManager.h"

DockManager::DockManager()
{
    addAndMakeVisible (leftArea);
    addAndMakeVisible (rightArea);
}

DockManager::~DockManager()
{
    // Deletes the panels while both areas still exist, since panels and areas hold pointers to
    // each other.
    panels.clear();
}

DockablePanelComponent* DockManager::createPanel (juce::Component* content, const juce::Drawable* icon,
                                                  int panelId, const juce::String& title)
{
    return panels.add (new DockablePanelComponent (*this, content, icon, panelId, title));
}

void DockManager::setCentreComponent (juce::Component* newCentre)
{
    if (centreComponent != nullptr)
        removeChildComponent (centreComponent);

    centreComponent = newCentre;

    if (centreComponent != nullptr)
        addAndMakeVisible (centreComponent);

    // Called directly because this component's own size has not changed, and the new centre still
    // needs its bounds.
    resized();
}

int DockManager::getAreaWidth (const DockAreaComponent& area)
{
    if (area.getPanels().isEmpty() && ! area.isDragHovering())
        return DockAreaComponent::emptyWidth;

    return area.isExpanded() ? DockAreaComponent::expandedWidth : DockAreaComponent::contractedWidth;
}

void DockManager::resized()
{
    // For example, at a width of 1000 with panels in an expanded left area and an empty right one:
    // 224, 5 and 1000 - 224 - 5 = 771 for the centre.
    const auto leftWidth = getAreaWidth (leftArea);
    const auto rightWidth = getAreaWidth (rightArea);
    const auto centreWidth = getWidth() - leftWidth - rightWidth;

    leftArea.setBounds (0, 0, leftWidth, getHeight());
    rightArea.setBounds (getWidth() - rightWidth, 0, rightWidth, getHeight());

    const auto topHeight = topComponent != nullptr ? topComponent->getHeight() : 0;

    if (topComponent != nullptr)
        topComponent->setBounds (leftWidth, 0, centreWidth, topHeight);

    if (centreComponent != nullptr)
        centreComponent->setBounds (leftWidth, topHeight, centreWidth, getHeight() - topHeight);
}
