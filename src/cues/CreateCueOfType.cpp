/*
 * Turns a cue type number into a new object of the matching class. The number must pick the class
 * before settings are read, because Cue::readFromValueTree can change the type number a cue holds
 * but not its C++ class. Each cue draws an id of its own while it is constructed, and a later read
 * may replace it. The case labels are compile-time constants, so two classes with the same number
 * stop the build.
 */
#include "cues/CreateCueOfType.h"
#include "cues/AudioCue.h"
#include "cues/AudioFadeCue.h"
#include "cues/AudioRouteCue.h"
#include "cues/AudioStopCue.h"
#include "cues/CommentCue.h"
#include "cues/ControllerMapCue.h"
#include "cues/CueControlCue.h"
#include "cues/CueGroup.h"
#include "cues/GainChangeCue.h"
#include "cues/GlobalSnapshotCue.h"
#include "cues/MidiMuteCue.h"
#include "cues/MidiRouteCue.h"
#include "cues/MidiSendCue.h"
#include "cues/OSCsendCue.h"
#include "cues/PluginSnapshotCue.h"
#include "cues/PluginStateCue.h"
#include "cues/TempoChangeCue.h"
#include "cues/ViewSetCue.h"
#include "cues/WorkspaceCue.h"

namespace
{
    constexpr int plainCue = 0;
}

Cue* createCueOfType (int typeId)
{
    switch (typeId)
    {
        case plainCue:                          return new Cue (plainCue);

        case CueGroup::groupTypeId:
        {
            auto* group = new CueGroup();
            // This sets the cue name, not the default name. Cue::readFromValueTree falls back on
            // the name already there, so a tree without one leaves "Cue" in place.
            group->setCueName ("Cue");
            return group;
        }

        case AudioRouteCue::audioRouteCueTypeId:   return new AudioRouteCue();
        case GainChangeCue::gainChangeCueTypeId:   return new GainChangeCue();
        case PluginStateCue::pluginStateCueTypeId: return new PluginStateCue();
        case MidiSendCue::midiSendCueTypeId:       return new MidiSendCue();
        case AudioCue::audioCueTypeId:             return new AudioCue();
        case AudioStopCue::audioStopCueTypeId:     return new AudioStopCue();
        // Type 33, for example, gives a fade that has no target yet and all its levels at 1.
        case AudioFadeCue::audioFadeCueTypeId:     return new AudioFadeCue();

        case TempoChangeCue::tempoChangeCueTypeId:     return new TempoChangeCue();
        case MidiRouteCue::midiRouteCueTypeId:         return new MidiRouteCue();
        case MidiMuteCue::midiMuteCueTypeId:           return new MidiMuteCue();
        case CueControlCue::cueControlCueTypeId:
        {
            // Named after its action, as every cue type's own default name reads.
            auto* cue = new CueControlCue();
            cue->updateDefaultName();
            return cue;
        }

        case CommentCue::commentCueTypeId:             return new CommentCue();
        case WorkspaceCue::workspaceCueTypeId:         return new WorkspaceCue();
        case ViewSetCue::viewSetCueTypeId:             return new ViewSetCue();
        case ControllerMapCue::controllerMapCueTypeId: return new ControllerMapCue();
        case OSCsendCue::oscSendCueTypeId:             return new OSCsendCue();

        case PluginSnapshotCue::pluginSnapshotCueTypeId: return new PluginSnapshotCue();
        case GlobalSnapshotCue::globalSnapshotCueTypeId: return new GlobalSnapshotCue();

        // A number without a case creates nothing, so the caller has to test for null before using
        // the result.
        default:                                return nullptr;
    }
}
