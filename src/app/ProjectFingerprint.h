#pragma once

#include <juce_data_structures/juce_data_structures.h>

/**
    A digest of a project tree as the project file holds it, leaving out what changes although the user
    changed nothing: the automatic backup's counter, the id and time of each plug-in's captured present
    state, the navigator's openness and selection, and the last state's own id, time and window layout
    (selecting, scrolling, opening, closing and moving windows is no edit). Two trees of equal
    fingerprints save the same project.

    The project manager compares the fingerprint of the project as it would now be written with the one
    of what was last loaded or saved, so that no editor has to announce its edits for the save question.
    A default-made fingerprint equals none, so a project without a known saved state counts as changed.

    @code
    auto saved = ProjectFingerprint::of (treeJustWritten);
    ...
    const bool changed = ! (ProjectFingerprint::of (treeWrittenNow) == saved);
    @endcode
*/
class ProjectFingerprint
{
public:
    ProjectFingerprint() = default;

    /** The fingerprint of a project file's root. The parts left out are removed from the tree itself:
        pass a tree made for this (or one already written), never one that is still needed whole. */
    static ProjectFingerprint of (juce::ValueTree root);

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
