/*
 * Builds the choices of input devices and thru outputs, and turns a thru menu result back into a
 * link on the row's input device.
 */
#include "engine/MidiInputDeviceList.h"
#include "engine/MidiHandler.h"

MidiInputDeviceList::MidiInputDeviceList (MidiOutputDeviceList& outputs)
    : outputList (outputs)
{
}

MidiInputDeviceList::~MidiInputDeviceList() = default;

//==============================================================================
void MidiInputDeviceList::fillComboBox (juce::ComboBox* box, bool addAllDevices) const
{
    jassert (box != nullptr);
    fillDeviceChoice (*box, addAllDevices ? "All input devices" : "");
}

juce::PopupMenu MidiInputDeviceList::getThruMenu() const
{
    juce::PopupMenu menu;
    menu.addItem (MidiInputDevice::thruNotConnected, "Not Connected");

    for (auto& output : outputList.getDevices())
        if (output->isEnabled())
            menu.addItem (output->getId(), output->getName());

    return menu;
}

// Menu results are output ids, apart from two: -1 passes null and so clears the link, while 0,
// which a dismissed menu returns, leaves the present link alone.
void MidiInputDeviceList::chooseThru (int row, int menuResult)
{
    auto device = devices[row];

    if (device == nullptr || menuResult == 0)
        return;

    device->setThruDevice (menuResult == MidiInputDevice::thruNotConnected ? nullptr
                                                                           : outputList.getDeviceById (menuResult));
}
