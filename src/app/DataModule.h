#pragma once

#include <juce_core/juce_core.h>

class ProjectManager;
class UiComponent;

/**
    The composition root of the model: it builds every model manager once, in a fixed order, and
    destroys them in reverse. It lives for the whole run; opening a project replaces the managers'
    contents, never the managers. Held by counted references from the main window, the API facade, the
    main component and the test command handler.
*/
class DataModule  : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<DataModule>;

    DataModule();
    ~DataModule() override;

    ProjectManager& getProjectManager() noexcept { return *projectManager; }

    /** The main component sets itself here; null while there is no user interface. */
    void setMainComponent (UiComponent* c) noexcept { mainComponent = c; }
    UiComponent* getMainComponent() const noexcept { return mainComponent; }

private:
    std::unique_ptr<ProjectManager> projectManager;
    UiComponent* mainComponent = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DataModule)
};
