#pragma once

#include "ui/options/AdvancedOptions.h"
#include "ui/panels/AudioPerformanceOverview.h"

/**
    The performance page. In the "Performance Options" tab of the audio and MIDI options it carries the
    processing-thread options; as the stand-alone "Performance Monitor" window it shows, in their place,
    what the audio performance panel shows (the load curve, the dropouts and their reset) and the
    current and peak load as figures, refreshed twice a second. Message thread only.
*/
class PerformanceMonitor  : public juce::Component,
                            private juce::Timer
{
public:
    PerformanceMonitor (DataModule&, bool showAdvancedOptions);
    ~PerformanceMonitor() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** What the timer shows: the tracker's load and peak load, in per cent of the buffer period. */
    void showLoad();

    static constexpr const char* title = "Performance Monitor";
    static constexpr int loadIntervalMs = 500;

    /** Opens a monitor without the advanced options in a dialog that owns it, centred around the
        component, closed by Escape, with the look's own title bar and resizable; returns at once. */
    static juce::DialogWindow* launch (DataModule&, juce::Component* centreAround);

private:
    void timerCallback() override                           { showLoad(); }

    DataModule& dataModule;
    std::unique_ptr<AdvancedOptions> advancedOptions;
    std::unique_ptr<AudioPerformanceOverview> overview;
    juce::Label loadLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PerformanceMonitor)
};
