#include "ui/options/AudioDeviceSettingsPanel.h"
#include "engine/AudioCore.h"
#include "ui/options/OptionsDialog.h"
#include "ui/options/AudioHardwareOptionsComp.h"

namespace
{
    // A Windows driver that only ever fails in full duplex; never offered.
    const juce::String unusableDeviceName ("ASIO DirectX Full Duplex Driver");

    std::unique_ptr<juce::Label> makeStatusLabel (juce::Component& parent, const juce::String& name, const juce::String& testId,
                                                  const juce::String& text, float fontHeight, juce::Justification justification)
    {
        auto label = std::make_unique<juce::Label> (name, text);
        OptionsDialog::setTestId (*label, testId);
        label->setFont (juce::Font (fontHeight, juce::Font::plain));
        label->setJustificationType (justification);
        label->setEditable (false, false, false);
        label->setColour (juce::Label::textColourId, juce::Colours::white);
        label->setColour (juce::TextEditor::textColourId, juce::Colours::black);
        label->setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
        parent.addAndMakeVisible (*label);
        return label;
    }

    /** A box of that test-id with its caption attached on the left. */
    void createRow (juce::Component& parent, std::unique_ptr<juce::ComboBox>& box, std::unique_ptr<juce::Label>& label,
                    const juce::String& testId, const juce::String& caption)
    {
        box = std::make_unique<juce::ComboBox>();
        OptionsDialog::setTestId (*box, testId);
        parent.addAndMakeVisible (*box);
        label = std::make_unique<juce::Label> (juce::String(), caption);
        label->attachToComponent (box.get(), true);
    }

    std::unique_ptr<juce::TextButton> makeDeviceButton (juce::Component& parent, juce::Button::Listener& listener, const juce::String& testId,
                                                  const juce::String& text, const juce::String& tooltip)
    {
        auto button = std::make_unique<juce::TextButton> (text, tooltip);
        OptionsDialog::setTestId (*button, testId);
        parent.addAndMakeVisible (*button);
        button->addListener (&listener);
        return button;
    }

    /** A device's rate for durations; a device that reports none counts as running at 48000. */
    double getRateForDurations (juce::AudioIODevice& device)
    {
        const auto rate = device.getCurrentSampleRate();
        return rate > 0.0 ? rate : 48000.0;
    }
}

AudioDeviceSettingsPanel::AudioDeviceSettingsPanel (juce::AudioIODeviceType& type, AudioCore& core, Limits channelLimits)
    : deviceType (type),
      audioCore (core),
      limits (channelLimits)
{
    deviceType.scanForDevices();

    const auto right = juce::Justification::centredRight;
    statusLabel = makeStatusLabel (*this, "AudioStatusLabel", "AudioStatusLabel", "Status:", 15.0f, right);
    ioLabel = makeStatusLabel (*this, "AudioIOLabel", "AudioIOLabel", "I/O:", 15.0f, right);
    latencyLabel = makeStatusLabel (*this, "AudioLatencyLabel", "AudioLatencyLabel", "Reported Latency:", 15.0f, right);
    statusValueLabel = makeStatusLabel (*this, "labelStatusValue", "labelStatusValue", {}, 18.0f, juce::Justification::centredLeft);
    ioValueLabel = makeStatusLabel (*this, "new label", "ioValueLabel", {}, 15.0f, juce::Justification::topLeft);
    latencyValueLabel = makeStatusLabel (*this, "new label", "latencyValueLabel", {}, 15.0f, juce::Justification::topLeft);

    audioCore.addChangeListener (this);
}

AudioDeviceSettingsPanel::~AudioDeviceSettingsPanel()
{
    audioCore.removeChangeListener (this);
}

bool AudioDeviceSettingsPanel::isOwnClient (const juce::String& deviceName) const
{
    // The program's JACK MIDI client has ports, so JACK lists it, but its ports take no audio.
    auto& ports = audioCore.getMidiHandler().getPortLayer();
    return deviceType.getTypeName() == "JACK" && ports.isJackOpen() && deviceName == ports.getJackClientName();
}

void AudioDeviceSettingsPanel::addNamesToDeviceBox (juce::ComboBox& box, bool isInput)
{
    box.clear (juce::dontSendNotification);
    const auto names = deviceType.getDeviceNames (isInput);

    // The ids stay the names' positions, which findSelectedDeviceIndex() gives.
    for (int i = 0; i < names.size(); ++i)
        if (names[i] != unusableDeviceName && ! isOwnClient (names[i]))
            box.addItem (names[i], i + 1);

    box.addItem ("<< none >>", noDeviceId);
    box.setSelectedId (noDeviceId, juce::dontSendNotification);
}

int AudioDeviceSettingsPanel::findSelectedDeviceIndex (bool isInput) const
{
    const auto setup = audioCore.getAudioDeviceSetup();
    return deviceType.getDeviceNames (isInput).indexOf (isInput ? setup.inputDeviceName : setup.outputDeviceName);
}

void AudioDeviceSettingsPanel::selectCurrentDevices()
{
    if (outputDeviceBox != nullptr)
    {
        const auto index = findSelectedDeviceIndex (false);
        outputDeviceBox->setSelectedId (index >= 0 ? index + 1 : noDeviceId, juce::dontSendNotification);

        if (testButton != nullptr)
            testButton->setEnabled (index >= 0);
    }

    if (inputDeviceBox != nullptr)
    {
        const auto index = findSelectedDeviceIndex (true);
        inputDeviceBox->setSelectedId (index >= 0 ? index + 1 : noDeviceId, juce::dontSendNotification);
    }
}

void AudioDeviceSettingsPanel::updateAllControls()
{
    const auto separate = deviceType.hasSeparateInputsAndOutputs();

    if (limits.maxOutputChannels > 0 || ! separate)
    {
        if (outputDeviceBox == nullptr)
        {
            createRow (*this, outputDeviceBox, outputDeviceLabel, "audio-device-dropdown", separate ? "Output:" : "Device:");
            outputDeviceBox->setComponentID ("audio-device-dropdown");
            outputDeviceBox->addListener (this);

            if (limits.maxOutputChannels >= 1)
                testButton = makeDeviceButton (*this, *this, "testButton", "Play Test Tone", "Plays a test tone on all outputs");
        }

        addNamesToDeviceBox (*outputDeviceBox, false);
    }

    if (limits.maxInputChannels > 0 && separate)
    {
        if (inputDeviceBox == nullptr)
        {
            createRow (*this, inputDeviceBox, inputDeviceLabel, "inputDeviceBox", "Input:");
            inputDeviceBox->addListener (this);
            inputLevelMeter = std::make_unique<SimpleDeviceManagerInputLevelMeter> (audioCore);
            OptionsDialog::setTestId (*inputLevelMeter, "inputLevelMeter");
            addAndMakeVisible (*inputLevelMeter);
        }

        addNamesToDeviceBox (*inputDeviceBox, true);
    }

    selectCurrentDevices();
    updateControlPanelButton();

    auto* device = audioCore.getCurrentAudioDevice();

    if (device != nullptr && device->hasControlPanel())
    {
        if (resetDeviceButton == nullptr)
        {
            resetDeviceButton = makeDeviceButton (*this, *this, "resetDeviceButton", "Reset device",
                                            "Resets the audio interface - sometimes needed after changing a device's properties in its custom control panel");
            resized();
        }
    }
    else
    {
        resetDeviceButton = nullptr;
    }

    if (device != nullptr)
    {
        updateRateAndBufferRows (*device);
    }
    else
    {
        sampleRateLabel = nullptr;
        sampleRateBox = nullptr;
        bufferSizeLabel = nullptr;
        bufferSizeBox = nullptr;

        for (auto* box : { outputDeviceBox.get(), inputDeviceBox.get() })
            if (box != nullptr)
                box->setSelectedId (noDeviceId, juce::dontSendNotification);
    }

    for (auto* child : getChildren())
        child->sendLookAndFeelChange();

    resized();
    updateStatus (device);
}

void AudioDeviceSettingsPanel::updateRateAndBufferRows (juce::AudioIODevice& device)
{
    // Filled without notification, so the refresh itself changes no setup.
    const auto refill = [this] (std::unique_ptr<juce::ComboBox>& box, std::unique_ptr<juce::Label>& label,
                                const juce::String& testId, const juce::String& caption, auto&& fill)
    {
        if (box != nullptr)
        {
            box->clear (juce::dontSendNotification);
            box->removeListener (this);
        }
        else
        {
            createRow (*this, box, label, testId, caption);
        }

        fill (*box);
        box->addListener (this);
    };

    refill (sampleRateBox, sampleRateLabel, "sampleRateBox", "Sample rate:", [&device] (juce::ComboBox& box)
    {
        for (auto rate : device.getAvailableSampleRates())
            box.addItem (juce::String (juce::roundToInt (rate)) + " Hz", juce::roundToInt (rate));

        box.setSelectedId (juce::roundToInt (device.getCurrentSampleRate()), juce::dontSendNotification);
    });

    refill (bufferSizeBox, bufferSizeLabel, "bufferSizeBox", "Audio buffer size:", [&device] (juce::ComboBox& box)
    {
        const auto rate = getRateForDurations (device);

        for (auto size : device.getAvailableBufferSizes())
            box.addItem (juce::String (size) + " samples (" + juce::String (size * 1000.0 / rate, 1) + " ms)", size);

        box.setSelectedId (device.getCurrentBufferSizeSamples(), juce::dontSendNotification);
    });
}

void AudioDeviceSettingsPanel::updateStatus (juce::AudioIODevice* device)
{
    if (device == nullptr)
    {
        statusValueLabel->setText ("No Audio Device", juce::dontSendNotification);
        statusValueLabel->setColour (juce::Label::textColourId, juce::Colour (inactiveColour));
        ioValueLabel->setText ({}, juce::dontSendNotification);
        latencyValueLabel->setText ({}, juce::dontSendNotification);
        return;
    }

    const auto playing = device->isPlaying();
    statusValueLabel->setText (playing ? "Audio Device is active" : "Stopped", juce::dontSendNotification);
    statusValueLabel->setColour (juce::Label::textColourId, juce::Colour (playing ? activeColour : inactiveColour));

    ioValueLabel->setText (juce::String (device->getOutputChannelNames().size()) + " outputs available, "
                             + juce::String (device->getActiveOutputChannels().countNumberOfSetBits()) + " activated\n"
                             + juce::String (device->getInputChannelNames().size()) + " inputs available, "
                             + juce::String (device->getActiveInputChannels().countNumberOfSetBits()) + " activated",
                           juce::dontSendNotification);

    const auto rate = getRateForDurations (*device);
    const auto inMs = device->getInputLatencyInSamples() * 1000.0 / rate;
    const auto outMs = device->getOutputLatencyInSamples() * 1000.0 / rate;
    latencyValueLabel->setText ("Inputs > Velmora: " + juce::String (inMs, 2) + " ms\nVelmora > Outputs: "
                                  + juce::String (outMs, 2) + " ms",
                                juce::dontSendNotification);
}

void AudioDeviceSettingsPanel::updateControlPanelButton()
{
    controlPanelButton = nullptr;

    if (auto* device = audioCore.getCurrentAudioDevice(); device != nullptr && device->hasControlPanel())
        controlPanelButton = makeDeviceButton (*this, *this, "controlPanelButton", "Control panel", "Opens the device's own control panel");

    resized();
}

void AudioDeviceSettingsPanel::applySetup (juce::AudioDeviceManager::AudioDeviceSetup& setup)
{
    const auto error = audioCore.setAudioDeviceSetup (setup, true);

    // The setup the manager kept stays; the change messages that follow refresh the panel.
    if (error.isNotEmpty())
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon,
                                                "Error when trying to open audio device!", error, "OK");
}

void AudioDeviceSettingsPanel::comboBoxChanged (juce::ComboBox* box)
{
    if (box == nullptr)
        return;

    auto setup = audioCore.getAudioDeviceSetup();

    if (box == outputDeviceBox.get() || box == inputDeviceBox.get())
    {
        const auto chosenName = [] (juce::ComboBox* deviceBox, const juce::String& present)
        {
            if (deviceBox == nullptr)
                return present;

            return deviceBox->getSelectedId() < 0 ? juce::String() : deviceBox->getText();
        };

        setup.outputDeviceName = chosenName (outputDeviceBox.get(), setup.outputDeviceName);
        setup.inputDeviceName = chosenName (inputDeviceBox.get(), setup.inputDeviceName);

        if (! deviceType.hasSeparateInputsAndOutputs())
            setup.inputDeviceName = setup.outputDeviceName;

        if (box == inputDeviceBox.get())
            setup.useDefaultInputChannels = true;
        else
            setup.useDefaultOutputChannels = true;

        applySetup (setup);
        selectCurrentDevices();
        updateControlPanelButton();
        resized();
    }
    else if (box == sampleRateBox.get())
    {
        const auto rate = box->getSelectedId();

        if (rate >= 1 && rate != setup.sampleRate)
        {
            setup.sampleRate = rate;
            applySetup (setup);
        }
    }
    else if (box == bufferSizeBox.get())
    {
        if (box->getSelectedId() > 0)
        {
            setup.bufferSize = box->getSelectedId();
            applySetup (setup);
        }
    }
}

void AudioDeviceSettingsPanel::buttonClicked (juce::Button* button)
{
    if (button == testButton.get())
    {
        audioCore.playTestSound();
    }
    else if (button == controlPanelButton.get())
    {
        auto* device = audioCore.getCurrentAudioDevice();

        if (device == nullptr)
            return;

        // The program's windows take no input while the device's own panel is up.
        juce::Component blocker ("Control Panel");
        blocker.setOpaque (true);
        blocker.addToDesktop (0);
        blocker.enterModalState();
        const auto mayHaveChanged = device->showControlPanel();
        blocker.exitModalState (0);
        blocker.removeFromDesktop();

        if (mayHaveChanged)
        {
            audioCore.closeAudioDevice();
            audioCore.restartLastAudioDevice();
            getTopLevelComponent()->toFront (true);
        }
    }
    else if (button == resetDeviceButton.get())
    {
        audioCore.closeAudioDevice();
        audioCore.restartLastAudioDevice();
    }
}

void AudioDeviceSettingsPanel::changeListenerCallback (juce::ChangeBroadcaster*)
{
    updateAllControls();
}

int AudioDeviceSettingsPanel::getRowHeight() const
{
    auto* page = findParentComponentOfClass<AudioHardwareOptionsComp>();
    return page != nullptr ? page->getRowHeight() : 0;
}

void AudioDeviceSettingsPanel::resized()
{
    const auto h = getRowHeight();

    if (h <= 0)
        return;

    const auto s = h / 4;
    const auto w = getWidth();
    const auto x0 = juce::roundToInt (0.35 * w);
    const auto c = juce::roundToInt (0.6 * w);
    auto y = 0;

    if (outputDeviceBox != nullptr)
    {
        juce::Rectangle<int> row (x0, y, c, h);

        if (testButton != nullptr)
        {
            testButton->setBounds (row.removeFromRight (juce::jmin (c, testButton->getBestWidthForHeight (h))));
            row.removeFromRight (s);
        }

        outputDeviceBox->setBounds (row);
        y += h + s;
    }

    if (inputDeviceBox != nullptr)
    {
        juce::Rectangle<int> row (x0, y, c, h);
        inputLevelMeter->setBounds (row.removeFromRight (testButton != nullptr ? testButton->getWidth() : c / 6));
        row.removeFromRight (s);
        inputDeviceBox->setBounds (row);
        y += h + s;
    }

    y += 2 * s;

    for (auto* box : { sampleRateBox.get(), bufferSizeBox.get() })
    {
        if (box != nullptr)
        {
            box->setBounds (x0, y, c, h);
            y += h + s;
        }
    }

    y += s;

    if (controlPanelButton != nullptr || resetDeviceButton != nullptr)
    {
        auto x = x0;

        if (controlPanelButton != nullptr)
        {
            controlPanelButton->setBounds (x, y, controlPanelButton->getBestWidthForHeight (h), h);
            x = controlPanelButton->getRight() + s;
        }

        if (resetDeviceButton != nullptr)
            resetDeviceButton->setBounds (x, y, juce::jmin (resetDeviceButton->getBestWidthForHeight (h), x0 + c - x), h);

        y += h + s;
    }

    const auto x = x0 / 4;
    statusLabel->setBounds (x, y, 150, 24);
    ioLabel->setBounds (x, y + 40, 150, 24);
    latencyLabel->setBounds (x, y + 80, 150, 24);
    statusValueLabel->setBounds (x + 158, y, 272, 24);
    ioValueLabel->setBounds (x + 158, y + 40, 272, 32);
    latencyValueLabel->setBounds (x + 158, y + 80, 272, 32);

    if (getHeight() != y + 170)
        setSize (w, y + 170);
}
