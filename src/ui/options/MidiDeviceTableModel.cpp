/*
 * Feeds a table straight from an engine device list and writes clicks and label edits straight
 * back, keeping no copy of the rows. The table asks for row counts, painted text and label
 * components; painting and editing look the device up again by its row and do nothing for a row
 * that has none. A hardware or thru choice arrives later, from an asynchronous menu, and is
 * applied only after the model and the device have been checked again.
 */
#include "ui/options/MidiDeviceTableModel.h"
#include "engine/MidiInputDeviceList.h"
#include "ui/look/DeviceTableLook.h"
#include "ui/shell/tableEditLabel.h"

MidiDeviceTableModel::MidiDeviceTableModel (MidiDeviceListModel& list, juce::TableListBox& t)
    : MidiDeviceTableModel (list, nullptr, t)
{
}

MidiDeviceTableModel::MidiDeviceTableModel (MidiInputDeviceList& list, juce::TableListBox& t)
    : MidiDeviceTableModel (list, &list, t)
{
}

// For an input table both list arguments are the same object; inputList is null for an output
// table, and that alone switches off the thru text and the thru menu.
MidiDeviceTableModel::MidiDeviceTableModel (MidiDeviceListModel& list, MidiInputDeviceList* inputList, juce::TableListBox& t)
    : devices (list), inputs (inputList), table (t)
{
    devices.addChangeListener (this);
    table.setModel (this);
    table.updateContent();
}

MidiDeviceTableModel::~MidiDeviceTableModel()
{
    devices.removeChangeListener (this);

    // Detaches only itself: a model the table was given later stays in place.
    if (table.getModel() == this)
        table.setModel (nullptr);
}

void MidiDeviceTableModel::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // Redraws without counting the rows again; after adding or removing a device the options page
    // calls updateContent() itself.
    table.repaint();
}

//==============================================================================
int MidiDeviceTableModel::getNumRows()
{
    return devices.getNumDevices();
}

void MidiDeviceTableModel::paintRowBackground (juce::Graphics& g, int, int width, int height, bool rowIsSelected)
{
    DeviceTableLook::paintRowBackground (g, width, height, rowIsSelected);
}

void MidiDeviceTableModel::paintCell (juce::Graphics& g, int row, int column, int width, int height, bool rowIsSelected)
{
    auto* device = devices.getDeviceProcessor (row);

    if (device == nullptr)
        return;

    if (column == useColumn)
    {
        if (device->isEnabled())
            DeviceTableLook::drawUseTick (g, 6.0f, 5.0f);

        return;
    }

    g.setFont (DeviceTableLook::fontHeight);
    g.setColour (DeviceTableLook::textColourFor (rowIsSelected));
    g.drawText (getCellText (row, column), 2, 0, width - 2, height, juce::Justification::centredLeft, true);
}

juce::String MidiDeviceTableModel::getCellText (int row, int column) const
{
    // An index outside a juce::Array gives an empty pointer, so a missing row falls through to the
    // empty text below. The user label column also ends there, as its cell is a label component.
    if (column == thruColumn && inputs != nullptr)
        if (auto device = inputs->getDevices()[row])
            return device->getThruDeviceName();

    auto* device = devices.getDeviceProcessor (row);
    return device != nullptr && column == hardwareDeviceColumn ? device->getHardwareName() : juce::String();
}

juce::Component* MidiDeviceTableModel::refreshComponentForCell (int row, int column, bool isRowSelected,
                                                                juce::Component* existingComponentToUpdate)
{
    // A dragged column can hand over the label of the column that stood here before.
    if (column != userLabelColumn)
    {
        // The table has handed over this component, so it must be deleted when it is not returned;
        // deleting null does nothing.
        delete existingComponentToUpdate;
        return nullptr;
    }

    auto* label = DeviceTableLook::prepareLabelCell (existingComponentToUpdate, *this, row, column, isRowSelected);

    // Set without notification, or showing a name would come back as a rename through
    // labelTextChanged().
    if (auto* device = devices.getDeviceProcessor (row))
        label->setText (device->getName(), juce::dontSendNotification);

    return label;
}

void MidiDeviceTableModel::labelTextChanged (juce::Label* label)
{
    if (auto* cellLabel = dynamic_cast<tableEditLabel*> (label))
        if (auto* device = devices.getDeviceProcessor (cellLabel->row))
            device->setName (cellLabel->getText());
}

void MidiDeviceTableModel::cellClicked (int row, int column, const juce::MouseEvent&)
{
    if (devices.getDeviceProcessor (row) == nullptr)
        return;

    if (column == useColumn)
    {
        devices.toggleUse (row);
        table.repaint();
    }
    else if (column == hardwareDeviceColumn)
    {
        showMenuAtCell (devices.getHardwareMenu (row), row, column, [this] (int r, int result) { devices.chooseHardware (r, result); });
    }
    else if (column == thruColumn && inputs != nullptr)
    {
        showMenuAtCell (inputs->getThruMenu(), row, column, [this] (int r, int result) { inputs->chooseThru (r, result); });
    }
}

void MidiDeviceTableModel::showMenuAtCell (juce::PopupMenu menu, int row, int column, std::function<void (int, int)> choose)
{
    const auto options = juce::PopupMenu::Options().withTargetScreenArea (table.localAreaToGlobal (table.getCellPosition (column, row, true)));

    // Only compared: a device removed while the menu was open no longer stands in the row.
    const auto* device = devices.getDeviceProcessor (row);
    // The menu answers after this method has returned, so the callback holds the model weakly.
    // choose carries a plain this and must not run before the test of self.
    menu.showMenuAsync (options, [self = juce::WeakReference<MidiDeviceTableModel> (this), device, row,
                                  choose = std::move (choose)] (int result)
    {
        if (self == nullptr || self->devices.getDeviceProcessor (row) != device)
            return;

        choose (row, result);
        self->table.repaint();
    });
}
