#pragma once

#include "engine/MidiDeviceList.h"
#include "engine/MidiOutputDevice.h"

/** The MIDI output devices and the model of the "MIDI Output Patch" table. */
class MidiOutputDeviceList  : public MidiDeviceList<MidiOutputDevice>
{
public:
    MidiOutputDeviceList();
    ~MidiOutputDeviceList() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiOutputDeviceList)
};
