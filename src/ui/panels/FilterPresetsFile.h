#pragma once

#include <juce_data_structures/juce_data_structures.h>

class SnapshotFilter;

/**
    The per-user file "filterPresets.xml": the default filter of new global snapshots, then the user's
    filter presets in order, each as a "GlobalSnapshotFilter" element holding the filter's tree. The file
    is read once at start and rewritten whole, atomically, after each change. Message thread only.
*/
class FilterPresetsFile
{
public:
    /** "filterPresets.xml" in the per-user folder; the folder is not created. */
    static juce::File getFile();

    /** Reads the first element into the default filter and appends a filter per further element to the
        presets, whatever the document element is called. A missing or empty file changes nothing; a file
        that cannot be read changes nothing and is kept aside for the user (see PerUserXmlFile). */
    static void read (const juce::File&, SnapshotFilter& defaultFilter, juce::OwnedArray<SnapshotFilter>& presets);

    /** Replaces the file by one holding the default filter and the presets; false when it could not be
        written (the old file then stays as it was). */
    static bool write (const juce::File&, const SnapshotFilter& defaultFilter, const juce::OwnedArray<SnapshotFilter>& presets);

    /** Reads one "GlobalSnapshotFilter" element. An element without a filter tree, or with one that
        lacks a half, reads as a filter that recalls everything in that half, so edits of it hold. */
    static void readFilter (SnapshotFilter&, const juce::ValueTree& element);
};
