/*
 * Shows an OSC control's address and learn state and writes the user's edits back. Data enters the
 * widgets through updateFromControl(), which fills them without notifying, so a refresh does not
 * return as an edit. It leaves through textEditorTextChanged() and buttonClicked(), which look the
 * control up afresh each time. The rename switch belongs to the application settings, not to the
 * control.
 */
#include "ui/controllers/OSCcontrollerInputEditor.h"

#include "app/AppGlobals.h"
#include "app/SettingsKeys.h"
#include "controllers/OSCcontrol.h"
#include "ui/shell/DialogHelpers.h"

namespace
{
    // Answers true when there are no application settings or the key has never been stored, so
    // renaming is on by default.
    bool renamesOnLearn()
    {
        return appSettings == nullptr || appSettings->getBoolValue (SettingsKeys::renameOSCLearn, true);
    }
}

OSCcontrollerInputEditor::OSCcontrollerInputEditor()
{
    addressLabel.setText ("OSC Address:", juce::dontSendNotification);
    addressLabel.setFont (juce::Font (15.0f, juce::Font::plain).withTypefaceStyle ("Regular"));
    addressLabel.setJustificationType (juce::Justification::centredLeft);
    addressLabel.setEditable (false, false, false);
    addressLabel.setName ("addressLabel");
    addressLabel.setBounds (6, 11, 302, 24);
    addDialogChild (*this, addressLabel);

    editAddress.setName ("editAddress");
    editAddress.setTooltip ("This should be the address of the control, like \"/Mixer/Fader1\" or such");
    editAddress.setMultiLine (false);
    editAddress.setReturnKeyStartsNewLine (false);
    editAddress.setReadOnly (false);
    editAddress.setScrollbarsShown (true);
    editAddress.setCaretVisible (true);
    editAddress.setPopupMenuEnabled (true);
    // From here on, code that sets the text must do so without notification, or the listener would
    // write it into the control.
    editAddress.addListener (this);
    addDialogChild (*this, editAddress);

    learnButton.setName ("learnButton");
    learnButton.setBounds (10, 75, 87, 24);
    addDialogChild (*this, learnButton, this);

    renameButton.setName ("renameButton");
    renameButton.setTooltip ("Rename the control to match the OSC Address");
    renameButton.setBounds (105, 75, 150, 24);
    addDialogChild (*this, renameButton, this);

    setSize (600, 400);
    // Called once here so that the editor starts in a defined state; with no OSC control attached,
    // that is empty and disabled.
    updateFromControl();
}

OSCcontrollerInputEditor::~OSCcontrollerInputEditor() = default;

void OSCcontrollerInputEditor::updateFromControl()
{
    // The cast fails for a missing control and for one of another type; both clear and disable the
    // editor.
    if (auto* oscControl = dynamic_cast<OSCcontrol*> (getControl()))
    {
        editAddress.setText (oscControl->address.toString(), false);
        learnButton.setToggleState (oscControl->learning, juce::dontSendNotification);
        setEnabled (true);
    }
    else
    {
        editAddress.clear();
        learnButton.setToggleState (false, juce::dontSendNotification);
        setEnabled (false);
    }

    // Set outside the branches because the setting applies with or without a control, and read
    // afresh at each refresh.
    renameButton.setToggleState (renamesOnLearn(), juce::dontSendNotification);
}

void OSCcontrollerInputEditor::resized()
{
    editAddress.setBounds (10, 43, getWidth() - 20, 24);
}

void OSCcontrollerInputEditor::buttonClicked (juce::Button* button)
{
    if (button == &learnButton)
    {
        if (auto* attached = getControl())
        {
            // The press flips the flag on the control. The button's own toggle state is not
            // touched here; updateFromControl() sets it from that flag.
            attached->learning = ! attached->learning;
            attached->sendChangeMessage();
        }
    }
    else if (button == &renameButton && appSettings != nullptr)
    {
        // The toggle button has already changed state when its listeners are called, so this
        // stores the new choice.
        appSettings->setValue (SettingsKeys::renameOSCLearn, renameButton.getToggleState());
    }
}

void OSCcontrollerInputEditor::textEditorTextChanged (juce::TextEditor& editor)
{
    // No change message: the field keeps exactly what the user typed.
    if (auto* oscControl = dynamic_cast<OSCcontrol*> (getControl()))
        oscControl->setAddress (editor.getText());
}
