/*
 * Serves the device table by row and fills the menus for choosing ports and devices. Item ids
 * carry the port choice: getHardwareMenu encodes a port index and chooseHardware decodes it, so
 * both must use the same offset. A row without a device changes nothing.
 */
#include "engine/MidiDeviceListModel.h"
#include "engine/MidiHandler.h"

namespace
{
    // Ids start at 1 because a popup menu returns 0 when dismissed.
    constexpr int noDeviceItem = 1;
    constexpr int firstPortItem = 2;
    constexpr int noDeviceSelectedId = -1;
}

MidiDeviceListModel::~MidiDeviceListModel() = default;

void MidiDeviceListModel::toggleUse (int row)
{
    auto* device = getDeviceProcessor (row);

    if (device == nullptr)
        return;

    device->setEnabled (! device->isEnabled());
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

        // The row's own port stays on offer; devices without a port hold a negative index, which
        // matches none.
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

    // "No Device" gives 1 - 2 = -1, which closes the port; item 5 gives port 3.
    device->setHardwareDevice (menuResult - firstPortItem);
}

void MidiDeviceListModel::fillDeviceChoice (juce::ComboBox& box, const juce::String& allDevicesText) const
{
    box.clear (juce::dontSendNotification);
    box.addItem ("No Device Selected", noDeviceSelectedId);

    for (int row = 0; row < getNumDevices(); ++row)
        if (auto* device = getDeviceProcessor (row); device != nullptr && device->isEnabled())
            box.addItem (device->getName(), device->getId());

    if (allDevicesText.isNotEmpty())
        box.addItem (allDevicesText, MidiHandler::allDevicesId);
}
