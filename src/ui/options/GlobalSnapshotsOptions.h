#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The "Global Snapshots" page of the program options: the filter a new plug-in gets in the existing
    global snapshots ("defaultGsFilterState": "UnFiltered", "Filtered" or "Chain") and whether a recall
    bypasses plug-ins the snapshot holds no data for ("gsDoBypassWhenNoData"). Two radio groups; a click
    writes the chosen value into the settings file, whose delayed save writes it to disk. A stored filter
    text that is none of the three (letter case counts) shows no choice. Message thread only.
*/
class GlobalSnapshotsOptions  : public juce::Component,
                                public juce::Button::Listener
{
public:
    GlobalSnapshotsOptions();
    ~GlobalSnapshotsOptions() override;

    void paint (juce::Graphics&) override {}
    void resized() override;
    void buttonClicked (juce::Button*) override;

private:
    juce::ToggleButton filterUnFiltered { "filterUnFiltered" };
    juce::Label globalSnapshotsLabel { "new label" };
    juce::Label newPluginFilterLabel { "new label" };
    juce::ToggleButton filterFiltered { "filterFiltered" };
    juce::ToggleButton filterChain { "filterChain" };
    juce::Label noDataLabel { "new label" };
    juce::ToggleButton isoButton { "isoButton" };
    juce::ToggleButton bypassButton { "bypassButton" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlobalSnapshotsOptions)
};
