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
}
