#pragma once

#include <juce_core/juce_core.h>

class Cue;

//==============================================================================
/**
    Told which cues are selected in a cue list's tree, so that the inspector beside it can show them.
*/
class CueSelectionListener
{
public:
    virtual ~CueSelectionListener() = default;

    /** The cues now selected, in the tree's order; possibly none. */
    virtual void cueSelectionChanged (const juce::Array<Cue*>& selectedCues) = 0;
};
