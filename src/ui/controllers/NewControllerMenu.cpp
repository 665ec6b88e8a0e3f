/*
 * Turns one press in a row of buttons into a new controller. The buttons share one handler,
 * buttonClicked(), which branches on the button's address. MIDI and OSC need settings first, so
 * they pass the data module to a dialog that adds the controller later; Companion and Mackie
 * objects are built here and handed to the manager, which takes ownership. Loading is left to the
 * manager as well.
 */
#include "ui/controllers/NewControllerMenu.h"

#include "app/DataModule.h"
#include "controllers/CompanionController.h"
#include "controllers/ControllerManager.h"
#include "controllers/MackieMCU.h"
#include "ui/controllers/ControllerImages.h"
#include "ui/controllers/MidiControllerSettingsComp.h"
#include "ui/controllers/OSCcontrollerSettings.h"
#include "ui/shell/DialogHelpers.h"

NewControllerMenu::NewControllerMenu (ControllerManager& cm, DataModule& dm)
    : manager (cm), dataModule (dm)
{
    // Pairs each controller kind with its image name. The load button is not in the table, so this
    // loop gives it no image or layout settings.
    const std::pair<IconButton*, const char*> kinds[] = { { &newMidiController, "Midi-Blue" }, { &newOSCcontroller, "OSC" },
                                                          { &newCompanion, "Companion" }, { &newMCU, "MCU" } };

    for (auto& [button, image] : kinds)
    {
        button->imageInset = 7.0f;
        button->textBelowImage = true;
        button->setImages (ControllerImages::create (image).get(), nullptr, nullptr);
    }

    newMidiController.setButtonText ("MIDI");
    newOSCcontroller.setButtonText ("OSC");
    newCompanion.setButtonText ("Companion");
    newMCU.setButtonText ("MCU");
    loadControllerButton.setButtonText ("Load From File");

    for (auto* button : { &newMidiController, &newOSCcontroller, &newCompanion, &newMCU, &loadControllerButton })
        addDialogChild (*this, *button, this);

    label.setFont (juce::Font (15.0f, juce::Font::plain).withTypefaceStyle ("Regular"));
    label.setJustificationType (juce::Justification::centredLeft);
    label.setEditable (false, false, false);
    addAndMakeVisible (label);

    setSize (490, 90);
}

NewControllerMenu::~NewControllerMenu() = default;

void NewControllerMenu::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff686868));
}

// The four kinds stand 85 pixels apart, 80 wide with a gap of 5: x is 5, 90, 175 and 260. The load
// button is tied to the right edge, at 405 for the width of 490.
void NewControllerMenu::resized()
{
    newMidiController.setBounds (5, 22, 80, 58);
    newOSCcontroller.setBounds (90, 23, 80, 58);
    newCompanion.setBounds (175, 23, 80, 58);
    newMCU.setBounds (260, 23, 80, 58);
    loadControllerButton.setBounds (getWidth() - 85, 22, 80, 58);
    label.setBounds (1, -1, 150, 24);
}

void NewControllerMenu::buttonClicked (juce::Button* button)
{
    // The call-out box that holds the menu goes first; the framework then dismisses and deletes it.
    if (auto* box = getParentComponent())
        box->setVisible (false);

    if (button == &newMidiController)
    {
        // Nothing is added yet: the controller is created when the dialog is confirmed, so
        // cancelling leaves the manager as it was.
        MidiControllerSettingsComp::userAddNewMidiController (dataModule);
    }
    else if (button == &newOSCcontroller)
    {
        OSCcontrollerSettings::userAddNewOSCController (dataModule);
    }
    else if (button == &newCompanion)
    {
        manager.addController (std::make_unique<CompanionController> (dataModule));
    }
    else if (button == &newMCU)
    {
        // The name is set before the move, since the pointer is null once the manager has taken
        // the object.
        auto mackie = std::make_unique<MackieMCU> (&dataModule);
        mackie->name = "Mackie MCU";
        mackie->sendChangeMessage();
        manager.addController (std::move (mackie));
    }
    else if (button == &loadControllerButton)
    {
        manager.userLoadControllerFile();
    }
}
