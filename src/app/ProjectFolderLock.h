#pragma once

#include <juce_core/juce_core.h>

/**
    An advisory lock on a folder of project files, shared by every instance of the program of any user
    who can read the folder (flock on the folder itself, released by the system when a process ends,
    killed or not).

    A save holds it shared for as long as its temporary file exists; the removal of temporary files
    that a killed save left holds it exclusively, taken only when no save in any instance is under way,
    so that it never removes the file of a save in progress.

    Any thread; one object per use.
*/
class ProjectFolderLock
{
public:
    enum Mode
    {
        shared,             ///< waits while the folder is being cleaned up
        exclusiveIfFree     ///< does not wait: isHeld() says whether it was taken
    };

    ProjectFolderLock (const juce::File& folder, Mode mode);
    ~ProjectFolderLock();

    /** False when the folder could not be opened or, for exclusiveIfFree, another holder has it. */
    bool isHeld() const noexcept            { return held; }

private:
    int descriptor = -1;
    bool held = false;

    JUCE_DECLARE_NON_COPYABLE (ProjectFolderLock)
};
