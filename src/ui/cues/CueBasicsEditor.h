#pragma once

#include "ui/cues/CueEditorContentBase.h"
#include "ui/cues/TimecodeEditor.h"

/**
    The page "Cue" of every inspector: the cue's number, name, waits and fade time, and for groups the
    group mode. Number and name are stored on every keystroke; the times when Return is pressed or the
    field is left, after which the field shows the stored time in its usual form.
*/
class CueBasicsEditor  : public CueEditorContentBase,
                         public juce::Button::Listener
{
public:
    CueBasicsEditor (Cue* cue, DataModule&);
    ~CueBasicsEditor() override;

    void paint (juce::Graphics&) override                    {}
    void resized() override                                  {}

    void refreshFromCue() override;
    void buttonClicked (juce::Button*) override;
    void textEditorTextChanged (juce::TextEditor&) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;

private:
    void addLabel (juce::Label&, const juce::String& text, juce::Rectangle<int> bounds);
    void addField (juce::TextEditor&, juce::Rectangle<int> bounds, const juce::String& tooltip = {});
    void addGroupModeToggle (juce::ToggleButton&, const juce::String& text, const juce::String& tooltip, juce::Rectangle<int> bounds);

    juce::TextEditor editName { "editName" };
    juce::Label nameLabel { "nameLabel" };
    juce::TextEditor editCueNumber { "editCueNumber" };
    juce::Label cueNrLabel { "cueNrLabel" };
    TimecodeEditor editPreWait { "editPreWait" };
    juce::Label labelPreWait { "labelPreWait" };
    TimecodeEditor editPostWait { "editPostWait" };
    juce::Label labelPostWait { "labelPostWait" };
    TimecodeEditor editFadeTime { "editFadeTime" };
    juce::Label labelFadeTime { "labelFadeTime" };
    juce::ToggleButton groupModeStepIn { "groupModeStepIn" };
    juce::ToggleButton groupModeFireAll { "groupModeFireAll" };
    juce::Label labelGroupMode { "labelGroupMode" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CueBasicsEditor)
};
