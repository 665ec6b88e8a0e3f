/*
 * Shows and changes the OSC trigger of one cue. The address goes from the field to the trigger
 * through writeCue on Return or loss of focus, and a click on the toggle flips the trigger's own
 * state. Both paths end in updateFromCue, so the controls are set from the trigger and not from
 * what was typed or clicked.
 */
#include "ui/cues/CueOSCTriggerEditor.h"
#include "cues/Cue.h"
#include "cues/CueOscTrigger.h"
#include "ui/cues/CueEditorContentBase.h"

CueOSCTriggerEditor::CueOSCTriggerEditor (Cue* c, DataModule&)
    : cue (c)
{
    oscTriggerEnable.setButtonText ("Trigger By OSC");
    oscTriggerEnable.addListener (this);
    addAndMakeVisible (oscTriggerEnable);

    CueEditorContentBase::styleTextField (addressEditor);
    addressEditor.setTooltip ("This is the custom address that is used to trigger this cue");
    addressEditor.addListener (this);
    addAndMakeVisible (addressEditor);

    CueEditorContentBase::styleLabel (lblAddress);
    lblAddress.setText ("OSC Trigger Address:", juce::dontSendNotification);
    addAndMakeVisible (lblAddress);

    CueEditorContentBase::setTestIdsFromNames (*this);
    setSize (600, 400);
    updateFromCue();
}

CueOSCTriggerEditor::~CueOSCTriggerEditor() = default;

void CueOSCTriggerEditor::updateFromCue()
{
    auto* c = cue.get();

    if (c == nullptr)
        return;

    oscTriggerEnable.setToggleState (c->getOscTrigger().isActive(), juce::dontSendNotification);
    // Passing false sends no change message for text that comes from the trigger itself.
    addressEditor.setText (c->getOscTrigger().getAddress(), false);
}

void CueOSCTriggerEditor::resized()
{
    juce::FlexBox column;
    column.flexDirection = juce::FlexBox::Direction::column;
    column.items.add (juce::FlexItem (oscTriggerEnable).withFlex (0.5f, 1.0f, 0.0f).withMinHeight (15.0f).withMaxHeight (25.0f).withMargin ({ 0, 0, 8, 0 }));
    column.items.add (juce::FlexItem (lblAddress).withFlex (0.5f, 1.0f, 0.0f).withMaxHeight (24.0f).withMargin ({ 2, 0, 0, 0 }));
    column.items.add (juce::FlexItem (addressEditor).withFlex (0.5f, 1.0f, 0.0f).withMaxHeight (24.0f));
    // The spacer is never added as a child; it exists only in the layout. Having no maximum
    // height, it takes the space the capped rows leave and so keeps them together at the top.
    column.items.add (juce::FlexItem (spacer).withFlex (0.5f, 1.0f, 0.0f));
    column.performLayout (getLocalBounds());
}

void CueOSCTriggerEditor::textEditorReturnKeyPressed (juce::TextEditor&)
{
    const auto text = addressEditor.getText();
    CueEditorContentBase::writeCue<Cue> (cue, [&text] (Cue& c) { c.getOscTrigger().setAddress (text); });
    updateFromCue();
}

void CueOSCTriggerEditor::textEditorFocusLost (juce::TextEditor& field)
{
    // Leaving the field after Return stores the same address a second time.
    textEditorReturnKeyPressed (field);
}

void CueOSCTriggerEditor::buttonClicked (juce::Button*)
{
    auto* c = cue.get();

    // Without a list the trigger is left as it is, and the re-read below takes back the tick that
    // the click has already changed.
    if (c != nullptr && c->getOscTrigger().findList() != nullptr)
        CueEditorContentBase::writeCue<Cue> (cue, [] (Cue& target) { target.getOscTrigger().setActive (! target.getOscTrigger().isActive()); });

    updateFromCue();
}
