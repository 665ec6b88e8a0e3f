#pragma once

#include <juce_data_structures/juce_data_structures.h>

/**
    The project files last saved, opened or renamed, newest first, at most ten and each path once. Kept
    as a "RecentProjectsTree" of "ProjectFile" children and mirrored to "RecentProjects.xml" in the
    per-user folder at every addition. Part of the project manager; message thread only.
*/
class RecentProjects
{
public:
    static constexpr int maxEntries = 10;

    /** Reads "RecentProjects.xml"; a missing or unreadable file gives an empty list. */
    RecentProjects();
    ~RecentProjects();

    /** The file of the entry at the index, or an empty file when there is none. */
    juce::File getFile (int index) const;

    /** Moves the file's entry to the top, or adds one there, drops what is past the tenth entry and
        writes the file. */
    void add (const juce::File&);

    /** The list itself: the recent-projects menu drops entries whose file is gone. */
    juce::ValueTree& getTree() noexcept                     { return tree; }

    static juce::File getListFile();

private:
    juce::ValueTree tree;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RecentProjects)
};
