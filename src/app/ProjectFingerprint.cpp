#include "app/ProjectFingerprint.h"
#include "app/PluginSnapshotIDs.h"
#include "app/ProgramWindow.h"
#include "app/ProjectIDs.h"

namespace
{
    /** Hashes what is written to it (64-bit FNV-1a) and keeps nothing: the tree of a large project is
        never held twice for a fingerprint. */
    class HashingOutputStream  : public juce::OutputStream
    {
    public:
        void flush() override                               {}
        bool setPosition (juce::int64) override             { return false; }
        juce::int64 getPosition() override                  { return (juce::int64) size; }

        bool write (const void* data, size_t numBytes) override
        {
            auto* bytes = static_cast<const juce::uint8*> (data);

            for (size_t i = 0; i < numBytes; ++i)
                digest = (digest ^ bytes[i]) * 0x100000001b3ull;

            size += numBytes;
            return true;
        }

        juce::uint64 digest = 0xcbf29ce484222325ull;
        juce::uint64 size = 0;
    };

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

    /** The parts of the last state that follow the windows on the screen or the moment of the write. */
    void removeLastStateNoise (juce::ValueTree lastState)
    {
        lastState.removeProperty (ProjectIDs::gsId, nullptr);
        lastState.removeProperty (ProjectIDs::gsUpdateTime, nullptr);

        for (int i = lastState.getNumChildren(); --i >= 0;)
            if (lastState.getChild (i).hasType (ProjectIDs::workspace))
                lastState.removeChild (i, nullptr);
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
    result.digest = out.digest;
    result.size = out.size;
    result.valid = true;
    return result;
}
