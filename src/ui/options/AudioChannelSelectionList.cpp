#include "ui/options/AudioChannelSelectionList.h"
#include "engine/AudioCore.h"
#include "engine/AudioHardwareProcessor.h"
#include "engine/Router.h"
#include "ui/look/DeviceTableLook.h"
#include "ui/options/OptionsPageParts.h"
#include "ui/shell/tableEditLabel.h"


AudioChannelSelectionList::AudioChannelSelectionList (AudioCore& core, int dir)
    : juce::TableListBox ({}, nullptr),
      audioCore (core),
      direction (dir),
      model (std::make_unique<ChannelListModel> (core, dir, *this))
{
    setModel (model.get());
    setMultipleSelectionEnabled (true);

    getHeader().setPopupMenuActive (false);
    OptionsPageParts::addColumn (*this, "Use", useColumn, 32, 32);
    OptionsPageParts::addColumn (*this, "User Label", userLabelColumn, 220, 50);
    OptionsPageParts::addColumn (*this, "Device Label", deviceLabelColumn, 220, 50);

    addMouseListener (&selectionAtPress, true);
    audioCore.addChangeListener (this);

    // The names and labels of a new device are known only once the audio core has followed the
    // device change, which it announces through the hardware nodes.
    getHardwareNode().addChangeListener (this);
    updateContent();
}

AudioChannelSelectionList::~AudioChannelSelectionList()
{
    getHardwareNode().removeChangeListener (this);
    audioCore.removeChangeListener (this);
    removeMouseListener (&selectionAtPress);
    setModel (nullptr);
}

void AudioChannelSelectionList::enableAllChannels()
{
    if (auto* device = audioCore.getCurrentAudioDevice())
    {
        const auto isInput = direction == inputs;
        const auto numChannels = (isInput ? device->getInputChannelNames() : device->getOutputChannelNames()).size()
                                   + (isInput ? audioCore.numVirtualInputs : audioCore.numVirtualOutputs);
        juce::BigInteger channels;
        channels.setRange (0, numChannels, true);
        applyDeviceChannels (audioCore, channels, isInput);
    }

    repaint();
}

void AudioChannelSelectionList::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // Rows whose number stays are not repainted by the update: their device names would stay old.
    updateContent();
    repaint();
}

AudioEngine::AudioHardwareProcessor& AudioChannelSelectionList::getHardwareNode() const
{
    auto& router = audioCore.getRouter();
    return *(direction == inputs ? router.getHardwareInput() : router.getHardwareOutput());
}

void AudioChannelSelectionList::applyDeviceChannels (AudioCore& core, juce::BigInteger channels, bool isInput)
{
    auto* device = core.getCurrentAudioDevice();
    const auto numDeviceChannels = (isInput ? device->getInputChannelNames() : device->getOutputChannelNames()).size();
    const auto numDeviceBits = channels.getBitRange (0, numDeviceChannels).countNumberOfSetBits();

    auto setup = core.getAudioDeviceSetup();
    (isInput ? setup.inputChannels : setup.outputChannels) = channels;
    (isInput ? setup.useDefaultInputChannels : setup.useDefaultOutputChannels) = false;

    // The recorded count is the set bits within the device's own channels plus every virtual channel,
    // for "Enable All" and a selection alike: counting the bits of virtual rows too would count a
    // selected virtual channel twice, and a count taken from the device alone after one was switched
    // off would lose a virtual channel, and its label, at the next load.
    (isInput ? core.requiredInputs : core.requiredOutputs) = numDeviceBits + (isInput ? core.numVirtualInputs : core.numVirtualOutputs);

    // The device restarts, and the change that follows rebuilds the names and the hardware nodes.
    core.setAudioDeviceSetup (setup, true);
}

juce::SparseSet<int> AudioChannelSelectionList::getSelectionForClick() const
{
    return selectionAtPress.rows.isEmpty() ? getSelectedRows() : selectionAtPress.rows;
}

//==============================================================================
AudioChannelSelectionList::ChannelListModel::ChannelListModel (AudioCore& core, int dir, AudioChannelSelectionList& list)
    : audioCore (core),
      direction (dir),
      owner (list)
{
}

int AudioChannelSelectionList::ChannelListModel::getNumDeviceChannels() const
{
    auto* device = audioCore.getCurrentAudioDevice();

    if (device == nullptr)
        return 0;

    return (isInput() ? device->getInputChannelNames() : device->getOutputChannelNames()).size();
}

bool AudioChannelSelectionList::ChannelListModel::isChannelActive (int row) const
{
    return isInput() ? audioCore.isInputChannelActive (row) : audioCore.isOutputChannelActive (row);
}

juce::String AudioChannelSelectionList::ChannelListModel::getDeviceLabel (int row) const
{
    if (row < getNumDeviceChannels())
    {
        auto* device = audioCore.getCurrentAudioDevice();
        return (isInput() ? device->getInputChannelNames() : device->getOutputChannelNames())[row];
    }

    return "Virtual " + juce::String (row + 1);
}

int AudioChannelSelectionList::ChannelListModel::getNumRows()
{
    if (direction != inputs && direction != outputs)
        return 0;

    return getNumDeviceChannels() + (isInput() ? audioCore.numVirtualInputs : audioCore.numVirtualOutputs);
}

void AudioChannelSelectionList::ChannelListModel::paintRowBackground (juce::Graphics& g, int, int width, int height, bool rowIsSelected)
{
    DeviceTableLook::paintRowBackground (g, width, height, rowIsSelected);
}

void AudioChannelSelectionList::ChannelListModel::paintCell (juce::Graphics& g, int row, int column, int width, int height, bool rowIsSelected)
{
    g.setFont (DeviceTableLook::fontHeight);
    g.setColour (DeviceTableLook::textColourFor (rowIsSelected));

    if (column == useColumn)
    {
        if (isChannelActive (row))
            DeviceTableLook::drawUseTick (g, 6.0f, 5.0f);
    }
    else if (column == deviceLabelColumn)
    {
        g.drawText (getDeviceLabel (row), 0, 0, width, height, juce::Justification::centredLeft, true);
    }
}

juce::Component* AudioChannelSelectionList::ChannelListModel::refreshComponentForCell (int row, int column, bool isRowSelected,
                                                                                     juce::Component* existingComponentToUpdate)
{
    if (column != userLabelColumn)
    {
        delete existingComponentToUpdate;
        return nullptr;
    }

    auto* label = DeviceTableLook::prepareLabelCell (existingComponentToUpdate, *this, row, column, isRowSelected);
    label->setText (audioCore.getChannelName (row, isInput()), juce::dontSendNotification);
    return label;
}

void AudioChannelSelectionList::ChannelListModel::cellClicked (int row, int column, const juce::MouseEvent&)
{
    if (column != useColumn)
        return;

    const auto selection = owner.getSelectionForClick();
    const auto active = ! isChannelActive (row);

    if (selection.contains (row))
    {
        // The table has narrowed the selection to the clicked row by now; the user meant all of it.
        owner.setSelectedRows (selection, juce::dontSendNotification);
        setSelectedChannelsActive (active);
    }
    else if (isInput())
    {
        audioCore.setInputChannelActive (row, active);
    }
    else
    {
        audioCore.setOutputChannelActive (row, active);
    }

    owner.repaint();
}

void AudioChannelSelectionList::ChannelListModel::labelTextChanged (juce::Label* label)
{
    auto* cellLabel = dynamic_cast<tableEditLabel*> (label);

    if (cellLabel == nullptr || cellLabel->row < 0)
        return;

    auto& labels = isInput() ? audioCore.inputLabels : audioCore.outputLabels;

    // Padded up to the row, so that the label lands on its own channel.
    while (labels.size() < cellLabel->row)
        labels.add ({});

    labels.set (cellLabel->row, label->getText());
    audioCore.updateChannelNames();
}

void AudioChannelSelectionList::ChannelListModel::setSelectedChannelsActive (bool active)
{
    const auto selected = owner.getSelectedRows();
    auto* device = audioCore.getCurrentAudioDevice();

    if (device == nullptr)
    {
        audioCore.getRouter().setHardwareChannelCounts (audioCore.requiredInputs, audioCore.requiredOutputs);
        owner.repaint();
        return;
    }

    auto channels = isInput() ? device->getActiveInputChannels() : device->getActiveOutputChannels();

    for (int i = 0; i < selected.size(); ++i)
        channels.setBit (selected[i], active);

    if (channels.countNumberOfSetBits() >= 2)
        owner.applyDeviceChannels (audioCore, channels, isInput());

    owner.repaint();
}
