/*
 * Builds the managers of the program, links them through listeners and takes them apart again.
 * Managers that are handed the module can reach one another through its getters, which dereference
 * their pointers unchecked, so a manager has to exist before anything asks for it. Listeners are
 * registered as raw pointers: a listener must be removed, or the object that notifies it must go
 * first, before the listener is deleted.
 */
#include "app/DataModule.h"
#include "app/AppGlobals.h"
#include "app/ProgramWindow.h"
#include "app/ProjectManager.h"
#include "app/SettingsKeys.h"
#include "controllers/CompanionController.h"
#include "controllers/OSCcontroller.h"
#include "controllers/ControllerManager.h"
#include "controllers/GlobalOscController.h"
#include "cues/CueListManager.h"
#include "engine/AudioCore.h"
#include "processors/GlobalSnapshotList.h"
#include "processors/LibraryController.h"
#include "processors/PluginTypeManager.h"
#include "processors/ProcessorManager.h"
#include "redundancy/ProjectMirrorModel.h"
#include "redundancy/RedundancyModule.h"

namespace
{
    // One callback for the whole process, made on first use, so it is not tied to the life of a
    // single DataModule. While none is set it is empty and tests false.
    std::function<void (PluginTypeManager&)>& typeManagerWatcher()
    {
        static std::function<void (PluginTypeManager&)> watcher;
        return watcher;
    }
}

DataModule::DataModule()
{
    controllerManager = std::make_unique<ControllerManager> (*this);
    controllerManager->clear();
    OSCcontroller::registerKind (*controllerManager);
    CompanionController::registerKind (*controllerManager);

    pluginTypeManager = std::make_unique<PluginTypeManager> (*this);
    pluginTypeManager->loadPluginList();

    audioCore = std::make_unique<AudioCore> (*this);

    processorManager = std::make_unique<ProcessorManager> (*this);
    // Needs both ends: the router belongs to the audio core, the chain manager to the processor
    // manager. Registered before the settings load and the engine starts, it can hear changes the
    // router announces during those steps.
    audioCore->getRouter().addChangeListener (&processorManager->getChainManager());

    cueListManager = std::make_unique<CueListManager> (*this);
    projectManager = std::make_unique<ProjectManager> (*this);

    libraryController = std::make_unique<LibraryController>();
    processorManager->addListener (libraryController.get());

    audioCore->loadAudioMidiSettings();

    globalOscController = std::make_unique<GlobalOscController> (*this);
    globalOscController->addChangeListener (projectManager.get());

    audioCore->startAudioEngine();

    auto mirrorModel = std::make_unique<ProjectMirrorModel> (*this);
    // The reference is taken before the move, which hands over ownership but leaves the model at
    // its address. The syncer exists only once the module is built, so the link comes last.
    auto& mirror = *mirrorModel;
    redundancyModule = std::make_unique<RedundancyModule> (std::move (mirrorModel));
    mirror.attachToLink (redundancyModule->getSyncer());
    applyStoredRedundancySettings();
}

DataModule::~DataModule()
{
    globalOscController->setEnabled (false);

    audioCore->saveAudioMidiSettings();
    audioCore->closeAudioDevice();

    // Takes the mirror model with it, while the managers that the model can reach through this
    // module still exist.
    redundancyModule.reset();

    processorManager->removeListener (libraryController.get());
    libraryController.reset();

    globalOscController->removeChangeListener (projectManager.get());
    globalOscController.reset();

    // The maps go first: processors deleted after them have no assignments left to remove. The
    // controllers leave while the manager can still be reached: they stop following it as they go.
    controllerManager->removeAllMapsAndControllers();
    controllerManager.reset();

    // The list follows the processor managers: it leaves them before they go.
    globalSnapshotList.reset();

    // Must come before either reset below, since it uses the audio core and the processor manager.
    audioCore->getRouter().removeChangeListener (&processorManager->getChainManager());
    processorManager.reset();

    cueListManager.reset();
    projectManager.reset();
    audioCore.reset();

    // What outlives this module and watches the known list lets go of it first.
    if (const auto& watcher = typeManagerWatcher())
        watcher (*pluginTypeManager);

    pluginTypeManager.reset();
}

void DataModule::setGlobalSnapshotList (std::unique_ptr<GlobalSnapshotList> list)
{
    // The outgoing list lets go of the project manager before it is replaced. A null list is
    // accepted and leaves none installed.
    if (globalSnapshotList != nullptr)
        globalSnapshotList->removeGlobalSnapshotListener (projectManager.get());

    globalSnapshotList = std::move (list);

    // Snapshot edits count as project changes, and the mirror follows them through the project manager.
    if (globalSnapshotList != nullptr)
        globalSnapshotList->addGlobalSnapshotListener (projectManager.get());
}

void DataModule::setPluginWindowVisible (juce::uint32 processorId, bool shouldBeVisible)
{
    if (programWindow == nullptr)
        return;

    if (shouldBeVisible)
        programWindow->showPluginWindow (processorId);
    else
        programWindow->hidePluginWindow (processorId);
}

void DataModule::setTypeManagerWatcher (std::function<void (PluginTypeManager&)> watcher)
{
    typeManagerWatcher() = std::move (watcher);
}

// Without a settings object both texts are empty, the role is standalone and the module is
// switched off.
void DataModule::applyStoredRedundancySettings()
{
    auto* settings = appSettings;
    auto text = [settings] (const juce::String& key) { return settings != nullptr ? settings->getValue (key) : juce::String(); };

    // The backup's id and device name are in place before setEnabled() runs.
    redundancyModule->setBackupId (text (SettingsKeys::red_backupid));
    redundancyModule->setBackupDeviceName (text (SettingsKeys::red_backupdevice));

    const auto role = settings != nullptr ? settings->getIntValue (SettingsKeys::red_role, RedundancyModule::standalone)
                                          : (int) RedundancyModule::standalone;
    const auto enable = settings != nullptr && settings->getBoolValue (SettingsKeys::red_enable, false);

    // Switched on first, so that the role is applied to a running module.
    redundancyModule->setEnabled (enable);
    redundancyModule->setRole (role);
}
