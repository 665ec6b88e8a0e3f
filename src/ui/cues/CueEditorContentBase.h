#pragma once

#include "cues/Cue.h"

#include <juce_gui_basics/juce_gui_basics.h>

class DataModule;

/**
    The base of every page of the cue inspector. It ties the page to one cue, weakly (a deleted cue
    leaves every handler of the page without effect), turns each change message of the cue into one
    refreshFromCue, commits a text field that loses the focus as Return would, and keeps the look that
    all pages share.

    A page changes its cue only through writeCue, which announces the edit: the change message makes
    every page re-read the cue, and the list's manager marks the project changed. A refresh sets its
    controls without notifications, so that it never writes back. Message thread only.
*/
class CueEditorContentBase  : public juce::Component,
                              public juce::ChangeListener,
                              public juce::TextEditor::Listener
{
public:
    CueEditorContentBase (Cue* cue, DataModule&);
    ~CueEditorContentBase() override;

    void paint (juce::Graphics&) override;
    void resized() override                                  {}

    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    /** Re-reads the cue into the controls, without notifications. */
    virtual void refreshFromCue() = 0;

    /** Leaving a field commits it exactly as Return does. */
    void textEditorFocusLost (juce::TextEditor&) override;

    //==============================================================================
    /** Runs the edit on the cue when it still exists and is a CueType, then announces the edit.
        Returns whether it wrote. */
    template <typename CueType, typename Edit>
    static bool writeCue (const juce::WeakReference<Cue>& target, Edit&& edit)
    {
        auto* typed = dynamic_cast<CueType*> (target.get());

        if (typed == nullptr)
            return false;

        edit (*typed);
        typed->announceSettingsEdit();
        return true;
    }

    //==============================================================================
    /** The pages' label: plain "Regular" of that height, centred left, not editable, black text on a
        clear background in its editor. */
    static void styleLabel (juce::Label&, float fontHeight = 15.0f);

    /** The pages' text field: one line, Return does not break the line, scroll bars, caret and pop-up
        menu, empty. */
    static void styleTextField (juce::TextEditor&);

    /** The pages' chooser: not editable, centred left, "(no choices)" without items. */
    static void styleComboBox (juce::ComboBox&, const juce::String& textWhenNothingSelected = {});

    /** Gives each named child its name as the test-id by which the test connection finds it. */
    static void setTestIdsFromNames (juce::Component& parent);

protected:
    juce::WeakReference<Cue> cue;
    DataModule& dataModule;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CueEditorContentBase)
};
