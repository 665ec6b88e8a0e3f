/*
 * Builds the pages for the settings of the open project into the tabbed options frame. launch()
 * takes the project manager from the same data module that the pages get, so the closer and the
 * pages deal with one and the same project. Manager and data module are held by reference and must
 * outlive the window.
 */
#include "ui/options/ProjectOptionsWindow.h"
#include "app/DataModule.h"
#include "app/ProjectManager.h"
#include "ui/options/GenericProjectOptions.h"
#include "ui/options/GlobalOscControlOptions.h"
#include "ui/options/ProjectMidiOptions.h"
#include "ui/shell/DialogHelpers.h"

ProjectOptionsWindow::ProjectOptionsWindow (ProjectManager& manager, DataModule& dataModule)
    : projectManager (manager)
{
    tabbedComponent->setTabBarDepth (pageTabBarDepth);
    addPage ("General", new GenericProjectOptions (projectManager));
    addPage ("Midi", new ProjectMidiOptions (dataModule));
    addPage ("Osc Control", new GlobalOscControlOptions (dataModule.getGlobalOscController(), false));
    tabbedComponent->setCurrentTabIndex (0);

    setSize (600, 500);
}

juce::DialogWindow* ProjectOptionsWindow::launch (DataModule& dataModule, juce::Component* centreAround)
{
    return launchDialogAsync (title, std::make_unique<ProjectOptionsWindow> (dataModule.getProjectManager(), dataModule),
                              true, centreAround);
}
