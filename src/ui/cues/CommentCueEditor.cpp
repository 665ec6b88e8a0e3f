/*
 * Passes text both ways between one field and a comment cue: refreshFromCue reads it in, and each
 * edit or loss of focus writes it back.
 */
#include "ui/cues/CommentCueEditor.h"
#include "cues/CommentCue.h"

CommentCueEditor::CommentCueEditor (Cue* c, DataModule& dm)
    : CueEditorContentBase (c, dm)
{
    styleTextField (commentEditor);
    commentEditor.setBounds (5, 24, 267, 24);
    commentEditor.addListener (this);
    addAndMakeVisible (commentEditor);

    styleLabel (commentLabel);
    commentLabel.setBounds (2, 0, 150, 24);
    addAndMakeVisible (commentLabel);

    setTestIdsFromNames (*this);
}

CommentCueEditor::~CommentCueEditor() = default;

void CommentCueEditor::refreshFromCue()
{
    // Passing false keeps setText from notifying the listener, so showing the cue's text does not
    // store it again.
    if (auto* comment = dynamic_cast<CommentCue*> (cue.get()); comment != nullptr && ! commentEditor.hasKeyboardFocus (true))
        commentEditor.setText (comment->getComment(), false);
}

void CommentCueEditor::textEditorFocusLost (juce::TextEditor& editor)
{
    textEditorTextChanged (editor);
}

void CommentCueEditor::textEditorTextChanged (juce::TextEditor& editor)
{
    if (auto* comment = dynamic_cast<CommentCue*> (cue.get()))
        comment->setComment (editor.getText());
}
