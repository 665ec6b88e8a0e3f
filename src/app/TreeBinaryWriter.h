#pragma once

#include <juce_data_structures/juce_data_structures.h>

/**
    Writes a tree in juce::ValueTree's binary form (what ValueTree::writeToStream writes) node by node,
    without building it: for a project's fingerprint, which hashes the parts it would otherwise build and
    free for every decision. A node is its type and property count, its properties, then its child
    count and children; the counts come first, so the writer knows them before it starts a node.

    @code
    TreeBinaryWriter::startNode (out, ProjectIDs::processorState, 1);
    TreeBinaryWriter::writeProperty (out, ProjectIDs::enabled, true);
    TreeBinaryWriter::writeNumChildren (out, 0);
    @endcode
*/
struct TreeBinaryWriter
{
    static void startNode (juce::OutputStream&, const juce::Identifier& type, int numProperties);
    static void writeNumChildren (juce::OutputStream&, int numChildren);

    /** A value a var holds without allocating: numbers and bools. */
    static void writeProperty (juce::OutputStream&, const juce::Identifier& name, const juce::var& value);
    static void writeTextProperty (juce::OutputStream&, const juce::Identifier& name, const juce::String& value);

    /** A property of a juce::MemoryBlock's bytes. */
    static void writeBinaryProperty (juce::OutputStream&, const juce::Identifier& name, const juce::MemoryBlock& value);

    /** The property named prefix followed by the index, as prefix + juce::String (index) names it. */
    static void writeIndexedProperty (juce::OutputStream&, const char* prefix, int index, const juce::var& value);
};
