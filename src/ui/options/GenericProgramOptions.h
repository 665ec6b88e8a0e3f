#pragma once

#include "ui/options/OptionPageHelpers.h"

/**
    The "General" page of the program options: start-up, project loading, plug-in windows, the tempo
    tapper and plug-in menu images. It shows the stored settings of the moment it is built (a missing key
    shows what the program does without it) and stores nothing until the user changes something: a toggle
    writes its key and saves the settings file at once, the tap count goes out with the file's delayed
    save. Message thread only.
*/
class GenericProgramOptions  : public juce::Component,
                               public juce::Button::Listener,
                               public juce::Slider::Listener
{
public:
    GenericProgramOptions();
    ~GenericProgramOptions() override;

    void resized() override;
    void buttonClicked (juce::Button*) override;
    void sliderValueChanged (juce::Slider*) override;

private:
    StoredToggles getStoredToggles();
    void updateDependentToggles();

    juce::ToggleButton openLastProject { "openLastProject" };
    juce::ToggleButton abortLastProject { "abortLastProject" };
    juce::ToggleButton minimizeOnStartUp { "minimizeOnStartUp" };
    juce::Slider tapCountSlider { "new slider" };
    juce::ToggleButton useAllTapsButton { "useAllTapsButton" };
    juce::Label tapLabel { "tapLabel" };
    juce::ToggleButton resetAudioDevice { "resetAudioDevice" };
    juce::ToggleButton pluginWindowsToTop { "pluginWindowsToTop" };
    juce::ToggleButton openPluginWindows { "openPluginWindows" };
    juce::ToggleButton forceSnapshotsBtn { "forceSnapshotsBtn" };
    juce::ToggleButton snapshotsInChainUiBtn { "snapshotsInChainUiBtn" };
    juce::Label lblSectionGeneric { "lblSectionGeneric" };
    juce::Label lblSectionPluginWindow { "lblSectionPluginWindow" };
    juce::Label lblTapTempo { "lblTapTempo" };
    juce::Label lblThumnails { "lblThumnails" };
    juce::ToggleButton createThumbnails { "createThumbnails" };
    juce::ToggleButton shareThumbnails { "shareThumbnails" };
    juce::ToggleButton loadAudioDeviceSettingsButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GenericProgramOptions)
};
