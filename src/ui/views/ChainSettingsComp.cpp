#include "ui/views/ChainSettingsComp.h"

#include "app/DataModule.h"
#include "engine/AudioCore.h"
#include "engine/AudioHardwareProcessor.h"
#include "engine/Router.h"
#include "ui/shell/DialogHelpers.h"

namespace
{
    constexpr int maxNewChains = 16;
    constexpr int numDelayGroups = 8;
    constexpr int rowHeight = 28;
    constexpr int labelWidth = 150;
    constexpr int controlWidth = 220;
    constexpr int margin = 10;

    // Combo box ids start at 1; the first entry of the channel boxes stands for "no channel" (-1).
    constexpr int notSelectedId = 1;

    int channelToId (int channel)      { return channel < 0 ? notSelectedId : channel + 2; }
    int idToChannel (int id)           { return id <= notSelectedId ? -1 : id - 2; }
}

ChainSettingsComp::ChainSettingsComp (const ProcessorChain::ChainSettings& s, DataModule* dataModule, bool newChain, Callback callback)
    : settings (s), isNewChain (newChain), onConfirm (std::move (callback))
{
    nameEditor.setText (settings.name, false);
    addRow ("Name", nameEditor, "chain-settings-name");

    if (isNewChain)
    {
        for (int n = 1; n <= maxNewChains; ++n)
            numChainsBox.addItem (juce::String (n), n);

        numChainsBox.setSelectedId (juce::jlimit (1, maxNewChains, settings.numChains), juce::dontSendNotification);
        addRow ("Number of chains", numChainsBox, "chain-settings-count");

        int numInputs = 0, numOutputs = 0;

        if (dataModule != nullptr)
        {
            auto& router = dataModule->getAudioCore().getRouter();
            numInputs = router.getHardwareInput()->getTotalNumOutputChannels();
            numOutputs = router.getHardwareOutput()->getTotalNumInputChannels();
        }

        fillChannelBox (inputBox, numInputs, "Input ", settings.firstInputChannel);
        addRow ("First input", inputBox, "chain-settings-input");
        fillChannelBox (outputBox, numOutputs, "Output ", settings.firstOutputChannel);
        addRow ("First output", outputBox, "chain-settings-output");
    }
    else
    {
        delayModeBox.addItemList ({ "Off", "Time align", "Manual" }, 1);
        delayModeBox.setSelectedId (settings.delayMode + 1, juce::dontSendNotification);
        addRow ("Delay", delayModeBox, "chain-settings-delay-mode");

        manualDelaySlider.setSliderStyle (juce::Slider::LinearBar);
        manualDelaySlider.setRange (0.0, 1000.0, 0.1);
        manualDelaySlider.setTextValueSuffix (" ms");
        manualDelaySlider.setValue (settings.manualDelayMs, juce::dontSendNotification);
        addRow ("Manual delay", manualDelaySlider, "chain-settings-manual-delay");
    }

    groupBox.addItem ("None", 1);

    for (int group = 1; group <= numDelayGroups; ++group)
        groupBox.addItem ("Group " + juce::String (group), group + 1);

    groupBox.setSelectedId (isNewChain && settings.delayMode != ProcessorChain::delayAutomatic ? 1 : settings.delayGroup + 1,
                            juce::dontSendNotification);
    addRow ("Time-align group", groupBox, "chain-settings-group");

    muteAffectsInputButton.setToggleState (settings.muteAffectsInput, juce::dontSendNotification);
    addRow ({}, muteAffectsInputButton, "chain-settings-mute-input");

    for (auto* button : { &okButton, &cancelButton })
        addAndMakeVisible (button);

    okButton.getProperties().set ("test-id", "chain-settings-ok");
    cancelButton.getProperties().set ("test-id", "chain-settings-cancel");
    okButton.onClick = [this] { close (true); };
    cancelButton.onClick = [this] { close (false); };

    setSize (labelWidth + controlWidth + 3 * margin, (rows.size() + 1) * (rowHeight + margin) + margin);
}

ChainSettingsComp::~ChainSettingsComp() = default;

void ChainSettingsComp::addRow (const juce::String& labelText, juce::Component& control, const juce::String& testId)
{
    auto* label = labels.add (new juce::Label ({}, labelText));
    label->attachToComponent (&control, true);
    control.getProperties().set ("test-id", testId);
    addAndMakeVisible (control);
    rows.add (&control);
}

void ChainSettingsComp::fillChannelBox (juce::ComboBox& box, int numChannels, const juce::String& prefix, int selected)
{
    box.addItem ("Not Selected", notSelectedId);

    for (int channel = 0; channel < numChannels; ++channel)
        box.addItem (prefix + juce::String (channel + 1), channelToId (channel));

    box.setSelectedId (juce::isPositiveAndBelow (selected, numChannels) ? channelToId (selected) : notSelectedId,
                       juce::dontSendNotification);
}

ProcessorChain::ChainSettings ChainSettingsComp::getEditedSettings() const
{
    auto edited = settings;
    edited.name = nameEditor.getText();
    edited.muteAffectsInput = muteAffectsInputButton.getToggleState();

    const auto group = groupBox.getSelectedId() - 1;

    if (isNewChain)
    {
        edited.numChains = numChainsBox.getSelectedId();
        edited.inputNodeId = AudioEngine::Router::hardwareInputNodeId;
        edited.outputNodeId = AudioEngine::Router::hardwareOutputNodeId;
        edited.firstInputChannel = idToChannel (inputBox.getSelectedId());
        edited.firstOutputChannel = idToChannel (outputBox.getSelectedId());

        // Joining a group is what time alignment means for a new chain.
        if (group > 0)
        {
            edited.delayMode = ProcessorChain::delayAutomatic;
            edited.delayGroup = group;
        }
    }
    else
    {
        edited.delayMode = delayModeBox.getSelectedId() - 1;
        edited.manualDelayMs = (float) manualDelaySlider.getValue();
        edited.delayGroup = group;
    }

    return edited;
}

void ChainSettingsComp::close (bool confirmed)
{
    if (confirmed && onConfirm != nullptr)
        onConfirm (getEditedSettings());

    closeDialogOf (*this, confirmed ? 1 : 0);
}

void ChainSettingsComp::resized()
{
    auto area = getLocalBounds().reduced (margin);

    for (auto* row : rows)
    {
        row->setBounds (area.removeFromTop (rowHeight).withTrimmedLeft (labelWidth).withWidth (controlWidth));
        area.removeFromTop (margin);
    }

    auto buttons = area.removeFromTop (rowHeight);
    cancelButton.setBounds (buttons.removeFromRight (80));
    buttons.removeFromRight (margin);
    okButton.setBounds (buttons.removeFromRight (80));
}
