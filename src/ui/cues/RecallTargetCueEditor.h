#pragma once

#include "ui/cues/CueEditorContentBase.h"

class RecallByIdCue;
class UiComponent;

/**
    The base of the view set and workspace cue pages: one chooser of the targets of the main window
    that the cue can recall, showing the one whose id the cue holds. The chooser is filled at every
    change of the cue; a choice is resolved by the id its item showed then, so targets added or removed
    elsewhere meanwhile never make the cue store another target than the one chosen, and a target gone
    since then makes the cue recall none. Without a main window the chooser stays empty.
*/
class RecallTargetCueEditor  : public CueEditorContentBase,
                               public juce::ComboBox::Listener
{
public:
    ~RecallTargetCueEditor() override;

    void paint (juce::Graphics&) override                    {}
    void resized() override                                  {}

    void refreshFromCue() override;
    void comboBoxChanged (juce::ComboBox*) override;

protected:
    struct Target
    {
        juce::uint32 id;
        juce::String name;
    };

    /** cueTypeId is the type of cue the page edits. */
    RecallTargetCueEditor (Cue* cue, DataModule&, int cueTypeId, const juce::String& captionText,
                           juce::Rectangle<int> chooserBounds);

    /** The targets as they are now, in list order. */
    virtual juce::Array<Target> listTargets (UiComponent&) const = 0;

    /** Makes the cue (of the page's type) recall the target, or none when its id is 0. */
    virtual void recallTarget (RecallByIdCue&, const Target&) const = 0;

private:
    /** The page's cue when it is of the page's type and there is a main window. */
    RecallByIdCue* editableCue (UiComponent*&) const;

    const int cueTypeId;
    juce::ComboBox cmbWorkspace { "cmbWorkspace" };
    juce::Label caption { "new label" };

    /** The ids of the targets the chooser's items showed at the last refresh, by position. */
    juce::Array<juce::uint32> shownIds;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RecallTargetCueEditor)
};
