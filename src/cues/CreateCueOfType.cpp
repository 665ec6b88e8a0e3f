#include "cues/CreateCueOfType.h"
#include "cues/AudioCue.h"
#include "cues/CueGroup.h"

namespace
{
    constexpr int plainCueTypeId = 0;
    constexpr int firstActionTypeId = 17;
    constexpr int lastActionTypeId = 34;
}

Cue* createCueOfType (int typeId)
{
    if (typeId == CueGroup::groupTypeId)
    {
        auto* group = new CueGroup();
        group->setCueName ("Cue");
        return group;
    }

    if (typeId == AudioCue::audioCueTypeId)
        return new AudioCue();

    if (typeId == plainCueTypeId || (typeId >= firstActionTypeId && typeId <= lastActionTypeId))
        return new Cue (typeId);

    return nullptr;
}
