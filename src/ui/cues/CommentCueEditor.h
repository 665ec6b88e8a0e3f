#pragma once

#include "ui/cues/CueEditorContentBase.h"

/** The page "Comment" of a comment cue: its text, stored (and so made the cue's default name) with
    every keystroke. While the user types, the field is not overwritten from the cue. */
class CommentCueEditor  : public CueEditorContentBase
{
public:
    CommentCueEditor (Cue* cue, DataModule&);
    ~CommentCueEditor() override;

    void paint (juce::Graphics&) override                    {}
    void resized() override                                  {}

    void refreshFromCue() override;
    void textEditorFocusLost (juce::TextEditor&) override;
    void textEditorTextChanged (juce::TextEditor&) override;

private:
    juce::TextEditor commentEditor { "commentEditor" };
    juce::Label commentLabel { "new label", "Comment:" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CommentCueEditor)
};
