/*
 * Edits the name and the two devices of a MIDI controller in a panel that serves two cases. For a
 * new controller the combo boxes write into a settings struct, which OK passes to a callback that
 * creates the controller. For an existing one the panel holds a weak reference, and OK copies the
 * widgets straight into the controller. Both cases meet in confirm(), which then closes the
 * window. The constructor is not told which controller is edited, so createSettingsComponent()
 * sets it after building the panel.
 */
#include "ui/controllers/MidiControllerSettingsComp.h"

#include "app/DataModule.h"
#include "controllers/ControllerManager.h"
#include "engine/AudioCore.h"
#include "engine/MidiHandler.h"
#include "ui/shell/DialogHelpers.h"

// A null data module is accepted: the device boxes are then not filled. The callback may be null
// too, and confirm() tests it before the call.
MidiControllerSettingsComp::MidiControllerSettingsComp (DataModule* dm, Callback callback, bool forExistingController)
    : dataModule (dm),
      onOk (std::move (callback))
{
    controllerName.setName ("controllerName");
    controllerName.setText ("New Midi Controller", false);
    cmbMidiInput.setName ("cmbMidiInput");
    cmbMidiOutput.setName ("cmbMidiOutput");

    for (auto* label : { &nameLabel, &labelInput, &labelOutput })
    {
        label->setFont (juce::Font (15.0f, juce::Font::plain).withTypefaceStyle ("Regular"));
        label->setJustificationType (juce::Justification::centredLeft);
        label->setEditable (false, false, false);
        addAndMakeVisible (label);
    }

    for (auto* box : { &cmbMidiInput, &cmbMidiOutput })
    {
        box->setEditableText (false);
        box->setJustificationType (juce::Justification::centredLeft);
        box->setTextWhenNothingSelected ({});
        box->addListener (this);
        addAndMakeVisible (box);
    }

    if (dataModule != nullptr)
    {
        auto& midi = dataModule->getAudioCore().getMidiHandler();
        midi.getInputDevices().fillComboBox (&cmbMidiInput, true);
        midi.getOutputDevices().fillComboBox (&cmbMidiOutput, true);
    }
    addAndMakeVisible (controllerName);

    saveButton.setButtonText ("Save To File");
    saveButton.setTooltip ("Save the hardware setup to a file so you can use it again in other projects");
    saveButton.setBounds (10, 168, 150, 24);
    // Added hidden, then shown for an existing controller alone: a new one has nothing to save
    // until OK has created it. Its bounds are fixed above because resized() does not place it.
    addChildComponent (saveButton);
    saveButton.setVisible (forExistingController);

    // OK comes to the panel, which hands on or applies the settings; Cancel keeps the pair's own closing.
    okButtons.setName ("okButtons");
    okButtons.okButton.removeListener (&okButtons);
    okButtons.okButton.addListener (this);
    saveButton.addListener (this);
    addAndMakeVisible (okButtons);

    controllerName.getProperties().set ("test-id", "midi-controller-name");
    cmbMidiInput.getProperties().set ("test-id", "midi-controller-input");
    cmbMidiOutput.getProperties().set ("test-id", "midi-controller-output");
    saveButton.getProperties().set ("test-id", "midi-controller-save");
    // Sizing comes last because it triggers resized(), which lays out the children added above.
    setSize (400, 300);
}

MidiControllerSettingsComp::~MidiControllerSettingsComp()
{
    // The button is a member and outlives this body, so the panel leaves its listener list while
    // both still exist.
    okButtons.okButton.removeListener (this);
}

void MidiControllerSettingsComp::userAddNewMidiController (DataModule& dataModule)
{
    // The manager lives as long as the data module, which the dialog keeps.
    auto onOk = [dm = DataModule::Ptr (&dataModule)] (const MidiControllerSettings& chosen)
    {
        auto& manager = dm->getControllerManager();
        // The cast is unchecked: it relies on addController() returning the MidiController just
        // handed over. The manager owns the object from here on, so the raw pointer is used just
        // to fill it in.
        auto* controller = static_cast<MidiController*> (manager.addController (std::make_unique<MidiController> (dm.get())));
        controller->name = chosen.name;
        controller->sendChangeMessage();
        // An id that comboBoxChanged() never wrote is still -1, the default of the settings
        // struct.
        controller->setMidiInput (chosen.inputId);
        controller->setMidiOutput (chosen.outputId);
    };

    launchDialogAsync ("New Midi Controller", std::make_unique<MidiControllerSettingsComp> (&dataModule, std::move (onOk), false), false);
}

std::unique_ptr<juce::Component> MidiControllerSettingsComp::createSettingsComponent (MidiController& edited)
{
    // With a null callback, confirm() takes just the branch that writes to the edited controller.
    auto panel = std::make_unique<MidiControllerSettingsComp> (edited.getDataModule(), nullptr, true);
    panel->controllerName.setText (edited.name, false);
    // An id that is missing from the list makes getSelectedId() return 0, which confirm() treats
    // as "keep the present device".
    panel->cmbMidiInput.setSelectedId (edited.getMidiInputId(), juce::sendNotificationAsync);
    panel->cmbMidiOutput.setSelectedId (edited.getMidiOutputId(), juce::sendNotificationAsync);
    panel->controller = &edited;
    panel->closer = std::make_unique<EditorCloser> (*panel, edited);
    return panel;
}

//==============================================================================
void MidiControllerSettingsComp::comboBoxChanged (juce::ComboBox* box)
{
    // These ids serve the callback of a new controller; for an existing one confirm() reads the
    // boxes again instead.
    if (box == &cmbMidiInput)
        settings.inputId = cmbMidiInput.getSelectedId();
    else if (box == &cmbMidiOutput)
        settings.outputId = cmbMidiOutput.getSelectedId();
}

// Saving takes the controller as it stands: a name or device changed in the panel reaches it on
// OK, not before. Without an edited controller, or after its removal, the weak reference is null
// and nothing is saved.
void MidiControllerSettingsComp::buttonClicked (juce::Button* button)
{
    if (button == &okButtons.okButton)
        confirm();
    else if (button == &saveButton)
        if (auto* edited = controller.get())
            edited->userSaveToFile();
}

void MidiControllerSettingsComp::confirm()
{
    // The name has no listener that tracks it, so it is read here, before the callback receives
    // the settings.
    settings.name = controllerName.getText();

    if (onOk != nullptr)
        onOk (settings);

    if (auto* edited = dynamic_cast<MidiController*> (controller.get()))
    {
        edited->name = controllerName.getText();
        edited->sendChangeMessage();
        // A device that is disabled or gone shows no choice: the controller keeps it until one is made.
        // Taking "no choice" as "no device" would let an OK given for the name alone erase the stored
        // binding, which the project then saves: lost data.
        if (const auto input = cmbMidiInput.getSelectedId(); input != 0)
            edited->setMidiInput (input);

        if (const auto output = cmbMidiOutput.getSelectedId(); output != 0)
            edited->setMidiOutput (output);
    }

    // The dialog window or call-out box that holds the panel closes and deletes it.
    if (auto* top = getTopLevelComponent(); top != this)
        top->exitModalState (1);
}

//==============================================================================
void MidiControllerSettingsComp::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff3b3b3b));
}

void MidiControllerSettingsComp::resized()
{
    // Each label sits 24 pixels above its field, in steps of 48: labels at 8, 56 and 104, fields
    // at 32, 80 and 128. The last field ends at 152, clear of the save button at 168. At 400 by
    // 300 the OK pair spans x 170 to 395 from y 255.
    const auto width = getWidth();
    nameLabel.setBounds (2, 8, width - 4, 24);
    controllerName.setBounds (10, 32, width - 20, 24);
    labelInput.setBounds (2, 56, width - 4, 24);
    cmbMidiInput.setBounds (10, 80, width - 20, 24);
    labelOutput.setBounds (2, 104, width - 4, 24);
    cmbMidiOutput.setBounds (10, 128, width - 20, 24);

    okButtons.setBounds (width - 230, getHeight() - 45, 225, 38);
}
