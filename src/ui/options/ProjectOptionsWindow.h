#pragma once

#include "ui/options/OptionsDialog.h"
#include "ui/shell/EditorCloser.h"

class DataModule;
class ProjectManager;

/**
    "Project Options": the settings saved with the open project in one tabbed window ("General" for the
    solo mode, "Midi" for MIDI clock sync, "Osc Control" for the global OSC remote). The pages apply
    each change at once and mark the project changed; OK only closes the window. The pages show the
    project's values as they were when built, so the window closes when its project is closed, replaced
    by a new one or another one is opened (also through the remote or a cue): left open, a page would
    write the old project's values into the next. Message thread only.
*/
class ProjectOptionsWindow  : public OptionsDialog
{
public:
    ProjectOptionsWindow (ProjectManager&, DataModule&);

    static constexpr const char* title = "Project Options";

    /** Opens a new window in a dialog that owns it, centred around the component, closed by Escape,
        with the look's own title bar and resizable; returns at once. */
    static juce::DialogWindow* launch (DataModule&, juce::Component* centreAround);

private:
    ProjectManager& projectManager;
    EditorCloser closer { *this, projectManager };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProjectOptionsWindow)
};
