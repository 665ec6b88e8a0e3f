#pragma once

#include "cues/RecallByIdCue.h"

/** Recalls a view set of the plug-in windows by its id; without a user interface it does nothing. */
class ViewSetCue  : public RecallByIdCue
{
public:
    static constexpr int viewSetCueTypeId = 29;

    ViewSetCue();

    /** Targets the view set and names the cue after it; id 0 (no view set) keeps the name. */
    void setViewSet (int viewSetId, const juce::String& viewSetName);

    Cue* clone() const override;

private:
    void recall (DataModule&) override;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ViewSetCue)
};
