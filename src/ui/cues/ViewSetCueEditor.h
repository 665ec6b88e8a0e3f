#pragma once

#include "ui/cues/RecallTargetCueEditor.h"

/** The page "Recall View Set" of a view set cue: the view set of plug-in windows it recalls. */
class ViewSetCueEditor  : public RecallTargetCueEditor
{
public:
    ViewSetCueEditor (Cue* cue, DataModule&);

private:
    juce::Array<Target> listTargets (UiComponent&) const override;
    void recallTarget (RecallByIdCue&, const Target&) const override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ViewSetCueEditor)
};
