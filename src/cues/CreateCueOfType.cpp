#include "cues/CreateCueOfType.h"
#include "cues/AudioCue.h"
#include "cues/AudioFadeCue.h"
#include "cues/AudioRouteCue.h"
#include "cues/AudioStopCue.h"
#include "cues/CueGroup.h"
#include "cues/GainChangeCue.h"
#include "cues/MidiSendCue.h"
#include "cues/PluginStateCue.h"

namespace
{
    enum CueType
    {
        plainCue = 0,
        pluginSnapshotCue = 17,
        globalSnapshotCue = 18,
        tempoChangeCue = 22,
        midiRouteCue = 24,
        midiMuteCue = 25,
        cueControlCue = 26,
        commentCue = 27,
        workspaceCue = 28,
        viewSetCue = 29,
        controllerMapCue = 30,
        oscSendCue = 34
    };

    Cue* withDefaultName (Cue* cue, const juce::String& name)
    {
        cue->setDefaultName (name);
        return cue;
    }
}

Cue* createCueOfType (int typeId)
{
    switch (typeId)
    {
        case plainCue:                          return new Cue (plainCue);

        case CueGroup::groupTypeId:
        {
            auto* group = new CueGroup();
            group->setCueName ("Cue");
            return group;
        }

        case AudioRouteCue::audioRouteCueTypeId:   return new AudioRouteCue();
        case GainChangeCue::gainChangeCueTypeId:   return new GainChangeCue();
        case PluginStateCue::pluginStateCueTypeId: return new PluginStateCue();
        case MidiSendCue::midiSendCueTypeId:       return new MidiSendCue();
        case AudioCue::audioCueTypeId:             return new AudioCue();
        case AudioStopCue::audioStopCueTypeId:     return new AudioStopCue();
        case AudioFadeCue::audioFadeCueTypeId:     return new AudioFadeCue();

        case pluginSnapshotCue:
        case midiRouteCue:                      return new PluginCueAction (typeId);

        case tempoChangeCue:
        {
            auto* cue = new CueAction (typeId);
            cue->setCueName ("Tempo Change Action");
            return cue;
        }

        case cueControlCue:
        {
            auto* cue = new CueAction (typeId);
            cue->Cue::updateDefaultName();
            return cue;
        }

        case workspaceCue:                      return withDefaultName (new CueAction (typeId), "Recall Workspace");
        case viewSetCue:                        return withDefaultName (new CueAction (typeId), "Recall View Set");
        case controllerMapCue:                  return withDefaultName (new CueAction (typeId), "Change Controller Map");

        case globalSnapshotCue:
        case midiMuteCue:
        case commentCue:
        case oscSendCue:                        return new CueAction (typeId);

        default:                                return nullptr;
    }
}
