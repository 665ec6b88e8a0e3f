#include "ui/options/PerformanceMonitor.h"
#include "app/DataModule.h"
#include "engine/AudioCore.h"
#include "ui/shell/DialogHelpers.h"

namespace
{
    constexpr int loadLabelHeight = 24;
}

PerformanceMonitor::PerformanceMonitor (DataModule& dm, bool showAdvancedOptions)
    : dataModule (dm)
{
    advancedOptions = std::make_unique<AdvancedOptions> (dataModule);
    advancedOptions->setName ("advancedOptions");
    addDialogChild (*this, *advancedOptions);
    advancedOptions->setVisible (showAdvancedOptions);

    // The options tab has the figures in the side panel beside it; the window alone would be empty.
    if (! showAdvancedOptions)
    {
        overview = std::make_unique<AudioPerformanceOverview> (dataModule.getAudioCore().getProcessingTimeTracker());
        addAndMakeVisible (*overview);

        loadLabel.getProperties().set ("test-id", "loadLabel");
        loadLabel.setFont (juce::Font (15.0f));
        addAndMakeVisible (loadLabel);

        overview->showDropouts();
        showLoad();
        startTimer (loadIntervalMs);
    }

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

    if (overview != nullptr)
    {
        auto area = getLocalBounds();
        loadLabel.setBounds (area.removeFromTop (loadLabelHeight).reduced (4, 0));
        overview->setBounds (area);
    }
}

void PerformanceMonitor::showLoad()
{
    const auto& tracker = dataModule.getAudioCore().getProcessingTimeTracker();
    const auto percent = [] (double share) { return juce::String (juce::roundToInt (share * 100.0)) + " %"; };

    loadLabel.setText ("Processing load: " + percent (tracker.load) + " of the buffer period, peak "
                           + percent (tracker.peakLoad),
                       juce::dontSendNotification);
}

juce::DialogWindow* PerformanceMonitor::launch (DataModule& dm, juce::Component* centreAround)
{
    return launchDialogAsync (title, std::make_unique<PerformanceMonitor> (dm, false), true, centreAround);
}
