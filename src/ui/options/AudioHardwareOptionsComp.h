#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/options/AudioDeviceSettingsPanel.h"

class AudioCore;
class DataModule;

/**
    The "Audio Device Settings" page: the audio device type (a box only when there are two or more
    types), the device panel of the current type, the project's offline mode and the choice of keeping
    the device's own sample rate at the next start ("SlaveSampleRate" in "settings.xml").

    It follows every change message of the audio core; the panel is rebuilt only when the device type
    changes. Message thread only.
*/
class AudioHardwareOptionsComp  : public juce::Component,
                                  public juce::ComboBox::Listener,
                                  public juce::ChangeListener,
                                  public juce::Button::Listener
{
public:
    explicit AudioHardwareOptionsComp (DataModule&);
    ~AudioHardwareOptionsComp() override;

    /** Brings the type box and the panel in line with the audio core's current device type. */
    void updateDeviceTypePanel();

    /** Brings the offline button and the sample-rate toggle in line with the flag and the setting. */
    void updateOfflineModeButtons();

    void paint (juce::Graphics&) override {}
    void resized() override;

    void comboBoxChanged (juce::ComboBox*) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void buttonClicked (juce::Button*) override;

    /** The height of every combo-box row, also of the panel's rows. */
    int getRowHeight() const noexcept                       { return rowHeight; }

    /** The panel of the current type, or null when there is no device type. */
    AudioDeviceSettingsPanel* getSettingsPanel() const noexcept  { return settingsPanel.get(); }

    static constexpr juce::uint32 offlineColour = 0xffff097a;
    static constexpr juce::uint32 onlineColour = 0xff3c3c3c;

private:
    AudioCore& audioCore;
    std::unique_ptr<juce::ComboBox> deviceTypeBox;
    std::unique_ptr<juce::Label> deviceTypeLabel;
    std::unique_ptr<AudioDeviceSettingsPanel> settingsPanel;
    std::unique_ptr<juce::TextButton> offlineButton;
    std::unique_ptr<juce::ToggleButton> keepSampleRateToggle;
    std::unique_ptr<juce::Label> offlineLabel;
    juce::String settingsPanelType;
    const int rowHeight = 24;
    DataModule& dataModule;
    const AudioDeviceSettingsPanel::Limits channelLimits { 256, 256 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioHardwareOptionsComp)
};
