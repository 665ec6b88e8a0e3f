#pragma once

#include "app/ProjectFileListener.h"
#include "ui/shell/AppBarSection.h"

class ProjectManager;

/**
    The app bar's "Current Project" section: the open project's file name without its last extension,
    or "No Project" while the project has no file on disk. It follows the project manager's loads,
    closes and file changes. Message thread only.
*/
class ProjectStatusBar  : public juce::Component,
                          private ProjectFileListener
{
public:
    explicit ProjectStatusBar (ProjectManager&);
    ~ProjectStatusBar() override;

    const juce::Label& getLabel() const noexcept            { return label; }
    AppBarSection& getSection() noexcept                    { return section; }

    void resized() override;

private:
    void projectLoaded (Project*) override                  { update(); }
    void projectClosed() override                           { update(); }
    void projectFileChanged() override                      { update(); }
    void update();

    ProjectManager& projects;
    AppBarSection section { "Current Project", {} };
    juce::Label label;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProjectStatusBar)
};
