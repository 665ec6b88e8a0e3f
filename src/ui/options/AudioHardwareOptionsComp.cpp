#include "ui/options/AudioHardwareOptionsComp.h"
#include "app/AppGlobals.h"
#include "app/DataModule.h"
#include "app/SettingsKeys.h"
#include "engine/AudioCore.h"
#include "ui/options/OptionsDialog.h"

namespace
{
    const juce::String offlineText ("When in offline mode, selection of audio device and devices settings are not saved with the project");
}

AudioHardwareOptionsComp::AudioHardwareOptionsComp (DataModule& dm)
    : audioCore (dm.getAudioCore()),
      dataModule (dm)
{
    const auto& types = audioCore.getAvailableDeviceTypes();

    if (types.size() >= 2)
    {
        deviceTypeBox = std::make_unique<juce::ComboBox>();
        OptionsDialog::setTestId (*deviceTypeBox, "deviceTypeBox");

        for (int i = 0; i < types.size(); ++i)
            deviceTypeBox->addItem (types.getUnchecked (i)->getTypeName(), i + 1);

        addAndMakeVisible (*deviceTypeBox);
        deviceTypeBox->addListener (this);

        deviceTypeLabel = std::make_unique<juce::Label> (juce::String(), "Audio device type:");
        deviceTypeLabel->setJustificationType (juce::Justification::centredRight);
        deviceTypeLabel->attachToComponent (deviceTypeBox.get(), true);
    }

    keepSampleRateToggle = std::make_unique<juce::ToggleButton> ("Don't change sample rate of device");
    OptionsDialog::setTestId (*keepSampleRateToggle, "keepSampleRateToggle");
    addAndMakeVisible (*keepSampleRateToggle);
    keepSampleRateToggle->addListener (this);

    offlineButton = std::make_unique<juce::TextButton> ("OfflineButton");
    OptionsDialog::setTestId (*offlineButton, offlineButton->getName());
    offlineButton->setButtonText ("Offline Mode");
    offlineButton->setTooltip (offlineText);
    addAndMakeVisible (*offlineButton);
    offlineButton->addListener (this);

    offlineLabel = std::make_unique<juce::Label> ("offlineLabel");
    OptionsDialog::setTestId (*offlineLabel, offlineLabel->getName());
    addAndMakeVisible (*offlineLabel);
    offlineLabel->setText (offlineText, juce::dontSendNotification);

    audioCore.addChangeListener (this);
    updateDeviceTypePanel();
}

AudioHardwareOptionsComp::~AudioHardwareOptionsComp()
{
    audioCore.removeChangeListener (this);
}

void AudioHardwareOptionsComp::updateDeviceTypePanel()
{
    const auto currentType = audioCore.getCurrentAudioDeviceType();

    if (deviceTypeBox != nullptr)
        deviceTypeBox->setText (currentType, juce::dontSendNotification);

    if (settingsPanel == nullptr || settingsPanelType != currentType)
    {
        settingsPanelType = currentType;
        settingsPanel = nullptr;

        const auto& types = audioCore.getAvailableDeviceTypes();
        const auto index = deviceTypeBox != nullptr ? deviceTypeBox->getSelectedId() - 1 : 0;

        if (auto* type = juce::isPositiveAndBelow (index, types.size()) ? types.getUnchecked (index) : nullptr)
        {
            settingsPanel = std::make_unique<AudioDeviceSettingsPanel> (*type, audioCore, channelLimits);
            addAndMakeVisible (*settingsPanel);
            settingsPanel->updateAllControls();
        }
    }

    updateOfflineModeButtons();
    resized();
}

void AudioHardwareOptionsComp::updateOfflineModeButtons()
{
    const auto offline = audioCore.offlineMode;
    const juce::String text (offline ? "Project is in offline mode" : "Enable Offline Mode");

    if (offlineButton->getButtonText() != text)
    {
        offlineButton->setButtonText (text);
        offlineButton->setColour (juce::TextButton::buttonColourId, juce::Colour (offline ? offlineColour : onlineColour));
    }

    const auto keepRate = appSettings != nullptr && appSettings->getBoolValue (SettingsKeys::slaveSampleRate, false);
    keepSampleRateToggle->setToggleState (keepRate, juce::dontSendNotification);
}

void AudioHardwareOptionsComp::resized()
{
    const auto w = getWidth();
    auto panelTop = 15, minimumTop = 47;

    if (deviceTypeBox != nullptr)
    {
        deviceTypeBox->setBounds (juce::roundToInt (0.35 * w), 15, (int) (0.42 * w), rowHeight);
        panelTop = minimumTop = 62;
    }

    auto y0 = minimumTop;

    if (settingsPanel != nullptr)
    {
        // The panel sets its own height while it lays itself out at this width.
        settingsPanel->setBounds (5, panelTop, w - 10, settingsPanel->getHeight());
        y0 = juce::jmax (settingsPanel->getBottom(), minimumTop);
    }

    const auto x = (float) w / 10.0f;
    keepSampleRateToggle->setBounds ((int) x, y0 + 10, 250, 24);
    offlineButton->setBounds ((int) (x + 10.0f), y0 + 48, 200, 35);
    offlineLabel->setBounds ((int) (x + 5.0f), y0 + 83, (int) ((float) w - 2.0f * x), 24);
}

void AudioHardwareOptionsComp::comboBoxChanged (juce::ComboBox* box)
{
    if (box != deviceTypeBox.get() || box == nullptr)
        return;

    const auto& types = audioCore.getAvailableDeviceTypes();
    const auto index = box->getSelectedId() - 1;

    if (! juce::isPositiveAndBelow (index, types.size()))
        return;

    settingsPanel = nullptr;
    audioCore.setCurrentAudioDeviceType (types.getUnchecked (index)->getTypeName(), true);
    updateDeviceTypePanel();
}

void AudioHardwareOptionsComp::changeListenerCallback (juce::ChangeBroadcaster*)
{
    updateDeviceTypePanel();
}

void AudioHardwareOptionsComp::buttonClicked (juce::Button* button)
{
    if (button == offlineButton.get())
    {
        // Decides what the next project save writes; nothing is saved here.
        audioCore.offlineMode = ! audioCore.offlineMode;
        updateOfflineModeButtons();
    }
    else if (button == keepSampleRateToggle.get() && appSettings != nullptr)
    {
        // Takes effect at the next start, when the stored device setup is restored.
        appSettings->setValue (SettingsKeys::slaveSampleRate, keepSampleRateToggle->getToggleState());
        appSettings->saveIfNeeded();
    }
}
