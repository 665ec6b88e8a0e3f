/*
 * Shows the open project's name by reading the project manager afresh in update, which the
 * constructor and each listener callback call.
 */
#include "ui/shell/ProjectStatusBar.h"

#include "app/Project.h"
#include "app/ProjectManager.h"

ProjectStatusBar::ProjectStatusBar (ProjectManager& projectManager)
    : projects (projectManager)
{
    addAndMakeVisible (section);
    addAndMakeVisible (label);
    label.setFont (15.0f);
    // The label lies over the section, so clicks on the name must fall through to it.
    label.setInterceptsMouseClicks (false, false);
    label.getProperties().set ("test-id", "project-name");

    projects.addProjectFileListener (this);
    // No event announces a project that was open before this listener was added.
    update();
}

ProjectStatusBar::~ProjectStatusBar()
{
    projects.removeProjectFileListener (this);
}

void ProjectStatusBar::update()
{
    const auto& file = projects.getProject().file;
    label.setText (file.existsAsFile() ? file.getFileNameWithoutExtension() : juce::String ("No Project"),
                   juce::dontSendNotification);
}

void ProjectStatusBar::resized()
{
    section.setBounds (getLocalBounds());
    label.setBounds (4, 15, juce::jmax (0, getWidth() - 13), getHeight() - 16);
}
