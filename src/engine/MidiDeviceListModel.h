#pragma once

#include "engine/MidiDeviceProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

/**
    What the MIDI input and output device lists share: their devices by row, the "Use" switch and the
    choice of a hardware port. The options page shows a list in a table of its own.

    Toggling "Use" sends this list's change message; choosing a port or a label changes the device
    without one. Message thread only.
*/
class MidiDeviceListModel  : public juce::ChangeBroadcaster
{
public:
    ~MidiDeviceListModel() override;

    virtual int getNumDevices() const = 0;
    virtual MidiDeviceProcessor* getDeviceProcessor (int row) const = 0;

    /** Inverts the row's "Use" switch and sends the change message (asynchronously). */
    void toggleUse (int row);

    /** "No Device" (1), then every port that no other device of the list uses (port index + 2). */
    juce::PopupMenu getHardwareMenu (int row) const;

    /** Applies a choice of getHardwareMenu; 0 (dismissed) changes nothing. */
    void chooseHardware (int row, int menuResult);

protected:
    /** Clears the box without notification and offers "No Device Selected" (-1), every enabled device
        under its label and id and, when given, the every-device choice (10001). Selects nothing. */
    void fillDeviceChoice (juce::ComboBox&, const juce::String& allDevicesText) const;

    MidiDeviceListModel() = default;

private:
    JUCE_DECLARE_NON_COPYABLE (MidiDeviceListModel)
};
