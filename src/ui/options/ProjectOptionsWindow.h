#pragma once

#include "ui/options/OptionsDialog.h"

class DataModule;
class ProjectManager;

/**
    "Project Options": the settings saved with the open project in one tabbed window ("General" for the
    solo mode, "Midi" for MIDI clock sync, "Osc Control" for the global OSC remote). The pages apply
    each change at once and mark the project changed; OK only closes the window. Message thread only.
*/
class ProjectOptionsWindow  : public OptionsDialog
{
public:
    ProjectOptionsWindow (ProjectManager&, DataModule&);
    ~ProjectOptionsWindow() override;

    static constexpr const char* title = "Project Options";

    /** Opens a new window in a dialog that owns it, centred around the component, closed by Escape,
        with the look's own title bar and resizable; returns at once. */
    static juce::DialogWindow* launch (DataModule&, juce::Component* centreAround);

private:
    ProjectManager& projectManager;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProjectOptionsWindow)
};
