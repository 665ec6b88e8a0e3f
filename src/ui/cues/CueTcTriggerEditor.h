#pragma once

#include "engine/LTCreader.h"

#include <juce_gui_basics/juce_gui_basics.h>

class Cue;
class DataModule;

/**
    The timecode section of the "Triggers" page: switches the cue's timecode trigger, takes a typed
    trigger time (on Return or when the field is left) or learns the next frame that arrives, and
    shows the frames the program's timecode reader decodes. It refers to its cue weakly: once the cue
    is gone its controls do nothing, while the current time still follows the reader.
*/
class CueTcTriggerEditor  : public juce::Component,
                            public juce::Button::Listener,
                            public juce::TextEditor::Listener,
                            public LTCreader::Listener
{
public:
    CueTcTriggerEditor (Cue* cue, DataModule&);
    ~CueTcTriggerEditor() override;

    /** Re-reads the trigger into the controls, without notifications. */
    void updateFromCue();

    void resized() override;
    void buttonClicked (juce::Button*) override;
    void textEditorReturnKeyPressed (juce::TextEditor&) override;
    void textEditorFocusLost (juce::TextEditor&) override;
    void timecodeReceived (const LTCreader::Timecode&) override;

    /** A trigger time typed as "hh:mm:ss:ff" (fields from the right), "HHMMSSFF", "HMMSSFF" or a
        frame count below 31; anything else, or a character other than digits, colons and spaces,
        gives 00:00:00:00. */
    struct Position  { int hours = 0, minutes = 0, seconds = 0, frames = 0; };
    static Position parseTimecodeText (const juce::String&);

private:
    void storePosition (const Position&);

    juce::WeakReference<Cue> cue;
    LTCreader& reader;
    bool learning = false;

    juce::ToggleButton enableToggle;
    juce::TextEditor timeField;
    juce::Label timeLabel { {}, "Trigger Time:" };
    juce::Label statusLabel { {}, "Current: no input signal" };
    juce::TextButton learnButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CueTcTriggerEditor)
};
