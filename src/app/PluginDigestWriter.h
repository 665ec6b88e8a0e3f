#pragma once

#include <juce_data_structures/juce_data_structures.h>

class PluginContainer;

/**
    Makes the nodes that stand for live plug-ins in a project tree written for a fingerprint: the same
    node as ProjectFingerprint::digestOf gives for the element PluginContainer::writeToValueTree writes,
    hashed as it is written instead of built and freed. Keeps the memory of a state chunk from one
    plug-in to the next, so one writer serves a whole project. Message thread only.
*/
class PluginDigestWriter
{
public:
    PluginDigestWriter() = default;

    /** The plug-in's node, for an element of the type given. */
    juce::ValueTree digestOf (PluginContainer& plugin, const juce::Identifier& elementType);

private:
    juce::MemoryBlock chunk;

    JUCE_DECLARE_NON_COPYABLE (PluginDigestWriter)
};
