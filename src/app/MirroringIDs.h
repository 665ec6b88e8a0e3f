#pragma once

#include <juce_core/juce_core.h>

/** The envelope and the message types of the project mirroring between a primary and its backup. Each
    unit that includes this holds its own copy.
*/
namespace MirroringIDs
{
    static const juce::Identifier sessionSyncerData ("SessionSyncerData");
    static const juce::Identifier projectData ("ProjectData");
    static const juce::Identifier graphChange ("GraphChange");
    static const juce::Identifier globalSnapshotChanged ("GlobalSnapshotChanged");
    static const juce::Identifier globalSnapshotRecall ("GlobalSnapshotRecall");
    static const juce::Identifier routing ("Routing");
    static const juce::Identifier audioPatch ("AudioPatch");
    static const juce::Identifier midiPatch ("MidiPatch");
    static const juce::Identifier processorState ("ProcessorState");
    static const juce::Identifier pluginParams ("PluginParams");
    static const juce::Identifier transport ("Transport");
    static const juce::Identifier nextCue ("NextCue");
    static const juce::Identifier keepAlive ("KeepAlive");
    static const juce::Identifier projectTooLarge ("ProjectTooLarge");
}
