/*
 * Edits how a control is driven by MIDI input: its learned message, learning, relative mode and
 * feedback switch. The message editor works on the copy editedMessage, and its change message,
 * which arrives later, writes that copy back to the control. Any pending change is therefore
 * delivered before the control is swapped, the copy is reloaded or this editor is destroyed. The
 * other settings are written straight to the control, and updateFromControl loads them all back
 * into the components.
 */
#include "ui/controllers/MidiControllerInputEditor.h"

#include "controllers/MidiControl.h"
#include "ui/shell/DialogHelpers.h"

namespace
{
    void setUpInputEditorLabel (juce::Label& label, const juce::String& text, const juce::Font& font)
    {
        label.setText (text, juce::dontSendNotification);
        label.setFont (font);
        label.setJustificationType (juce::Justification::centredLeft);
        label.setEditable (false, false, false);
    }
}

MidiControllerInputEditor::MidiControllerInputEditor()
{
    heading.setName ("headingLbl");
    setUpInputEditorLabel (heading, "Input Settings:", juce::Font (16.0f, juce::Font::bold));
    heading.setBounds (0, 0, 150, 24);
    addAndMakeVisible (heading);

    learnButton.setName ("learnButton");
    learnButton.setTooltip ("Click this button, then move the MIDI controller to create the link");
    learnButton.setBounds (8, 26, 104, 24);
    addDialogChild (*this, learnButton, this);

    // A control's message is recognised by type, channel and number: the value row stays hidden.
    messageEditor.setName ("midiMessageEditor");
    messageEditor.valueHidden = true;
    messageEditor.valueSlider.setVisible (false);
    messageEditor.valueLabel.setVisible (false);

    messageEditor.setBounds (5, 51, 300, 150);
    messageEditor.addChangeListener (this);
    addDialogChild (*this, messageEditor);

    relativeLabel.setName ("new label");
    setUpInputEditorLabel (relativeLabel, "Relative Midi Encoders", juce::Font (15.0f, juce::Font::plain));
    relativeLabel.setBounds (309, 48, 150, 24);
    addAndMakeVisible (relativeLabel);

    relativeMode.setName ("relativeCombo");
    relativeMode.setTooltip ("Some encoders only send Up/Down messages, try different modes to match your controller");
    relativeMode.setEditableText (false);
    relativeMode.setJustificationType (juce::Justification::centredLeft);
    relativeMode.setTextWhenNothingSelected ("None");
    relativeMode.setTextWhenNoChoicesAvailable ("(no choices)");
    // Ids start at 1 because a combo box uses 0 for no selection. The code stores the index, not
    // the id: "Mode 2" has id 3 and index 2, so relativeInputMode becomes 2. Reordering the list
    // would change what stored modes mean.
    relativeMode.addItemList ({ "None", "Mode 1 (1/127)", "Mode 2 (65/63)", "Mode 3 (1/65)" }, 1);
    relativeMode.setBounds (313, 76, 150, 24);
    relativeMode.addListener (this);
    addDialogChild (*this, relativeMode);

    // The switch has no component name; the test connection knows it all the same.
    feedbackSwitch.setName ({});
    feedbackSwitch.setBounds (309, 126, 180, 24);
    addDialogChild (*this, feedbackSwitch, this);
    feedbackSwitch.getProperties().set ("test-id", "feedbackSwitch");

    setSize (600, 210);
    updateFromControl();
}

MidiControllerInputEditor::~MidiControllerInputEditor()
{
    // Must come before the listener is removed, or the last edit would be lost.
    takePendingEdit();
    messageEditor.removeChangeListener (this);
}

//==============================================================================
void MidiControllerInputEditor::setControl (VmControl* newControl)
{
    // An edit still on its way belongs to the control it was made for.
    takePendingEdit();
    ControllerInputEditor::setControl (newControl);
}

void MidiControllerInputEditor::updateFromControl()
{
    // Delivered first, because loading the control's message below overwrites editedMessage and
    // with it an edit not yet written back.
    takePendingEdit();
    auto* attached = getControl();

    if (auto* midiControl = dynamic_cast<MidiControl*> (attached))
    {
        editedMessage = midiControl->getLearnedMessage();
        messageEditor.message = &editedMessage;
    }
    else
    {
        // A control that is not a MidiControl has no message to edit, but its learning, relative
        // mode and feedback settings still show below.
        messageEditor.message = nullptr;
    }

    messageEditor.refreshFromMessage();

    // Without a control these components keep their last state, and the whole editor is disabled
    // instead.
    if (attached != nullptr)
    {
        learnButton.setToggleState (attached->learning, juce::dontSendNotification);
        relativeMode.setSelectedItemIndex (attached->getTransform().relativeInputMode, juce::dontSendNotification);
        feedbackSwitch.setToggleState (attached->noFeedbackOnInput, juce::dontSendNotification);
    }

    setEnabled (attached != nullptr);
}

void MidiControllerInputEditor::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == &messageEditor)
    {
        // With no message attached, editedMessage may still hold the values of an earlier control,
        // so it is not written.
        if (auto* midiControl = dynamic_cast<MidiControl*> (getControl()); midiControl != nullptr && messageEditor.message != nullptr)
            midiControl->setLearnedMessage (editedMessage);
    }
    else
    {
        ControllerInputEditor::changeListenerCallback (source);
    }
}

// Runs a waiting change message at once, which calls changeListenerCallback before this returns.
// That callback writes to whatever getControl gives at that moment, so call this while the edited
// control is still attached. With nothing waiting it does nothing.
void MidiControllerInputEditor::takePendingEdit()
{
    messageEditor.dispatchPendingMessages();
}

//==============================================================================
void MidiControllerInputEditor::buttonClicked (juce::Button* button)
{
    auto* attached = getControl();

    if (attached == nullptr)
        return;

    if (button == &learnButton)
    {
        // The button follows the control's change message; a second click ends learning.
        attached->learning = ! attached->learning;
        attached->sendChangeMessage();
    }
    else if (button == &feedbackSwitch)
    {
        // Stored without a change message, unlike learning above.
        attached->noFeedbackOnInput = feedbackSwitch.getToggleState();
    }
}

void MidiControllerInputEditor::comboBoxChanged (juce::ComboBox* box)
{
    auto* attached = getControl();

    if (attached == nullptr || box != &relativeMode)
        return;

    auto& transform = attached->getTransform();
    // With nothing selected the index is -1, which is stored as 0, "None". Modes 1 to 3 also clear
    // the four switches below; going back to 0 does not restore them.
    transform.relativeInputMode = juce::jmax (0, relativeMode.getSelectedItemIndex());

    // An encoder's steps are not a position: the value-shaping switches do not apply to them. No
    // change message: the transformation editor shows the cleared switches when next refreshed.
    if (transform.relativeInputMode > 0)
        transform.Reverse = transform.Toggle = transform.Relative = transform.expCurve = false;
}
