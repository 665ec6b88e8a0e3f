#pragma once

#include "ui/options/AdvancedOptions.h"

/**
    The performance page: the processing-thread options, shown in the "Performance Options" tab of the
    audio and MIDI options and hidden in the stand-alone "Performance Monitor" window, which then shows
    the empty panel (the figures are the "Audio Performance" side panel's). Message thread only.
*/
class PerformanceMonitor  : public juce::Component
{
public:
    PerformanceMonitor (DataModule&, bool showAdvancedOptions);
    ~PerformanceMonitor() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    static constexpr const char* title = "Performance Monitor";

    /** Opens a monitor without the advanced options in a dialog that owns it, centred around the
        component, closed by Escape, with the look's own title bar and resizable; returns at once. */
    static juce::DialogWindow* launch (DataModule&, juce::Component* centreAround);

private:
    DataModule& dataModule;
    std::unique_ptr<AdvancedOptions> advancedOptions;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PerformanceMonitor)
};
