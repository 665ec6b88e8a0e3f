#include "engine/MidiDeviceListModel.h"
#include "ui/shell/tableEditLabel.h"

namespace
{
    const juce::Colour selectedRowColour (0xffa9b3c2);
    const juce::Colour rowColour (0xff212125);
    const juce::Colour inUseMarkColour (0xff99eb3f);
    constexpr float fontHeight = 13.0f;
    constexpr int inUseMarkSize = 13;
    constexpr int noDeviceItem = 1;
    constexpr int firstPortItem = 2;

    juce::Colour textColourFor (bool rowIsSelected)
    {
        return rowIsSelected ? juce::Colours::black : juce::Colours::white;
    }

    /** A tick filling a 13 by 13 pixel square. */
    void drawInUseMark (juce::Graphics& g, float x, float y)
    {
        const auto size = (float) inUseMarkSize;
        juce::Path tick;
        tick.startNewSubPath (x + size * 0.15f, y + size * 0.55f);
        tick.lineTo (x + size * 0.4f, y + size * 0.8f);
        tick.lineTo (x + size * 0.85f, y + size * 0.2f);
        g.setColour (inUseMarkColour);
        g.strokePath (tick, juce::PathStrokeType (2.0f));
    }
}

MidiDeviceListModel::~MidiDeviceListModel() = default;

//==============================================================================
void MidiDeviceListModel::toggleUse (int row)
{
    auto* device = getDeviceProcessor (row);

    if (device == nullptr)
        return;

    device->setEnabled (! device->isEnabled());
    repaintTable();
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

    device->setHardwareDevice (menuResult - firstPortItem);
    repaintTable();
}

//==============================================================================
void MidiDeviceListModel::paintRowBackground (juce::Graphics& g, int, int width, int height, bool rowIsSelected)
{
    g.fillAll (rowIsSelected ? selectedRowColour : rowColour);
    g.setColour (juce::Colours::black);
    g.drawLine (0.0f, (float) height, (float) width, (float) height);
}

void MidiDeviceListModel::paintCell (juce::Graphics& g, int row, int column, int width, int height, bool rowIsSelected)
{
    auto* device = getDeviceProcessor (row);

    if (device == nullptr)
        return;

    if (column == useColumn)
    {
        if (device->isEnabled())
            drawInUseMark (g, 6.0f, 5.0f);

        return;
    }

    g.setFont (fontHeight);
    g.setColour (textColourFor (rowIsSelected));
    g.drawText (getCellText (row, column), 2, 0, width - 2, height, juce::Justification::centredLeft, true);
}

juce::String MidiDeviceListModel::getCellText (int row, int column) const
{
    auto* device = getDeviceProcessor (row);
    return device != nullptr && column == hardwareDeviceColumn ? device->getHardwareName() : juce::String();
}

juce::Component* MidiDeviceListModel::refreshComponentForCell (int row, int column, bool isRowSelected,
                                                               juce::Component* existingComponentToUpdate)
{
    if (column != userLabelColumn)
    {
        jassert (existingComponentToUpdate == nullptr);
        return nullptr;
    }

    auto* label = dynamic_cast<tableEditLabel*> (existingComponentToUpdate);

    if (label == nullptr)
    {
        delete existingComponentToUpdate;
        label = new tableEditLabel();
        label->addListener (this);
    }

    label->row = row;
    label->column = column;
    label->setColour (juce::Label::textColourId, textColourFor (isRowSelected));

    if (auto* device = getDeviceProcessor (row))
        label->setText (device->getName(), juce::dontSendNotification);

    return label;
}

void MidiDeviceListModel::labelTextChanged (juce::Label* label)
{
    if (auto* cellLabel = dynamic_cast<tableEditLabel*> (label))
        if (auto* device = getDeviceProcessor (cellLabel->row))
            device->setName (cellLabel->getText());
}

void MidiDeviceListModel::cellClicked (int row, int column, const juce::MouseEvent&)
{
    if (getDeviceProcessor (row) == nullptr)
        return;

    if (column == useColumn)
        toggleUse (row);
    else if (column == hardwareDeviceColumn)
        chooseHardware (row, showMenuAtCell (getHardwareMenu (row), row, column));
}

//==============================================================================
int MidiDeviceListModel::showMenuAtCell (juce::PopupMenu menu, int row, int column) const
{
    auto options = juce::PopupMenu::Options();

    if (table != nullptr)
        options = options.withTargetScreenArea (table->localAreaToGlobal (table->getCellPosition (column, row, true)));

    return menu.showMenu (options);
}

void MidiDeviceListModel::repaintTable()
{
    if (table != nullptr)
        table->repaint();
}
