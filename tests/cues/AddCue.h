#pragma once

#include "cues/CueGroup.h"
#include "cues/CueListListener.h"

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

    /** The ids of the cues fired in the lists of the manager it listens to, in firing order. */
    struct FiredCueRecorder  : public CueListListener
    {
        void cueListChanged (int type, int value) override
        {
            if (type == CueListListener::cueFired)
                fired.add ((juce::uint32) value);
        }

        juce::Array<juce::uint32> fired;
    };
}
