/*
 * Shows the type manager's recent types as cells of a one-column grid. The strip stays empty until
 * refresh() is called, which rebuilds the cells and lays them out; a change message from the grid
 * closes the call-out box around the strip.
 */
#include "ui/library/RecentPluginsComp.h"

#include "processors/PluginTypeManager.h"

RecentPluginsComp::RecentPluginsComp (PluginTypeManager& types)
    : typeManager (types),
      grid (std::make_unique<PluginGrid>()),
      label (std::make_unique<juce::Label> ("recentLabel", "Recent:"))
{
    grid->setName ("plugList");
    grid->getProperties().set ("test-id", "recentList");
    grid->addChangeListener (this);
    addAndMakeVisible (*grid);

    label->setFont (18.0f);
    label->setJustificationType (juce::Justification::centredLeft);
    label->setColour (juce::Label::textColourId, juce::Colours::white);
    label->setBounds (1, 0, 150, 24);
    addAndMakeVisible (*label);
}

RecentPluginsComp::~RecentPluginsComp()
{
    grid->removeChangeListener (this);
}

void RecentPluginsComp::refresh()
{
    const auto recent = typeManager.getRecentPlugins();

    // Backwards, because a deleted child leaves its parent and shifts the indexes of those after
    // it.
    for (int i = grid->getNumChildComponents(); --i >= 0;)
        delete grid->getChildComponent (i);

    for (const auto& identifier : recent)
        if (auto type = typeManager.getKnownPlugins().getTypeForIdentifierString (identifier))
            grid->addPlugin (std::move (type));

    resized();
}

void RecentPluginsComp::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff313131));
}

void RecentPluginsComp::resized()
{
    grid->setBounds (1, 22, getWidth() - 2, getHeight() - 23);
    grid->cellWidth = juce::jmax (1, grid->getWidth() - 2);
    // Called directly because setBounds does not call it when the size is unchanged, as after
    // refresh() has only swapped the cells.
    grid->resized();
}

void RecentPluginsComp::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // Outside a call-out box there is nothing to close.
    if (auto* box = findParentComponentOfClass<juce::CallOutBox>())
        box->exitModalState (0);
}
