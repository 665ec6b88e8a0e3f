#pragma once

#include "engine/MidiDeviceProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The table model that the MIDI input and output device lists share: the "Use", "User Label" and
    "Hardware Device" columns of the MIDI options page's patch tables.

    Clicking "Use" toggles the device's switch and sends this list's change message; choosing a port
    or editing a label changes the device without one.
*/
class MidiDeviceListModel  : public juce::TableListBoxModel,
                             public juce::Label::Listener,
                             public juce::ChangeBroadcaster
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

    ~MidiDeviceListModel() override;

    /** The table that shows this list, set by the options page; used to repaint and to place menus. */
    void setTable (juce::TableListBox* newTable) noexcept       { table = newTable; }
    juce::TableListBox* getTable() const noexcept               { return table; }

    virtual int getNumDevices() const = 0;
    virtual MidiDeviceProcessor* getDeviceProcessor (int row) const = 0;

    //==============================================================================
    /** Inverts the row's "Use" switch, repaints and sends the change message (asynchronously). */
    void toggleUse (int row);

    /** "No Device" (1), then every port that no other device of the list uses (port index + 2). */
    juce::PopupMenu getHardwareMenu (int row) const;

    /** Applies a choice of getHardwareMenu; 0 (dismissed) changes nothing. */
    void chooseHardware (int row, int menuResult);

    //==============================================================================
    int getNumRows() override                                   { return getNumDevices(); }
    void paintRowBackground (juce::Graphics&, int row, int width, int height, bool rowIsSelected) override;
    void paintCell (juce::Graphics&, int row, int column, int width, int height, bool rowIsSelected) override;
    juce::Component* refreshComponentForCell (int row, int column, bool isRowSelected,
                                              juce::Component* existingComponentToUpdate) override;
    void cellClicked (int row, int column, const juce::MouseEvent&) override;
    void labelTextChanged (juce::Label*) override;

protected:
    MidiDeviceListModel() = default;

    /** The text of a text column; the input list adds its thru column. */
    virtual juce::String getCellText (int row, int column) const;

    /** Shows the menu at the cell without waiting for it (a menu that waited would run a nested message
        loop). The choice (0 when dismissed) goes to choose with the row, while this list lives and the
        row still holds the same device. */
    void showMenuAtCell (juce::PopupMenu, int row, int column, std::function<void (int row, int menuResult)> choose);

    void repaintTable();

    juce::TableListBox* table = nullptr;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (MidiDeviceListModel)
    JUCE_DECLARE_NON_COPYABLE (MidiDeviceListModel)
};
