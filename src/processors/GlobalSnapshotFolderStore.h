#pragma once

namespace juce { class ValueTree; }

/**
    Keeps the folders into which the user sorts the global snapshots: the user interface registers one
    with the global snapshot list, and the project writes and reads it as the section "uiComp". Message
    thread only.
*/
class GlobalSnapshotFolderStore
{
public:
    virtual ~GlobalSnapshotFolderStore() = default;

    /** Writes the folders into the project's (empty) section. */
    virtual void writeFolders (juce::ValueTree& section) = 0;

    /** Restores the folders from a loaded section (invalid when the project has none); called after the
        snapshots are loaded, so that every snapshot can be found. */
    virtual void readFolders (const juce::ValueTree& section) = 0;
};
