#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class MidiDeviceListModel;
class MidiInputDeviceList;

/**
    The model of one of the MIDI options page's patch tables over a device list of the engine: the
    "Use", "User Label" and "Hardware Device" columns, and for the input list "MIDI Thru / Direct Out".

    Clicking "Use" toggles the device's switch; clicking a hardware or thru cell opens its menu without
    waiting; editing a label renames the device. It repaints the table on the list's change messages and
    after its own edits. It becomes the table's model for its lifetime; the table must outlive it.
    Message thread only.
*/
class MidiDeviceTableModel  : public juce::TableListBoxModel,
                              public juce::Label::Listener,
                              private juce::ChangeListener
{
public:
    /** The column ids of the options page's tables. */
    enum ColumnIds
    {
        useColumn = 1,
        userLabelColumn = 2,
        hardwareDeviceColumn = 3,
        thruColumn = 4
    };

    /** A table of an output list, without the thru column. */
    MidiDeviceTableModel (MidiDeviceListModel& devices, juce::TableListBox& table);

    /** The table of the input list, with the thru column. */
    MidiDeviceTableModel (MidiInputDeviceList& inputs, juce::TableListBox& table);

    ~MidiDeviceTableModel() override;

    MidiDeviceListModel& getDevices() const noexcept            { return devices; }

    //==============================================================================
    int getNumRows() override;
    void paintRowBackground (juce::Graphics&, int row, int width, int height, bool rowIsSelected) override;
    void paintCell (juce::Graphics&, int row, int column, int width, int height, bool rowIsSelected) override;
    juce::Component* refreshComponentForCell (int row, int column, bool isRowSelected,
                                              juce::Component* existingComponentToUpdate) override;
    void cellClicked (int row, int column, const juce::MouseEvent&) override;
    void labelTextChanged (juce::Label*) override;

private:
    MidiDeviceTableModel (MidiDeviceListModel&, MidiInputDeviceList*, juce::TableListBox&);

    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    juce::String getCellText (int row, int column) const;

    /** Shows the menu at the cell without waiting for it (a menu that waited would run a nested message
        loop). The choice (0 when dismissed) goes to choose with the row, while this model lives and the
        row still holds the same device; the table is repainted after it. */
    void showMenuAtCell (juce::PopupMenu, int row, int column, std::function<void (int row, int menuResult)> choose);

    MidiDeviceListModel& devices;
    MidiInputDeviceList* inputs;
    juce::TableListBox& table;

    JUCE_DECLARE_WEAK_REFERENCEABLE (MidiDeviceTableModel)
    JUCE_DECLARE_NON_COPYABLE (MidiDeviceTableModel)
};
