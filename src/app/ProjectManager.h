#pragma once

#include <juce_data_structures/juce_data_structures.h>

class DataModule;

/**
    Opens, saves and closes the one project of the run, with the user's questions. Message thread only.
*/
class ProjectManager
{
public:
    explicit ProjectManager (DataModule&);
    ~ProjectManager();

    /** Loads a project file. An unreadable file or one that is not a project is reported in a message
        box (unless project loading is set to be silent) and leaves the open project untouched. */
    void openProject (const juce::File& file, bool askToSave);

    /** Closes the open project, asking to save it first when it has changes and askToSave is set;
        false when the user cancelled. */
    bool closeProject (bool askToSave);

    /** The file of the recent-projects entry at the index, or an empty file. */
    juce::File getRecentProjectFile (int index) const;

private:
    static bool isSilent();
    static void showLoadError (const juce::String& message);

    DataModule& dataModule;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProjectManager)
};
