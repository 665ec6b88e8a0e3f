/*
 * Lays out the fields common to cues and moves values between them and the cue. refreshFromCue
 * fills the controls without notifying their listeners, so reading never counts as an edit. In the
 * other direction, the text and button callbacks pass small functions to writeCue, typed by the
 * class that owns the setter: Cue for number, name and waits, CueAction for the fade time,
 * CueGroup for the mode.
 */
#include "ui/cues/CueBasicsEditor.h"
#include "cues/CueAction.h"
#include "cues/CueGroup.h"
#include "cues/FormatCueTime.h"

CueBasicsEditor::CueBasicsEditor (Cue* c, DataModule& dm)
    : CueEditorContentBase (c, dm)
{
    // Bounds are x, y, width, height. Each text field's label starts 8 pixels further left and 24
    // higher, so it ends where the field begins: the name label covers y 56 to 80 and the field
    // starts at 80. Move the two together.
    addField (editName, { 10, 80, 242, 24 }, "Name of the cue");
    addLabel (nameLabel, "Name:", { 2, 56, 150, 24 });
    addField (editCueNumber, { 10, 25, 85, 24 }, "A cue number. This is also used for show control etc. Can be number or text");
    addLabel (cueNrLabel, "Cue Number:", { 2, 1, 150, 24 });
    addField (editPreWait, { 142, 133, 115, 24 });
    addLabel (labelPreWait, "Pre Wait:", { 134, 109, 150, 24 });
    addField (editPostWait, { 270, 133, 115, 24 });
    addLabel (labelPostWait, "Post Wait:", { 262, 109, 150, 24 });
    addField (editFadeTime, { 11, 133, 115, 24 });
    addLabel (labelFadeTime, "Fade Time:", { 3, 109, 150, 24 });
    addGroupModeToggle (groupModeStepIn, "Step in to group",
                        "Enter in to this group and fire next cue inside it (Like a sub list)", { 132, 45, 150, 24 });
    addGroupModeToggle (groupModeFireAll, "Fire all cues in the group",
                        "Fire all cues inside this group and continue to the next cue", { 132, 21, 184, 24 });
    addLabel (labelGroupMode, "Group Mode:", { 131, 1, 150, 24 });

    setTestIdsFromNames (*this);
    refreshFromCue();
    setSize (600, 400);
}

CueBasicsEditor::~CueBasicsEditor() = default;

void CueBasicsEditor::addLabel (juce::Label& label, const juce::String& text, juce::Rectangle<int> bounds)
{
    styleLabel (label);
    label.setText (text, juce::dontSendNotification);
    label.setBounds (bounds);
    addAndMakeVisible (label);
}

void CueBasicsEditor::addField (juce::TextEditor& field, juce::Rectangle<int> bounds, const juce::String& tooltip)
{
    styleTextField (field);
    field.setTooltip (tooltip);
    field.setBounds (bounds);
    field.addListener (this);
    addAndMakeVisible (field);
}

void CueBasicsEditor::addGroupModeToggle (juce::ToggleButton& toggle, const juce::String& text, const juce::String& tooltip, juce::Rectangle<int> bounds)
{
    toggle.setButtonText (text);
    toggle.setTooltip (tooltip);
    // Buttons with the same parent and the same group id other than 0 exclude each other, so
    // switching one mode on switches the other off.
    toggle.setRadioGroupId (1);
    toggle.setBounds (bounds);
    toggle.addListener (this);
    addAndMakeVisible (toggle);
}

//==============================================================================
void CueBasicsEditor::refreshFromCue()
{
    auto* c = cue.get();

    if (c == nullptr)
        return;

    // False means no change callback. Otherwise textEditorTextChanged would store what is merely
    // being shown, and a default name would become the cue's own name.
    editCueNumber.setText (c->getCueNumber(), false);

    // Not under the caret: the default name would come back into a field being emptied, and what
    // is typed next would be appended to it, storing a name the user never typed ("Generic CueNew").
    // It comes back once the field is left.
    if (! editName.hasKeyboardFocus (false))
        editName.setText (c->getDisplayName(), false);

    editPreWait.setText (formatCueTime (c->getPreWait()), false);
    editPostWait.setText (formatCueTime (c->getPostWait()), false);
    // The field shows getDuration, but Return stores through setFadeTime; where the cue does not
    // let its duration be edited, the field is disabled.
    editFadeTime.setText (formatCueTime (c->getDuration()), false);
    editFadeTime.setEnabled (c->canEditDuration());

    const auto isGroup = c->isGroup();

    // The casts give the three controls one pointer type, which the braced list needs. They are
    // hidden for a cue that is no group.
    for (juce::Component* groupControl : { (juce::Component*) &labelGroupMode, (juce::Component*) &groupModeStepIn, (juce::Component*) &groupModeFireAll })
        groupControl->setVisible (isGroup);

    if (auto* group = dynamic_cast<CueGroup*> (c))
    {
        // Both toggles are set from the one stored flag: step mode true gives on and off, false
        // gives off and on.
        groupModeStepIn.setToggleState (group->isStepMode(), juce::dontSendNotification);
        groupModeFireAll.setToggleState (! group->isStepMode(), juce::dontSendNotification);
    }
}

void CueBasicsEditor::buttonClicked (juce::Button*)
{
    // It does not matter which button called: the two exclude each other, so this toggle alone
    // tells the mode. Choosing "Fire all cues in the group" leaves it off, and step mode false is
    // stored.
    const auto stepIn = groupModeStepIn.getToggleState();
    writeCue<CueGroup> (cue, [stepIn] (CueGroup& group) { group.setStepMode (stepIn); });
}

// Only name and number are stored here. A time field falls through both tests, so a half-typed
// time never reaches the cue from this callback.
void CueBasicsEditor::textEditorTextChanged (juce::TextEditor& field)
{
    const auto text = field.getText();

    if (&field == &editName)
        writeCue<Cue> (cue, [&] (Cue& c) { c.setCueName (text); });
    else if (&field == &editCueNumber)
        writeCue<Cue> (cue, [&] (Cue& c) { c.setCueNumber (text); });
}

void CueBasicsEditor::textEditorReturnKeyPressed (juce::TextEditor& field)
{
    // The time is read while the capture is built, before writeCue runs, so a later change to the
    // field's text cannot alter the value stored.
    if (&field == &editPreWait)
        writeCue<Cue> (cue, [ms = editPreWait.getTimeMs()] (Cue& c) { c.setPreWait (ms); });
    else if (&field == &editPostWait)
        writeCue<Cue> (cue, [ms = editPostWait.getTimeMs()] (Cue& c) { c.setPostWait (ms); });
    else if (&field == &editFadeTime)
        writeCue<CueAction> (cue, [ms = editFadeTime.getTimeMs()] (CueAction& c) { c.setFadeTime (ms); });
    else if (&field == &editName)
        refreshFromCue();
}
