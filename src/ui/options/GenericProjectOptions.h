#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class ProjectManager;

/**
    The "General" page of the project options: whether a chain's listen control listens through the
    PFL bus or solos in place. A click sets the project's flag at once and marks the project changed,
    since the flag is saved with it. Message thread only.
*/
class GenericProjectOptions  : public juce::Component,
                               public juce::Button::Listener
{
public:
    explicit GenericProjectOptions (ProjectManager&);
    ~GenericProjectOptions() override;

    void buttonClicked (juce::Button*) override;

private:
    ProjectManager& projects;
    juce::ToggleButton soloModePFLButton { "soloModePFLButton" }, soloModeSIPButton { "soloModeSIPButton" };
    juce::Label lblSoloMode { "lblSoloMode" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GenericProjectOptions)
};
