#pragma once

#include <juce_core/juce_core.h>

/** The element of one cue and the properties common to all cue types. Each unit that includes this holds
    its own copy.
*/
namespace CueIDs
{
    static const juce::Identifier vmCue ("VMCue");
    static const juce::Identifier cueTypeId ("CueTypeId");
    static const juce::Identifier cueUid ("CueUid");
    static const juce::Identifier cueName ("CueName");
    static const juce::Identifier cueNumber ("CueNumber");
    static const juce::Identifier cuePreWait ("CuePreWait");
    static const juce::Identifier cuePostWait ("CuePostWait");
    static const juce::Identifier cueFadeTime ("CueFadeTime");
    static const juce::Identifier cueGroupMode ("CueGroupMode");
    static const juce::Identifier cueGroupSubItems ("CueGroupSubItems");
    static const juce::Identifier defaultName ("DefaultName");
    static const juce::Identifier midiTrigger ("MidiTrigger");
    static const juce::Identifier oscTrigger ("OscTrigger");
    static const juce::Identifier tcTrigger ("TcTrigger");

    // Cue actions on one processor.
    static const juce::Identifier pluginId ("PluginId");
    static const juce::Identifier inputGain ("inputGain");
    static const juce::Identifier outputGain ("outputGain");
    static const juce::Identifier audioMute ("audioMute");
    static const juce::Identifier enableProcessing ("enableProcessing");
    static const juce::Identifier bypass ("bypass");
    static const juce::Identifier midiMute ("midiMute");
    static const juce::Identifier audioPatch ("audioPatch");

    // Audio cues and the cues that stop and fade them.
    static const juce::Identifier audioFileName ("AudioFileName");
    static const juce::Identifier audioFileDuration ("AudioFileDuration");
    static const juce::Identifier audioInPoint ("AudioInPoint");
    static const juce::Identifier audioOutPoint ("AudioOutPoint");
    static const juce::Identifier stopOthers ("StopOthers");
    static const juce::Identifier looping ("Looping");
    static const juce::Identifier audioCueLevels ("AudioCueLevels");
    static const juce::Identifier masterLevel ("MasterLevel");
    static const juce::Identifier targetCue ("TargetCue");
    static const juce::Identifier fadeAndStop ("FadeAndStop");

    // MIDI send cues.
    static const juce::Identifier messageFormat ("MessageFormat");
    static const juce::Identifier midiData ("MidiData");
    static const juce::Identifier extraMessages ("ExtraMessages");
    static const juce::Identifier outputId ("outputId");
}
