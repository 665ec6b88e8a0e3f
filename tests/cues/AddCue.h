#pragma once

#include "cues/CueGroup.h"

namespace velmora::test
{
    /** Appends a new plain cue with the number to the group, which owns it. */
    inline Cue* addCue (CueGroup& group, const juce::String& number)
    {
        auto* cue = new Cue (0);
        cue->setCueNumber (number);
        group.insertCue (cue, group.getNumChildren(), false);
        return cue;
    }
}
