/*
 * Edits one time of a cue, chosen by timeField, in a small pop-up. The constructor fills the field
 * from the cue; from then on each change of the text is written straight back, so Return has
 * nothing left to store and only closes the box.
 */
#include "ui/cues/DropDownTimeEditor.h"
#include "cues/CueAction.h"
#include "cues/FormatCueTime.h"
#include "ui/cues/CueEditorContentBase.h"

DropDownTimeEditor::DropDownTimeEditor (Cue* c, TimeField field)
    : cue (c), timeField (field)
{
    if (c != nullptr)
        closer = std::make_unique<EditorCloser> (*this, *c);

    CueEditorContentBase::styleTextField (editor1);
    editor1.addListener (this);
    addAndMakeVisible (editor1);

    CueEditorContentBase::styleLabel (editor1Label, 12.0f);
    editor1Label.setBounds (-4, 0, 150, 15);
    addAndMakeVisible (editor1Label);

    // Indexed by timeField, so the order must match the TimeField values.
    static const char* const titles[] = { "Pre Wait Time", "Post Wait Time", "Fade Time" };
    editor1Label.setText (titles[timeField], juce::dontSendNotification);

    if (cue != nullptr)
    {
        const auto time = timeField == preWait  ? cue->getPreWait()
                        : timeField == postWait ? cue->getPostWait()
                                                : cue->getDuration();
        // Passing false keeps this from reaching textEditorTextChanged, so that opening the editor
        // writes nothing to the cue.
        editor1.setText (formatCueTime (time), false);
        editor1.selectAll();
    }

    CueEditorContentBase::setTestIdsFromNames (*this);
    setSize (600, 400);
}

DropDownTimeEditor::~DropDownTimeEditor()
{
    editor1.removeListener (this);
}

void DropDownTimeEditor::resized()
{
    editor1.setBounds (0, 15, juce::roundToInt (getWidth() * 0.97), 24);
}

void DropDownTimeEditor::textEditorTextChanged (juce::TextEditor&)
{
    const auto milliseconds = editor1.getTimeMs();

    switch (timeField)
    {
        case preWait:   CueEditorContentBase::writeCue<Cue> (cue, [=] (Cue& c) { c.setPreWait (milliseconds); });  break;
        case postWait:  CueEditorContentBase::writeCue<Cue> (cue, [=] (Cue& c) { c.setPostWait (milliseconds); }); break;
        // The fade time is written through CueAction, though the field was filled from the cue's
        // getDuration().
        case fadeTime:  CueEditorContentBase::writeCue<CueAction> (cue, [=] (CueAction& c) { c.setFadeTime (milliseconds); }); break;
    }
}

void DropDownTimeEditor::textEditorReturnKeyPressed (juce::TextEditor&)
{
    // Only the direct parent is asked to close, so this component has to be the box's immediate
    // child.
    if (auto* box = getParentComponent())
        box->exitModalState (1);
}
