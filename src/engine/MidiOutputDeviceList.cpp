/*
 * Hands the combo box to fillDeviceChoice with the label for all devices; the box must not be
 * null.
 */
#include "engine/MidiOutputDeviceList.h"

MidiOutputDeviceList::MidiOutputDeviceList() = default;
MidiOutputDeviceList::~MidiOutputDeviceList() = default;

void MidiOutputDeviceList::fillComboBox (juce::ComboBox* box, bool addAllDevices) const
{
    jassert (box != nullptr);
    fillDeviceChoice (*box, addAllDevices ? "All output devices" : "");
}
