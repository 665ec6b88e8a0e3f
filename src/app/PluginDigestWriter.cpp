/*
 * Streams a plug-in's state through a hash and returns the node that stands for it in a
 * fingerprint.
 */
#include "app/PluginDigestWriter.h"
#include "app/HashingOutputStream.h"
#include "app/ProjectFingerprint.h"
#include "processors/PluginContainer.h"

juce::ValueTree PluginDigestWriter::digestOf (PluginContainer& plugin, const juce::Identifier& elementType)
{
    HashingOutputStream out;
    plugin.writeToStream (out, elementType, chunk);
    return ProjectFingerprint::digestOf (out);
}
