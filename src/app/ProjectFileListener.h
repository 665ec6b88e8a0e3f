#pragma once

class Project;

/**
    Told by the project manager when the open project changes as a whole. Message thread only; called
    last added first, and a listener may remove itself during a call.
*/
class ProjectFileListener
{
public:
    /** A load has finished. */
    virtual void projectLoaded (Project*) {}

    /** The project was reset to an empty one. */
    virtual void projectClosed() {}

    /** The project was written to a file that became its file, or renamed. */
    virtual void projectFileChanged() {}

    virtual ~ProjectFileListener() = default;
};
