#pragma once

#include "ui/shell/EditorCloser.h"
#include "ui/cues/TimecodeEditor.h"

class Cue;

/**
    The small pop-up in which a cue list row edits one of its cue's times: every keystroke stores the
    time typed so far, and Return closes the call-out box that holds it. It refers to its cue weakly,
    so a cue deleted while the pop-up is open is left alone, and it closes when the cue's list goes.
*/
class DropDownTimeEditor  : public juce::Component,
                            private juce::TextEditor::Listener
{
public:
    enum TimeField
    {
        preWait  = 0,
        postWait = 1,
        fadeTime = 2
    };

    DropDownTimeEditor (Cue* cue, TimeField);
    ~DropDownTimeEditor() override;

    void resized() override;

private:
    void textEditorTextChanged (juce::TextEditor&) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;

    juce::WeakReference<Cue> cue;
    const TimeField timeField;
    TimecodeEditor editor1 { "editor1" };
    juce::Label editor1Label { "editor1Label" };
    std::unique_ptr<EditorCloser> closer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DropDownTimeEditor)
};
