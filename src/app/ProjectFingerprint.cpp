#include "app/ProjectFingerprint.h"
#include "app/HashingOutputStream.h"
#include "app/PluginSnapshotIDs.h"
#include "app/ProgramWindow.h"
#include "app/ProjectIDs.h"
#include "engine/Router.h"

namespace
{
    /** A plug-in's present state is captured afresh for every write, with a new id and time; the
        snapshots the user stored keep theirs. */
    void removeCaptureNoise (juce::ValueTree tree)
    {
        for (auto child : tree)
        {
            if (tree.hasType (ProjectIDs::plugin) && child.hasType (PluginSnapshotIDs::pluginSnapshot))
            {
                child.removeProperty (PluginSnapshotIDs::uId, nullptr);
                child.removeProperty (PluginSnapshotIDs::updateTime, nullptr);
            }
            else
            {
                removeCaptureNoise (child);
            }
        }
    }

    const juce::Identifier partDigestType ("PartDigest");
    const juce::Identifier partDigestId ("digest");
    const juce::Identifier partSizeId ("size");

    /** The parts of the last state that follow the windows on the screen, the moment of the write or
        the device: the audio patch lists every hardware input, connected or not, and a device that is
        missing has none. */
    void removeLastStateNoise (juce::ValueTree lastState)
    {
        lastState.removeProperty (ProjectIDs::gsId, nullptr);
        lastState.removeProperty (ProjectIDs::gsUpdateTime, nullptr);

        for (int i = lastState.getNumChildren(); --i >= 0;)
            if (lastState.getChild (i).hasType (ProjectIDs::workspace))
                lastState.removeChild (i, nullptr);

        auto patch = lastState.getChildWithName (ProjectIDs::audioPatch);

        for (int i = patch.getNumChildren(); --i >= 0;)
        {
            const auto output = patch.getChild (i);

            if ((int) output[ProjectIDs::nodeId] == AudioEngine::Router::hardwareInputNodeId && output.getNumChildren() == 0)
                patch.removeChild (i, nullptr);
        }
    }
}

ProjectFingerprint ProjectFingerprint::of (juce::ValueTree root)
{
    root.getChildWithName (ProjectIDs::projectSettings).removeProperty (ProjectIDs::autoSaveCounter, nullptr);
    root.getChildWithName (ProjectIDs::windowManager).removeProperty (ProgramWindow::navigatorOpennessId, nullptr);
    removeLastStateNoise (root.getChildWithName (ProjectIDs::globalSnapshot));
    removeCaptureNoise (root);

    HashingOutputStream out;
    root.writeToStream (out);

    ProjectFingerprint result;
    result.digest = out.getDigest();
    result.size = out.getSize();
    result.valid = true;
    return result;
}

juce::ValueTree ProjectFingerprint::digestOf (juce::ValueTree part)
{
    removeCaptureNoise (part);

    HashingOutputStream out;
    part.writeToStream (out);
    return digestOf (out);
}

juce::ValueTree ProjectFingerprint::digestOf (HashingOutputStream& written)
{
    const auto digest = written.getDigest();
    return juce::ValueTree (partDigestType, { { partDigestId, (juce::int64) digest },
                                              { partSizeId, (juce::int64) written.getSize() } });
}
