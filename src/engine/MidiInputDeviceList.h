#pragma once

#include "engine/MidiDeviceList.h"
#include "engine/MidiInputDevice.h"
#include "engine/MidiOutputDeviceList.h"

/**
    The MIDI input devices, shown in the "MIDI Input Patch" table with its "MIDI Thru / Direct Out"
    column, and the source of the input device choices of controllers, cue lists and the MIDI clock. The
    MIDI handler adds and removes the devices.
*/
class MidiInputDeviceList  : public MidiDeviceList<MidiInputDevice>
{
public:
    /** The output list offers the thru choices. */
    explicit MidiInputDeviceList (MidiOutputDeviceList& outputList);
    ~MidiInputDeviceList() override;

    //==============================================================================
    /** "No Device Selected" (-1), every input whose "Use" is on (by its id) and, when asked, "All input
        devices" (10001). */
    void fillComboBox (juce::ComboBox* box, bool addAllDevices) const;

    /** "Not Connected" (-1), then every output whose "Use" is on, by its id. */
    juce::PopupMenu getThruMenu() const;

    /** Applies a choice of getThruMenu to the row's device; 0 (dismissed) changes nothing. */
    void chooseThru (int row, int menuResult);

private:
    MidiOutputDeviceList& outputList;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiInputDeviceList)
};
