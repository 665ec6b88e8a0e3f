#include "ui/panels/PropertiesPanelBase.h"

#include "app/AppGlobals.h"

PropertiesPanelBase::PropertiesPanelBase (DataModule& dm)
    : dataModule (dm)
{
    setOpaque (true);

    if (commandManager != nullptr)
    {
        keyMappings = commandManager->getKeyMappings();
        addKeyListener (keyMappings);
    }
}

PropertiesPanelBase::~PropertiesPanelBase()
{
    if (keyMappings != nullptr)
        removeKeyListener (keyMappings);
}

void PropertiesPanelBase::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (backgroundColour));
}
