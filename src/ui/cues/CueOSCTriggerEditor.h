#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class Cue;
class DataModule;

/**
    The OSC section of the "Triggers" page: switches the cue's OSC trigger and takes its address when
    Return is pressed or the field is left. It refers to its cue weakly: once the cue is gone its
    controls do nothing.
*/
class CueOSCTriggerEditor  : public juce::Component,
                             public juce::TextEditor::Listener,
                             public juce::Button::Listener
{
public:
    CueOSCTriggerEditor (Cue* cue, DataModule&);
    ~CueOSCTriggerEditor() override;

    /** Re-reads the trigger into the controls, without notifications. */
    void updateFromCue();

    void resized() override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorFocusLost (juce::TextEditor&) override;
    void buttonClicked (juce::Button*) override;

private:
    juce::WeakReference<Cue> cue;

    juce::ToggleButton oscTriggerEnable { "oscTriggerEnable" };
    juce::TextEditor addressEditor { "addressEditor" };
    juce::Label lblAddress { "lblAddress" };
    juce::Component spacer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CueOSCTriggerEditor)
};
