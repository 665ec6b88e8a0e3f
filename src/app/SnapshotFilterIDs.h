#pragma once

#include <juce_core/juce_core.h>

/** Names of a snapshot filter tree. Each flag is an attribute of the global part that keeps one category
    out of a recall. Each unit that includes this holds its own copy.
*/
namespace SnapshotFilterIDs
{
    static const juce::Identifier snapshotFilter ("SnapshotFilter");
    static const juce::Identifier globalFilter ("GlobalFilter");
    static const juce::Identifier pluginFilter ("PluginFilter");
    static const juce::Identifier name ("name");

    static const juce::Identifier pluginSettings ("pluginSettings");
    static const juce::Identifier chainSettings ("chainSettings");
    static const juce::Identifier chainName ("chainName");
    static const juce::Identifier chainOrder ("chainOrder");
    static const juce::Identifier chainEffectType ("chainEffectType");
    static const juce::Identifier bypassProcessing ("bypassProcessing");
    static const juce::Identifier pluginGain ("pluginGain");
    static const juce::Identifier midiMute ("midiMute");
    static const juce::Identifier audioMute ("audioMute");
    static const juce::Identifier midiPatch ("midiPatch");
    static const juce::Identifier audioPatch ("audioPatch");
    static const juce::Identifier midiModifers ("midiModifers");
    static const juce::Identifier midiFilter ("midiFilter");
    static const juce::Identifier midiKeyZone ("midiKeyZone");
    static const juce::Identifier controllerMap ("controllerMap");
    static const juce::Identifier workspace ("workspace");
    static const juce::Identifier viewSet ("viewSet");
    static const juce::Identifier tempoSync ("tempoSync");
    static const juce::Identifier pluginProgramChunk ("pluginProgramChunk");
}
