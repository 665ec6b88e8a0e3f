/*
 * Puts two device tables on a page and turns button clicks into calls on the MIDI handler, whose
 * lists the tables show. The constructor builds in a fixed order: each table before the model that
 * attaches itself to it, then the columns, the button images and at last the page size. After a
 * click that adds or removes a device, the page has the table count its rows again. Loading the
 * default setup passes through an asynchronous question, whose answer returns to
 * loadDefaultAnswered().
 */
#include "ui/options/MidiOptionsComponent.h"
#include "engine/MidiHandler.h"
#include "ui/options/MidiDeviceTableModel.h"
#include "ui/options/OptionsPageParts.h"
#include "ui/shell/DialogHelpers.h"

using namespace OptionsPageParts;

namespace
{
    // Used both for drawing and in resized(): the images are not rescaled, so a larger button
    // alone would not enlarge them.
    constexpr int imageButtonSize = 21;

    /** A circular grey button with a plus or a minus, lighter for the mouse-over state. */
    juce::Image drawDeviceButtonImage (bool isAdd, bool isMouseOver)
    {
        // Cleared to transparent, so the corners outside the circle let the page show through.
        juce::Image image (juce::Image::ARGB, imageButtonSize, imageButtonSize, true);
        juce::Graphics g (image);
        // Half a pixel in on each side: the 21-pixel image holds a circle 20 wide, centred at
        // 10.5.
        const auto bounds = image.getBounds().toFloat().reduced (0.5f);

        g.setColour (juce::Colour (isMouseOver ? 0xff8a8a8a : 0xff656565));
        g.fillEllipse (bounds);

        const auto centre = bounds.getCentre();
        // With a circle 20 wide the arm is 5.6, so a bar measures 11.2 by 2.5 pixels.
        const auto arm = bounds.getWidth() * 0.28f, thickness = 2.5f;
        g.setColour (juce::Colour (isAdd ? 0xff6ee04a : 0xffe83ec8).brighter (isMouseOver ? 0.3f : 0.0f));
        g.fillRect (juce::Rectangle<float> (2.0f * arm, thickness).withCentre (centre));

        // The upright bar crosses the level one and turns the minus into a plus.
        if (isAdd)
            g.fillRect (juce::Rectangle<float> (thickness, 2.0f * arm).withCentre (centre));

        return image;
    }

    std::unique_ptr<juce::ImageButton> makeDeviceButton (juce::Component& page, juce::Button::Listener& listener,
                                                         const juce::String& name, const juce::String& tooltip)
    {
        auto button = std::make_unique<juce::ImageButton> (name);
        button->setButtonText ({});
        button->setTooltip (tooltip);
        addDialogChild (page, *button, &listener);
        return button;
    }

    void setDeviceButtonImages (juce::ImageButton& button, bool isAdd)
    {
        // Sizes the button to the image at once and does not rescale it later. The transparent
        // overlays add no tint, and the empty pressed image makes a held button show its
        // mouse-over image.
        button.setImages (true, false, true,
                          drawDeviceButtonImage (isAdd, false), 1.0f, juce::Colours::transparentBlack,
                          drawDeviceButtonImage (isAdd, true), 1.0f, juce::Colours::transparentBlack,
                          juce::Image(), 1.0f, juce::Colours::transparentBlack);
    }

    // The table has no model yet; the constructor of MidiDeviceTableModel sets it.
    std::unique_ptr<juce::TableListBox> makeTable (juce::Component& page, const juce::String& name)
    {
        auto table = std::make_unique<juce::TableListBox>();
        table->setName (name);
        addDialogChild (page, *table);
        return table;
    }

    /** Removes the device of the table's last selected row, when that row is still selected. */
    template <typename Device>
    void removeSelectedDevice (juce::TableListBox& table, const juce::Array<std::shared_ptr<Device>>& devices,
                               const std::function<void (std::shared_ptr<Device>)>& remove)
    {
        const auto row = table.getLastRowSelected();

        // With no selection the row is -1 and the selection tests stop it; the last test stops a
        // selection that lies past the end of the list. remove takes a shared_ptr by value, which
        // keeps the device alive while it leaves the list.
        if (table.getNumSelectedRows() > 0 && table.isRowSelected (row) && row < devices.size())
            remove (devices[row]);

        table.updateContent();
    }
}

MidiOptionsComponent::MidiOptionsComponent (MidiHandler& handler)
    : midiHandler (handler)
{
    auto& inputs = midiHandler.getInputDevices();
    auto& outputs = midiHandler.getOutputDevices();

    midiInputPatchLabel = makeLabel (*this, "midiInputPatchLabel", "MIDI Input Patch");
    midiOutputPatchLabel = makeLabel (*this, "midiOutputPatchLabel", "MIDI Output Patch");
    inputPatchList = makeTable (*this, "inputPatchList");
    // An input list selects the constructor that also serves the thru column.
    inputTableModel = std::make_unique<MidiDeviceTableModel> (inputs, *inputPatchList);
    buttonAddInputDevice = makeDeviceButton (*this, *this, "buttonAddInputDevice", "Add a new input device");
    buttonRemoveInputDevice = makeDeviceButton (*this, *this, "buttonRemoveInputDevice", "Remove the selected input device");
    outputPatchList = makeTable (*this, "outputPatchList");
    outputTableModel = std::make_unique<MidiDeviceTableModel> (outputs, *outputPatchList);
    buttonAddOutputDevice = makeDeviceButton (*this, *this, "buttonAddOutputDevice", "Add a new output device");
    buttonRemoveOutputDevice = makeDeviceButton (*this, *this, "buttonRemoveOutputDevice", "Remove the selected output device");
    RestoreDefaultButton = makeButton (*this, *this, "RestoreDefaultButton", "Load Default", "Restores the patch to the default settings");
    SaveDefaultButton = makeButton (*this, *this, "SaveDefaultButton", "Use As Default", "Sets the current patch as the default");

    // The last two numbers are the starting and the least width. The input columns start at 30 + 3
    // * 155 = 495 pixels, in a table 555 - 20 = 535 wide at the page's first size.
    addColumn (*inputPatchList, "Use", MidiDeviceTableModel::useColumn, 30, 30);
    addColumn (*inputPatchList, "User Label", MidiDeviceTableModel::userLabelColumn, 155, 60);
    addColumn (*inputPatchList, "Hardware Device", MidiDeviceTableModel::hardwareDeviceColumn, 155, 60);
    addColumn (*inputPatchList, "MIDI Thru / Direct Out", MidiDeviceTableModel::thruColumn, 155, 60);

    // The output table's "Use" column starts narrower than it may be dragged to.
    addColumn (*outputPatchList, "Use", MidiDeviceTableModel::useColumn, 30, 60);
    addColumn (*outputPatchList, "User Label", MidiDeviceTableModel::userLabelColumn, 155, 60);
    addColumn (*outputPatchList, "Hardware Device", MidiDeviceTableModel::hardwareDeviceColumn, 155, 60);

    // Without this a right-click on the header would offer to hide columns.
    inputPatchList->getHeader().setPopupMenuActive (false);
    outputPatchList->getHeader().setPopupMenuActive (false);
    // The models updated the tables before there were columns; this brings the rows up to date
    // with them.
    updateTables();

    setDeviceButtonImages (*buttonAddInputDevice, true);
    setDeviceButtonImages (*buttonRemoveInputDevice, false);
    setDeviceButtonImages (*buttonAddOutputDevice, true);
    setDeviceButtonImages (*buttonRemoveOutputDevice, false);

    // Must stay after the set-up above: it calls resized(), which dereferences the labels, tables
    // and buttons.
    setSize (555, 400);
}

// Defined here because deleting the models needs the complete MidiDeviceTableModel, which the
// header only declares.
MidiOptionsComponent::~MidiOptionsComponent() = default;

void MidiOptionsComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (backgroundColour));
}

void MidiOptionsComponent::resized()
{
    const auto w = getWidth();

    // Positions are fixed; only the widths of the tables follow the page.
    midiInputPatchLabel->setBounds (4, 3, 150, 24);
    inputPatchList->setBounds (10, 29, w - 20, 187);
    buttonAddInputDevice->setBounds (9, 223, imageButtonSize, imageButtonSize);
    buttonRemoveInputDevice->setBounds (36, 223, imageButtonSize, imageButtonSize);
    midiOutputPatchLabel->setBounds (4, 271, 150, 24);
    outputPatchList->setBounds (9, 296, w - 20, 160);
    buttonAddOutputDevice->setBounds (9, 463, imageButtonSize, imageButtonSize);
    buttonRemoveOutputDevice->setBounds (37, 463, imageButtonSize, imageButtonSize);
    RestoreDefaultButton->setBounds (4, 506, 109, 24);
    SaveDefaultButton->setBounds (120, 506, 109, 24);
}

void MidiOptionsComponent::buttonClicked (juce::Button* button)
{
    if (button == buttonAddInputDevice.get())
    {
        midiHandler.addInputDevice (-1, -1, "New Input Device", true);
        // The model answers the list's change message with a repaint only, so the new row needs
        // this call to be counted.
        inputPatchList->updateContent();
    }
    else if (button == buttonRemoveInputDevice.get())
    {
        // The device type is spelled out because it cannot be deduced from a lambda.
        removeSelectedDevice<MidiInputDevice> (*inputPatchList, midiHandler.getInputDevices().getDevices(),
                                               [this] (auto device) { midiHandler.removeInputDevice (device); });
    }
    else if (button == buttonAddOutputDevice.get())
    {
        midiHandler.addOutputDevice (-1, -1, "New Output Device", true);
        outputPatchList->updateContent();
    }
    else if (button == buttonRemoveOutputDevice.get())
    {
        removeSelectedDevice<MidiOutputDevice> (*outputPatchList, midiHandler.getOutputDevices().getDevices(),
                                                [this] (auto device) { midiHandler.removeOutputDevice (device); });
    }
    else if (button == RestoreDefaultButton.get())
    {
        // Asked without waiting here: a box that waited would run a nested message loop.
        juce::AlertWindow::showAsync (juce::MessageBoxOptions().withIconType (juce::MessageBoxIconType::WarningIcon)
                                          .withTitle ("Load Default Midi Devices")
                                          .withMessage ("Loading the default midi devices will clear all midi routing in the current project\n"
                                                        "Are you sure you want to reset the patch and load the default devices?")
                                          .withButton (TRANS ("OK")).withButton (TRANS ("Cancel")).withAssociatedComponent (this),
                                      [page = juce::Component::SafePointer<MidiOptionsComponent> (this)] (int result)
                                      {
                                          // The page may be closed while the question is open; the
                                          // SafePointer is then null and the answer is dropped.
                                          if (page != nullptr)
                                              page->loadDefaultAnswered (result);
                                      });
    }
    else if (button == SaveDefaultButton.get())
    {
        // A write that failed is shown: silence would read as a default that is now stored.
        if (! midiHandler.saveDefaultMidiDeviceSetup())
            juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, "Use As Default",
                                                    "The default MIDI device setup could not be written to \"DefaultMidiDeviceSetup.xml\".");
    }
}

void MidiOptionsComponent::loadDefaultAnswered (int result)
{
    // Any answer but OK leaves the devices as they are; the tables are refreshed in both cases.
    if (result == 1)
        midiHandler.loadDefaultMidiDeviceSetup();

    updateTables();
}

void MidiOptionsComponent::updateTables()
{
    inputPatchList->updateContent();
    outputPatchList->updateContent();
}
