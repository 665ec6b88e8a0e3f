#pragma once

#include <juce_core/juce_core.h>

/** Element and attribute names of plug-in snapshots and snapshot lists, in project files and snapshot
    files. Each unit that includes this holds its own copy.
*/
namespace PluginSnapshotIDs
{
    static const juce::Identifier pluginSnapshotList ("PluginSnapshotList");
    static const juce::Identifier pluginSnapshot ("PluginSnapshot");
    static const juce::Identifier name ("name");
    static const juce::Identifier uId ("uId");
    static const juce::Identifier updateTime ("updateTime");
    static const juce::Identifier pluginTypeId ("pluginTypeId");
    static const juce::Identifier parameters ("parameters");
    static const juce::Identifier chunkData ("chunkData");
    static const juce::Identifier loadedPreset ("loadedPreset");
    static const juce::Identifier snapshotIdTag ("SnapshotIdTag");

    /** The file choosers' pattern of snapshot files, each one "PluginSnapshot" tree in binary form. */
    static const juce::String filePattern ("*.snp2");
}
