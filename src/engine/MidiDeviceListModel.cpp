#include "engine/MidiDeviceListModel.h"
#include "ui/look/DeviceTableLook.h"
#include "ui/shell/tableEditLabel.h"

namespace
{
    constexpr int noDeviceItem = 1;
    constexpr int firstPortItem = 2;
}

using namespace DeviceTableLook;

MidiDeviceListModel::~MidiDeviceListModel() = default;

//==============================================================================
void MidiDeviceListModel::toggleUse (int row)
{
    auto* device = getDeviceProcessor (row);

    if (device == nullptr)
        return;

    device->setEnabled (! device->isEnabled());
    repaintTable();
    sendChangeMessage();
}

juce::PopupMenu MidiDeviceListModel::getHardwareMenu (int row) const
{
    juce::PopupMenu menu;
    menu.addItem (noDeviceItem, "No Device");

    auto* device = getDeviceProcessor (row);

    if (device == nullptr)
        return menu;

    const auto available = device->getAvailablePorts();

    for (int port = 0; port < available.size(); ++port)
    {
        auto usedByAnother = false;

        for (int other = 0; other < getNumDevices(); ++other)
            if (other != row && getDeviceProcessor (other)->getHardwareIndex() == port)
                usedByAnother = true;

        if (! usedByAnother)
            menu.addItem (port + firstPortItem, available[port].name);
    }

    return menu;
}

void MidiDeviceListModel::chooseHardware (int row, int menuResult)
{
    auto* device = getDeviceProcessor (row);

    if (device == nullptr || menuResult == 0)
        return;

    device->setHardwareDevice (menuResult - firstPortItem);
    repaintTable();
}

//==============================================================================
void MidiDeviceListModel::paintRowBackground (juce::Graphics& g, int, int width, int height, bool rowIsSelected)
{
    DeviceTableLook::paintRowBackground (g, width, height, rowIsSelected);
}

void MidiDeviceListModel::paintCell (juce::Graphics& g, int row, int column, int width, int height, bool rowIsSelected)
{
    auto* device = getDeviceProcessor (row);

    if (device == nullptr)
        return;

    if (column == useColumn)
    {
        if (device->isEnabled())
            drawUseTick (g, 6.0f, 5.0f);

        return;
    }

    g.setFont (fontHeight);
    g.setColour (textColourFor (rowIsSelected));
    g.drawText (getCellText (row, column), 2, 0, width - 2, height, juce::Justification::centredLeft, true);
}

juce::String MidiDeviceListModel::getCellText (int row, int column) const
{
    auto* device = getDeviceProcessor (row);
    return device != nullptr && column == hardwareDeviceColumn ? device->getHardwareName() : juce::String();
}

juce::Component* MidiDeviceListModel::refreshComponentForCell (int row, int column, bool isRowSelected,
                                                               juce::Component* existingComponentToUpdate)
{
    // A dragged column can hand over the label of the column that stood here before.
    if (column != userLabelColumn)
    {
        delete existingComponentToUpdate;
        return nullptr;
    }

    auto* label = prepareLabelCell (existingComponentToUpdate, *this, row, column, isRowSelected);

    if (auto* device = getDeviceProcessor (row))
        label->setText (device->getName(), juce::dontSendNotification);

    return label;
}

void MidiDeviceListModel::labelTextChanged (juce::Label* label)
{
    if (auto* cellLabel = dynamic_cast<tableEditLabel*> (label))
        if (auto* device = getDeviceProcessor (cellLabel->row))
            device->setName (cellLabel->getText());
}

void MidiDeviceListModel::cellClicked (int row, int column, const juce::MouseEvent&)
{
    if (getDeviceProcessor (row) == nullptr)
        return;

    if (column == useColumn)
        toggleUse (row);
    else if (column == hardwareDeviceColumn)
        showMenuAtCell (getHardwareMenu (row), row, column, [this] (int r, int result) { chooseHardware (r, result); });
}

//==============================================================================
void MidiDeviceListModel::showMenuAtCell (juce::PopupMenu menu, int row, int column, std::function<void (int, int)> choose)
{
    auto options = juce::PopupMenu::Options();

    if (table != nullptr)
        options = options.withTargetScreenArea (table->localAreaToGlobal (table->getCellPosition (column, row, true)));

    // Only compared: a device removed while the menu was open no longer stands in the row.
    const auto* device = getDeviceProcessor (row);
    menu.showMenuAsync (options, [self = juce::WeakReference<MidiDeviceListModel> (this), device, row,
                                  choose = std::move (choose)] (int result)
    {
        if (self != nullptr && self->getDeviceProcessor (row) == device)
            choose (row, result);
    });
}

void MidiDeviceListModel::repaintTable()
{
    if (table != nullptr)
        table->repaint();
}
