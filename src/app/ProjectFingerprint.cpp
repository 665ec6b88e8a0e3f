#include "app/ProjectFingerprint.h"
#include "app/PluginSnapshotIDs.h"
#include "app/ProgramWindow.h"
#include "app/ProjectIDs.h"
#include "engine/Router.h"

#include <algorithm>
#include <cstring>

namespace
{
    /** Hashes what is written to it and keeps nothing: the tree of a large project is never held
        twice for a fingerprint. A tree writes itself in many pieces of a few bytes, so they are
        gathered and mixed eight bytes at a time. */
    class HashingOutputStream  : public juce::OutputStream
    {
    public:
        void flush() override                               {}
        bool setPosition (juce::int64) override             { return false; }
        juce::int64 getPosition() override                  { return (juce::int64) size; }

        bool write (const void* data, size_t numBytes) override
        {
            auto* bytes = static_cast<const char*> (data);
            size += numBytes;

            while (numBytes > 0)
            {
                const auto n = std::min (numBytes, sizeof (pending) - numPending);
                std::memcpy (pending + numPending, bytes, n);
                numPending += n;
                bytes += n;
                numBytes -= n;

                if (numPending == sizeof (pending))
                    mixPending();
            }

            return true;
        }

        juce::uint64 getDigest()
        {
            // The tail is padded with zeros; the size, compared beside the digest, tells the lengths apart.
            std::memset (pending + numPending, 0, sizeof (pending) - numPending);
            numPending = (numPending + 7) & ~(size_t) 7;
            mixPending();
            return digest ^ (digest >> 29);
        }

        juce::uint64 size = 0;

    private:
        void mixPending() noexcept
        {
            for (size_t i = 0; i < numPending; i += 8)
            {
                juce::uint64 word;
                std::memcpy (&word, pending + i, 8);
                digest = (digest ^ (word * 0x9e3779b97f4a7c15ull)) * 0x100000001b3ull;
                digest ^= digest >> 31;
            }

            numPending = 0;
        }

        juce::uint64 digest = 0xcbf29ce484222325ull;
        char pending[4096];
        size_t numPending = 0;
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
    result.size = out.size;
    result.valid = true;
    return result;
}

juce::ValueTree ProjectFingerprint::digestOf (juce::ValueTree part)
{
    removeCaptureNoise (part);

    HashingOutputStream out;
    part.writeToStream (out);

    return juce::ValueTree (partDigestType, { { partDigestId, (juce::int64) out.getDigest() },
                                              { partSizeId, (juce::int64) out.size } });
}
