#pragma once

#include <juce_core/juce_core.h>

#include <functional>

class AudioCore;
class ControllerManager;
class CueListManager;
class GlobalOscController;
class GlobalSnapshotList;
class LibraryController;
class PluginTypeManager;
class ProcessorManager;
class ProgramWindow;
class ProjectManager;
class RedundancyModule;

/**
    The composition root of the model: it builds every model manager once, in a fixed order, wires them
    where the order demands it, applies the stored redundancy role last and destroys everything in
    reverse. It lives for the whole run; opening a project replaces the managers' contents, never the
    managers. Held by counted references from the main window, the API facade, the main component and
    the test command handler. Message thread only.
*/
class DataModule  : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<DataModule>;

    DataModule();
    ~DataModule() override;

    PluginTypeManager& getPluginTypeManager() noexcept      { return *pluginTypeManager; }
    AudioCore& getAudioCore() noexcept                      { return *audioCore; }
    ProjectManager& getProjectManager() noexcept            { return *projectManager; }
    CueListManager& getCueListManager() noexcept            { return *cueListManager; }
    ControllerManager& getControllerManager() noexcept      { return *controllerManager; }
    ProcessorManager& getProcessorManager() noexcept        { return *processorManager; }
    GlobalOscController& getGlobalOscController() noexcept  { return *globalOscController; }
    LibraryController& getLibraryController() noexcept      { return *libraryController; }
    RedundancyModule& getRedundancyModule() noexcept        { return *redundancyModule; }

    /** Null until the main component has created the list. */
    GlobalSnapshotList* getGlobalSnapshotList() const noexcept  { return globalSnapshotList.get(); }

    /** Takes over the list that the main component creates; a previous one is deleted. */
    void setGlobalSnapshotList (std::unique_ptr<GlobalSnapshotList>);

    /** The window registers itself here for its lifetime; null while there is no user interface. */
    void setProgramWindow (ProgramWindow* w) noexcept       { programWindow = w; }
    ProgramWindow* getProgramWindow() const noexcept        { return programWindow; }

    /** Shows the plug-in's window in the current view set, or hides it there; without a window nothing
        happens. A plug-in's window-visibility control calls this. */
    void setPluginWindowVisible (juce::uint32 processorId, bool shouldBeVisible);

    /** What outlives the data modules and watches a type manager (the plug-in menu) sets a callback
        here; each data module calls it before it deletes its type manager. Null clears it. */
    static void setTypeManagerWatcher (std::function<void (PluginTypeManager&)>);

private:
    void applyStoredRedundancySettings();

    // Declared in this order, torn down in the reverse one.
    std::unique_ptr<PluginTypeManager> pluginTypeManager;
    std::unique_ptr<AudioCore> audioCore;
    std::unique_ptr<GlobalSnapshotList> globalSnapshotList;
    std::unique_ptr<ProjectManager> projectManager;
    std::unique_ptr<CueListManager> cueListManager;
    std::unique_ptr<ControllerManager> controllerManager;
    std::unique_ptr<ProcessorManager> processorManager;
    std::unique_ptr<GlobalOscController> globalOscController;
    std::unique_ptr<LibraryController> libraryController;
    std::unique_ptr<RedundancyModule> redundancyModule;
    ProgramWindow* programWindow = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DataModule)
};
