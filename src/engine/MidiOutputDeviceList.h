#pragma once

#include "engine/MidiDeviceList.h"
#include "engine/MidiOutputDevice.h"

/** The MIDI output devices and the model of the "MIDI Output Patch" table. */
class MidiOutputDeviceList  : public MidiDeviceList<MidiOutputDevice>
{
public:
    MidiOutputDeviceList();
    ~MidiOutputDeviceList() override;

    /** "No Device Selected" (-1), every output whose "Use" is on (by its id) and, when asked, "All
        output devices" (10001). */
    void fillComboBox (juce::ComboBox* box, bool addAllDevices) const;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiOutputDeviceList)
};
