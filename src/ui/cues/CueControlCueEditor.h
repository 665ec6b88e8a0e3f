#pragma once

#include "ui/cues/CueEditorContentBase.h"

class CueControlCue;

/**
    The page "Control Cues" of a cue control cue: the command, the target list and, for the commands
    that name one, the target cue among the list's top-level cues. The choosers are filled at every
    change of the cue; a choice is resolved by the id its item showed then, so lists or cues added or
    removed elsewhere meanwhile never make the cue store another target than the one chosen, and a
    target gone since then changes nothing.
*/
class CueControlCueEditor  : public CueEditorContentBase,
                             public juce::ComboBox::Listener
{
public:
    CueControlCueEditor (Cue* cue, DataModule&);
    ~CueControlCueEditor() override;

    void paint (juce::Graphics&) override                    {}
    void resized() override                                  {}

    void refreshFromCue() override;
    void comboBoxChanged (juce::ComboBox*) override;

private:
    void addChooser (juce::ComboBox&, const juce::String& tooltip, juce::Rectangle<int> bounds,
                     const juce::String& textWhenNothingSelected);
    void addLabel (juce::Label&, juce::Rectangle<int> bounds);
    void chooseList();
    void chooseCue (CueControlCue&);

    juce::ComboBox cmbCommand { "cmbCommand" };
    juce::Label commandLabel { "new label", "Command:" };
    juce::ComboBox cmbList { "cmbList" };
    juce::Label listLabel { "new label", "List:" };
    juce::ComboBox cmbCue { "cmbCue" };
    juce::Label cueLabel { "new label", "Cue:" };

    /** The ids of the lists and cues the choosers' items showed at the last refresh, by position. */
    juce::Array<juce::uint32> shownListIds, shownCueIds;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CueControlCueEditor)
};
