#pragma once

#include <juce_core/juce_core.h>

/** Element and attribute names of plug-in and chain snapshots and their lists, in project files, chain
    files and snapshot files. Each unit that includes this holds its own copy.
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
    static const juce::Identifier chainSnapshotList ("ChainSnapshotList");
    static const juce::Identifier chainSnapshot ("ChainSnapshot");

    /** The type a chain snapshot writes in place of a plug-in type. */
    static const juce::String chainSnapshotType ("chain");

    /** The file choosers' pattern of snapshot files, each one "PluginSnapshot" tree in binary form. */
    static const juce::String filePattern ("*.snp2");
}
