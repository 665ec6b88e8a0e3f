/*
 * Gives cue data its vocabulary: constants that name tree nodes and their properties, so that a
 * misspelt name fails to compile instead of silently missing its property. The quoted text is what
 * the data carries and what decides a match, while the C++ name beside it may differ, and in
 * several places does. Identifiers compare by their pooled text, so equal texts are one name
 * wherever they are declared.
 */
#pragma once

#include <juce_core/juce_core.h>

/** The element of one cue and the properties common to all cue types. Each unit that includes this holds
    its own copy.
*/
namespace CueIDs
{
    // Changing a quoted text cuts the link to trees that already carry the old one. Nothing
    // reports this: a value tree answers a lookup of an absent property with an empty value.
    static const juce::Identifier vmCue ("VMCue");
    // Statics of a unit are built in the order they are defined, so one defined after this include
    // may use these names during start-up.
    static const juce::Identifier cueTypeId ("CueTypeId");
    static const juce::Identifier cueUid ("CueUid");
    // The texts hold no spaces, so that they can serve as XML names. An attribute written as Cue
    // Name="x" would be read as "Cue" followed by 'N' where '=' is due, and BoundedXmlReader would
    // refuse the whole text.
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
    // Case counts in a match: "inputGain" and "InputGain" are two names. The texts mix both
    // styles, so each has to stay spelt as it is.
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

    // Cues that control lists, recall the windows and controller maps, or carry a comment.
    static const juce::Identifier controlAction ("controlAction");
    static const juce::Identifier externalListId ("ExternalListId");
    static const juce::Identifier externalCueId ("ExternalCueId");
    static const juce::Identifier comment ("Comment");
    static const juce::Identifier workspaceId ("workspaceId");
    static const juce::Identifier viewSetId ("viewSetId");
    static const juce::Identifier mapId ("mapId");

    // OSC send cues.
    static const juce::Identifier oscAddress ("address");
    // The prefix exists only in C++. The text is plain "destination", equal to any other
    // identifier with that text, so it is the node it stands on that tells what it belongs to.
    static const juce::Identifier oscDestination ("destination");
    static const juce::Identifier oscParameters ("parameters");
    static const juce::Identifier oscArgument ("oscargument");
    static const juce::Identifier oscArgumentType ("type");
    static const juce::Identifier oscArgumentValue ("value");

    // Snapshot cues.
    static const juce::Identifier snapshotId ("SnapshotId");
    static const juce::Identifier cueVersion ("version");
    static const juce::Identifier loadChunks ("LoadChunks");
    static const juce::Identifier snapshotFilter ("SnapshotFilter");
    static const juce::Identifier filterEntry ("Filter");
    // Differs from childId below, whose text is "Id", by case alone. The two do not match each
    // other.
    static const juce::Identifier filterEntryId ("id");
    static const juce::Identifier filterEntryState ("state");
    static const juce::Identifier globalSnapshotId ("GlobalSnapshotId");

    // Tempo, MIDI mute and MIDI route cues.
    static const juce::Identifier tempo ("Tempo");
    static const juce::Identifier timeSigUpper ("TimeSigUpper");
    static const juce::Identifier timeSigLower ("TimeSigLower");
    static const juce::Identifier muteStates ("MuteStates");
    static const juce::Identifier midiProps ("MidiProps");
    static const juce::Identifier midiPatch ("MidiPatch");
    static const juce::Identifier recallPatch ("recallPatch");
    static const juce::Identifier recallFilters ("recallFilters");
    static const juce::Identifier recallModifiers ("recallModifiers");
    static const juce::Identifier recallMute ("recallMute");
    static const juce::Identifier recallZones ("recallZones");

    // The audio cues of a list offered to the audio stop and fade cue editors.
    static const juce::Identifier childCue ("ChildCue");
    // Not interchangeable with cueName: this one reads "Name", that one "CueName", and a lookup
    // with one does not find a property stored under the other.
    static const juce::Identifier childName ("Name");
    static const juce::Identifier childId ("Id");
    static const juce::Identifier childIsGroup ("IsGroup");
}
