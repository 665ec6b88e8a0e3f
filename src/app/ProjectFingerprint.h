#pragma once

#include <juce_data_structures/juce_data_structures.h>

class HashingOutputStream;

/**
    A digest of a project tree as the project file holds it, leaving out what changes although the user
    changed nothing: the automatic backup's counter, the id and time of each plug-in's captured present
    state, the navigator's openness and selection, and the last state's own id, time and window layout
    (selecting, scrolling, opening, closing and moving windows is no edit). The tree is written for it
    (Project::TreePurpose::fingerprint): with the audio device as the user chose it, not as it plays
    now, and the stored global snapshots' entries and the live plug-ins' sections as digests
    (PluginDigestWriter). Two trees of equal fingerprints save the
    same project on the same device.

    The project manager compares the fingerprint of the project as it would now be written with the one
    of what was last loaded or saved, so that no editor has to announce its edits for the save question.
    A default-made fingerprint equals none, so a project without a known saved state counts as changed.

    @code
    auto saved = ProjectFingerprint::of (projects.createProjectTree (false, Project::TreePurpose::fingerprint));
    ...
    const bool changed = ProjectFingerprint::of (projects.createProjectTree (false, Project::TreePurpose::fingerprint)) != saved;
    @endcode
*/
class ProjectFingerprint
{
public:
    ProjectFingerprint() = default;

    /** The fingerprint of a project tree written for it (Project::TreePurpose::fingerprint). The
        parts left out are removed from the tree itself: pass a tree made for this, never one that is
        still needed whole. */
    static ProjectFingerprint of (juce::ValueTree root);

    /** A small node that stands for the part in a tree written for a fingerprint, so that a part
        that did not change is not written again for every decision: equal for parts that are saved
        the same. The part loses what the fingerprint leaves out. */
    static juce::ValueTree digestOf (juce::ValueTree part);

    /** The node that stands for a part written to the stream in ValueTree's binary form, as digestOf
        writes it: for parts hashed without building their tree. */
    static juce::ValueTree digestOf (HashingOutputStream& written);

    bool isValid() const noexcept                           { return valid; }

    /** False when either has no value. */
    bool operator== (const ProjectFingerprint& other) const noexcept
    {
        return valid && other.valid && digest == other.digest && size == other.size;
    }

    bool operator!= (const ProjectFingerprint& other) const noexcept  { return ! operator== (other); }

private:
    juce::uint64 digest = 0;
    juce::uint64 size = 0;
    bool valid = false;
};
