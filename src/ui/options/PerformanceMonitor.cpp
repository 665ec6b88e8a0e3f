/*
 * Places the advanced options panel in a strip of 176 pixels at the top and fills the whole area
 * behind it with the panel's own background colour, so that a hidden panel leaves an even surface.
 */
#include "ui/options/PerformanceMonitor.h"
#include "ui/shell/DialogHelpers.h"

PerformanceMonitor::PerformanceMonitor (DataModule& dm, bool showAdvancedOptions)
    : dataModule (dm)
{
    advancedOptions = std::make_unique<AdvancedOptions> (dataModule);
    advancedOptions->setName ("advancedOptions");
    addDialogChild (*this, *advancedOptions);
    advancedOptions->setVisible (showAdvancedOptions);
    // Runs resized() at once, which uses advancedOptions, so the panel must exist by now.
    setSize (600, 600);
}

PerformanceMonitor::~PerformanceMonitor() = default;

void PerformanceMonitor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (AdvancedOptions::backgroundColour));
}

void PerformanceMonitor::resized()
{
    advancedOptions->setBounds (0, 0, getWidth(), 176);
}

juce::DialogWindow* PerformanceMonitor::launch (DataModule& dm, juce::Component* centreAround)
{
    return launchDialogAsync (title, std::make_unique<PerformanceMonitor> (dm, false), true, centreAround);
}
