/*
 * Writes the state of a session into a ValueTree, section by section, and reads such a tree back
 * into the live objects reached through the data module. Writing runs straight through, and the
 * purpose decides where a file and a fingerprint differ. Reading is a chain of continuations,
 * since the user may be asked something on the way: the last action, the audio and MIDI devices,
 * the project settings, then readTheRest in one go. The loading state and the stored loading flag
 * are set at the start of that chain and cleared at its end. initEmptyProject takes the same
 * objects back to an empty project.
 */
#include "app/Project.h"
#include "app/AppGlobals.h"
#include "app/AutoSave.h"
#include "app/PluginDigestWriter.h"
#include "app/DataModule.h"
#include "app/ProjectIDs.h"
#include "app/ProjectManager.h"
#include "app/ProgramWindow.h"
#include "app/SettingsKeys.h"
#include "app/UserDialogs.h"
#include "app/WhileAlive.h"
#include "controllers/ControllerManager.h"
#include "controllers/GlobalOscController.h"
#include "controllers/ItemListTree.h"
#include "cues/CueListManager.h"
#include "engine/AudioCore.h"
#include "processors/GlobalSnapshotList.h"
#include "processors/PluginContainer.h"
#include "processors/ProcessorChain.h"
#include "processors/ProcessorManager.h"
#include "processors/VmProcessorBase.h"

namespace
{
    // Names that only the project file's own sections use.
    const juce::Identifier fixGainBugId ("fixGainBug");
    const juce::Identifier bufferSizeId ("BufferSize");
    const juce::Identifier mscEnabledId ("MSCenabled");
    const juce::Identifier mscIdId ("MSCid");
    const juce::Identifier tcEnabledId ("TCenabled");
    const juce::Identifier oscDestinationsId ("OSCdestinations");
    const juce::Identifier destinationId ("destination");
    const juce::Identifier destinationNameId ("name");
    const juce::Identifier destinationPortId ("port");
    const juce::Identifier destinationIpId ("ip");
    const juce::Identifier destinationUidId ("uid");
    const juce::Identifier oscEnabledId ("enabled");
    const juce::Identifier hostIpId ("hostIp");
    const juce::Identifier inputPortId ("inputPort");
    const juce::Identifier outputPortId ("outputPort");
    const juce::Identifier activeMapId ("ActiveMap");
    const juce::Identifier uiCompId ("uiComp");
    const juce::Identifier nodesId ("Nodes");

    // The chosen device as a fingerprint takes it; never written to a file.
    const juce::Identifier chosenDeviceId ("ChosenDevice");
    // The type, input and output are written only when the core has no state XML to give;
    // otherwise that XML goes into the fingerprint in their place.
    const juce::Identifier chosenTypeId ("type");
    const juce::Identifier chosenInputId ("input");
    const juce::Identifier chosenOutputId ("output");
    const juce::Identifier chosenInputsId ("Inputs");
    const juce::Identifier chosenOutputsId ("Outputs");
    const juce::Identifier chosenRequiredId ("required");
    const juce::Identifier chosenVirtualId ("virtual");
    const juce::Identifier chosenMidiId ("Midi");
    const juce::Identifier chosenRateId ("audioDeviceRate");

    // Step names of "ProjectLoad.xml".
    const juce::String audioMidiStep ("Audio & Midi settings");
    const juce::String windowManagerStep ("PluginWindowManager");
    const juce::String globalSnapshotsStep ("Globalsnapshots");
    const juce::String globalOscStep ("Global OSC controller");
    const juce::String cueListsStep ("Cuelists");
    const juce::String controllersStep ("Controllers");

    // Stands for the block size while no device is open: a project saved then stores 512, and one
    // loaded then has its stored size compared with 512.
    constexpr int noDeviceBufferSize = 512;
    constexpr int projectFileVersion = 1;

    // Ids are unsigned 32-bit numbers stored in 64-bit properties, so they are never negative.
    juce::var idVar (juce::uint32 id)                        { return (juce::int64) id; }
    // Read as 64 bits and then narrowed, because an id such as 3000000000 is above the largest
    // int, 2147483647, and would not survive a reading as int.
    juce::uint32 readId (const juce::var& v)                 { return (juce::uint32) (juce::int64) v; }

    // Null when there is no snapshot list or the list has no folder store. Both callers then leave
    // the folders alone, though the section is still written, empty.
    GlobalSnapshotFolderStore* globalSnapshotFolderStore (DataModule& dataModule)
    {
        auto* list = dataModule.getGlobalSnapshotList();
        return list != nullptr ? list->getFolderStore() : nullptr;
    }

    // A tree is a handle: the returned one is the section inside the root.
    juce::ValueTree appendSection (juce::ValueTree& root, const juce::Identifier& type)
    {
        juce::ValueTree section (type);
        // Attached while still empty, so the order of the calls in writeToValueTree sets the order
        // of the sections, and a section with nothing to hold is present all the same. The readers
        // here look sections up by name, not by place.
        root.appendChild (section, nullptr);
        return section;
    }

    // The plug-in loader names its steps so.
    const juce::String pluginStepPrefix ("plugin ");

    /** True when a plug-in of the tree (free or in a chain) is loaded in that step. */
    bool containsPluginStep (const juce::ValueTree& tree, const juce::String& step)
    {
        // Searches depth first, looking at the children of the tree and not at its own properties.
        // For the step "plugin Reverb" a child at any depth whose type name is "Reverb" gives
        // true.
        for (const auto& child : tree)
            if ((child.hasProperty (ProjectIDs::pluginTypeName) && pluginStepPrefix + child[ProjectIDs::pluginTypeName].toString() == step)
                 || containsPluginStep (child, step))
                return true;

        return false;
    }

    void saveSettingsNow()
    {
        if (appSettings != nullptr)
            appSettings->save();
    }
}

Project::Project (DataModule& dm)
    : dataModule (dm)
{
}

Project::~Project() = default;

//==============================================================================
bool Project::fixGainBugDefaultFor (const juce::String& appVersion)
{
    // The first text that the version contains decides.
    static const std::pair<const char*, bool> versions[] = {
        { "2019", true }, { "2020.1", true }, { "2020.2", true }, { "2020.3", false }, { "2020", true }
    };

    // The order of the table matters: "2020.3.1" contains both "2020.3" and "2020", and gets false
    // because the longer text stands before the general one.
    for (auto& [text, value] : versions)
        if (appVersion.contains (text))
            return value;

    // A version with none of these texts, an empty one included, gets false.
    return false;
}

int Project::getCurrentBufferSize()
{
    auto* device = dataModule.getAudioCore().getCurrentAudioDevice();
    return device != nullptr ? device->getCurrentBufferSizeSamples() : noDeviceBufferSize;
}

void Project::setWindowEnabled (bool shouldBeEnabled)
{
    if (auto* window = dataModule.getProgramWindow())
        window->setWindowEnabled (shouldBeEnabled);
}

void Project::setLoadingFlag (bool isLoading)
{
    if (appSettings == nullptr)
        return;

    // Saved at once, so that the flag is on disk before the load goes on. If the program ends in
    // the middle of a load, the setting still says so at the next start.
    appSettings->setValue (SettingsKeys::projectLoading, isLoading);
    saveSettingsNow();
}

//==============================================================================
void Project::writeToValueTree (juce::ValueTree& root, TreePurpose purpose)
{
    root.setProperty (ProjectIDs::projectFileVersion, projectFileVersion, nullptr);
    root.setProperty (ProjectIDs::appVersion, SettingsKeys::applicationVersionText, nullptr);
    root.setProperty (ProjectIDs::description, description, nullptr);
    root.setProperty (fixGainBugId, fixGainBug, nullptr);

    auto hardware = appendSection (root, ProjectIDs::audioMidiHardware);

    if (purpose == TreePurpose::fingerprint)
        writeChosenAudioDevice (hardware);
    else
        dataModule.getAudioCore().writeDeviceProperties (hardware);

    writeProjectSettings (root);

    // The device's present block size: the chosen one is part of the chosen device.
    if (purpose == TreePurpose::fingerprint)
        root.getChildWithName (ProjectIDs::projectSettings).removeProperty (bufferSizeId, nullptr);

    writePluginsAndChains (root, purpose);
    writeWindowManager (root);
    writeTempoAndSync (root);
    writeGlobalSnapshots (root, purpose);
    writeCueLists (root);
    writeGlobalOscController (root);
    writeHardwareControllers (root);

    writeWorkspaces (root);

    auto snapshotFolders = appendSection (root, uiCompId);

    if (auto* store = globalSnapshotFolderStore (dataModule))
        store->writeFolders (snapshotFolders);

    writeWireView (root);
}

void Project::writeProjectSettings (juce::ValueTree& root)
{
    auto section = appendSection (root, ProjectIDs::projectSettings);
    section.setProperty (bufferSizeId, getCurrentBufferSize(), nullptr);
    section.setProperty (ProjectIDs::autoSaveCounter, dataModule.getProjectManager().getAutoSave().getStoredCounter(), nullptr);
    section.setProperty (ProjectIDs::useSipMode, useSIPmode, nullptr);
}

void Project::writePluginsAndChains (juce::ValueTree& root, TreePurpose purpose)
{
    auto& processors = dataModule.getProcessorManager();
    auto plugins = appendSection (root, ProjectIDs::plugins);

    // Most of a large project, and all of it asked afresh for every decision: a fingerprint hashes
    // each plug-in as it is written instead of building its section.
    PluginDigestWriter digestWriter;
    // Null means full sections. The same pointer goes to the chains below, so one writer, with the
    // chunk memory it keeps, serves the free plug-ins and those in chains.
    auto* digests = purpose == TreePurpose::fingerprint ? &digestWriter : nullptr;

    // A plug-in in a chain is written only inside its chain.
    for (auto& plugin : processors.getPlugins())
    {
        if (plugin->isInChain())
            continue;

        // The list holds base pointers and the cast is unchecked: whatever is in getPlugins must
        // be a PluginContainer. The chains below rely on the same rule for ProcessorChain.
        auto& container = static_cast<PluginContainer&> (*plugin);

        if (digests != nullptr)
        {
            plugins.appendChild (digests->digestOf (container, ProjectIDs::plugin), nullptr);
            continue;
        }

        juce::ValueTree element (ProjectIDs::plugin);
        container.writeToValueTree (element);
        plugins.appendChild (element, nullptr);
    }

    auto chains = appendSection (root, ProjectIDs::chains);

    for (auto& chain : processors.getChainManager().getChains())
    {
        juce::ValueTree element (ProjectIDs::chain);
        static_cast<ProcessorChain&> (*chain).writeToValueTree (element, digests);
        chains.appendChild (element, nullptr);
    }
}

void Project::writeWindowManager (juce::ValueTree& root)
{
    auto section = appendSection (root, ProjectIDs::windowManager);

    // Without a user interface there are no view sets to write.
    if (auto* window = dataModule.getProgramWindow())
        window->writeViewSets (section);
}

void Project::writeTempoAndSync (juce::ValueTree& root)
{
    auto& transport = dataModule.getAudioCore().getGraphProcessor();
    auto section = appendSection (root, ProjectIDs::tempoAndSync);

    section.setProperty (ProjectIDs::tempo, transport.tempoBpm.load(), nullptr);
    section.setProperty (ProjectIDs::playing, transport.playing.load(), nullptr);
    section.setProperty (ProjectIDs::timeSigNum, transport.timeSigNumerator.load(), nullptr);
    section.setProperty (ProjectIDs::timeSigDenum, transport.timeSigDenominator.load(), nullptr);
    section.setProperty (ProjectIDs::midiClockActive, transport.active.load(), nullptr);
    // The cast to unsigned belongs with the narrowing to int in readTempoAndSync: -1 is stored as
    // 4294967295 and comes back as -1. Changing one side alone would lose "no device".
    section.setProperty (ProjectIDs::midiClockDevice, idVar ((juce::uint32) transport.sourceDeviceId.load()), nullptr);
    section.setProperty (ProjectIDs::midiClockOffset, transport.offsetSamples.load(), nullptr);
    section.setProperty (ProjectIDs::midiClockAverage, transport.isApplyingAverage(), nullptr);
    section.setProperty (ProjectIDs::midiClockIgnoreCommands, transport.ignoreStartStop.load(), nullptr);
}

void Project::writeGlobalSnapshots (juce::ValueTree& root, TreePurpose purpose)
{
    auto list = appendSection (root, ProjectIDs::globalSnapshots);

    if (auto* snapshots = dataModule.getGlobalSnapshotList())
        snapshots->writeToValueTree (list, purpose == TreePurpose::fingerprint ? GlobalSnapshot::EntryForm::digest
                                                                               : GlobalSnapshot::EntryForm::full);

    // For a fingerprint the last state's entries would repeat the chains' and plug-ins' own sections.
    GlobalSnapshot lastState (dataModule, nullptr);
    // Asks for the file purpose, where the other places ask for the fingerprint. A purpose added
    // later would get false here but full sections elsewhere, so it needs a decision at both.
    lastState.update (purpose == TreePurpose::file);
    auto lastStateSection = appendSection (root, ProjectIDs::globalSnapshot);
    lastState.writeToValueTree (lastStateSection);
}

void Project::writeChosenAudioDevice (juce::ValueTree& hardware)
{
    auto& core = dataModule.getAudioCore();

    // Offline, the file repeats the section last read, whatever the device does.
    if (core.offlineMode)
    {
        core.writeDeviceProperties (hardware);
        return;
    }

    // What the user (or the project, or the stored settings at start-up) chose last; a device reopened
    // after a loss or JACK's connections to its ports change the live setup, never this.
    if (auto chosen = core.createStateXml())
    {
        // The sample rate is kept by the per-user device settings: the project file holds none.
        chosen->removeAttribute (chosenRateId);
        hardware.appendChild (juce::ValueTree::fromXml (*chosen), nullptr);
    }
    else
    {
        // With no state to take, the names in the present setup stand for the choice.
        const auto setup = core.getAudioDeviceSetup();
        hardware.appendChild (juce::ValueTree (chosenDeviceId, { { chosenTypeId, core.getCurrentAudioDeviceType() },
                                                                 { chosenInputId, setup.inputDeviceName },
                                                                 { chosenOutputId, setup.outputDeviceName } }),
                              nullptr);
    }

    // The device's channels come first in the labels and the virtual ones last; while a device is
    // missing it has no channels, so only the labels that say something are kept, by their place
    // among the device's or the virtual channels.
    for (const auto isInput : { true, false })
    {
        const auto& labels = isInput ? core.inputLabels : core.outputLabels;
        const auto numVirtual = isInput ? core.numVirtualInputs : core.numVirtualOutputs;
        // Counting from the end of the device's labels keeps the names of virtual channels stable.
        // With 10 labels, 2 of them virtual, this is 8: label 3 becomes "d3" and label 9 becomes
        // "v1". When the device goes and only the 2 virtual labels remain, this is 0 and the last
        // one, now at index 1, is still "v1".
        const auto numDeviceLabels = labels.size() - numVirtual;
        juce::ValueTree side (isInput ? chosenInputsId : chosenOutputsId,
                              { { chosenRequiredId, isInput ? core.requiredInputs : core.requiredOutputs },
                                { chosenVirtualId, numVirtual } });

        for (int i = 0; i < labels.size(); ++i)
            if (labels[i].isNotEmpty())
                side.setProperty (i < numDeviceLabels ? "d" + juce::String (i) : "v" + juce::String (i - numDeviceLabels),
                                  labels[i], nullptr);

        // The side is added even when no label says anything, as the required and virtual channel
        // counts are part of the choice too.
        hardware.appendChild (side, nullptr);
    }

    juce::ValueTree midiDevices (chosenMidiId);
    core.getMidiHandler().writeDeviceSetup (midiDevices);
    hardware.appendChild (midiDevices, nullptr);
}

void Project::writeCueLists (juce::ValueTree& root)
{
    auto& cues = dataModule.getCueListManager();
    auto section = appendSection (root, ProjectIDs::cueLists);

    // Stored in index order; readCueLists adds them in the order it finds them, so the order
    // survives a save and a load.
    for (int i = 0; i < cues.getNumCueLists(); ++i)
    {
        juce::ValueTree list (CueList::treeType);
        cues.getCueList (i)->writeToValueTree (list);
        section.appendChild (list, nullptr);
    }

    section.setProperty (mscEnabledId, cues.mscEnabled.load(), nullptr);
    section.setProperty (mscIdId, cues.mscDeviceId.load(), nullptr);

    juce::ValueTree destinations (oscDestinationsId);

    for (auto* d : cues.getOscDestinations())
        destinations.appendChild (juce::ValueTree (destinationId, { { destinationNameId, d->name },
                                                                    { destinationPortId, d->port },
                                                                    { destinationIpId, d->ip },
                                                                    { destinationUidId, idVar (d->uid) } }), nullptr);

    section.setProperty (tcEnabledId, dataModule.getAudioCore().getLtcReader().isEnabled(), nullptr);
    section.appendChild (destinations, nullptr);
}

void Project::writeGlobalOscController (juce::ValueTree& root)
{
    auto& osc = dataModule.getGlobalOscController();
    auto section = appendSection (root, ProjectIDs::globalOscController);

    section.setProperty (oscEnabledId, osc.enabled, nullptr);
    section.setProperty (hostIpId, osc.hostIp, nullptr);
    section.setProperty (inputPortId, osc.inputPort, nullptr);
    section.setProperty (outputPortId, osc.outputPort, nullptr);
}

void Project::writeHardwareControllers (juce::ValueTree& root)
{
    auto& controllers = dataModule.getControllerManager();
    auto section = appendSection (root, ProjectIDs::hardwareControllers);

    // The inner list has the same type as the section around it, so readHardwareControllers looks
    // up the same name twice: once in the root and once in the section.
    section.appendChild (createItemListTree (ProjectIDs::hardwareControllers, ProjectIDs::hardwareController,
                                             controllers.getControllers()), nullptr);
    section.appendChild (createItemListTree (ProjectIDs::hardwareCtrlMaps, ProjectIDs::hardwareCtrlMap,
                                             controllers.getMaps()), nullptr);

    // With no active map the property is left out, which reading takes as 0 and so as no map to
    // activate.
    if (auto* active = controllers.getActiveMap())
        section.setProperty (activeMapId, idVar (active->getMapId()), nullptr);
}

//==============================================================================
void Project::writeWireView (juce::ValueTree& root)
{
    juce::ValueTree nodes (nodesId);
    // Attached before it is filled: the window writes through the handle into the tree that
    // already belongs to the root.
    appendSection (root, ProjectIDs::wireView).appendChild (nodes, nullptr);

    // Without a user interface there are no boxes to place.
    if (auto* window = dataModule.getProgramWindow())
        window->writeNodePositions (nodes);
}

void Project::readWireView (const juce::ValueTree& root)
{
    if (auto* window = dataModule.getProgramWindow())
        window->readNodePositions (root.getChildWithName (ProjectIDs::wireView).getChildWithName (nodesId));
}

void Project::readFromValueTree (const juce::ValueTree& root, bool silent, std::function<void()> onLoaded)
{
    // Stays at loading through all the questions and goes back to idle only at the end of
    // readTheRest. A step that did not call its continuation would leave the project loading for
    // good, and one that called it twice would read the rest twice.
    loadState = loading;
    // The path is a property that writeToValueTree does not set, so it has to be in the tree
    // before this call. Without it the file becomes an empty juce::File.
    file = juce::File (root[ProjectIDs::projectFilePath].toString());
    setLoadingFlag (true);

    // False tells of the start of a load; readTheRest calls the same callback with true near the
    // end.
    if (loadStateCallback != nullptr)
        loadStateCallback (false);

    if (progressCallback != nullptr)
        progressCallback ("Loading project");

    loadLogger.beginLoad();

    // Each question's answer goes on with the load, which counts as loading until its end.
    auto willReach = [root] (const juce::String& step) { return step == audioMidiStep || containsPluginStep (root, step); };

    // A last action matters only if this load comes to it again. The audio and MIDI step is always
    // reached, a plug-in's step only if the tree holds that plug-in, and the other step names give
    // false. The lambdas capture the tree by value: the copy shares its data and keeps it alive
    // until the answers are in, when the caller's reference may be gone.
    loadLogger.askAboutLastAction (willReach, whileAlive (this, [this, root, silent, onLoaded]
    {
        description = root.getProperty (ProjectIDs::description, juce::String()).toString();
        // A stored value wins; only a project without one is judged by the version that wrote it.
        fixGainBug = root.getProperty (fixGainBugId, fixGainBugDefaultFor (root[ProjectIDs::appVersion].toString()));

        readAudioMidiHardware (root, silent, whileAlive (this, [this, root, silent, onLoaded]
        {
            // Waits until the device step is done, because the stored buffer size is compared with
            // that of the device then running.
            readProjectSettings (root, silent, whileAlive (this, [this, root, onLoaded]
            {
                readTheRest (root);

                if (onLoaded != nullptr)
                    onLoaded();
            }));
        }));
    }));
}

void Project::readTheRest (const juce::ValueTree& root)
{
    // The controllers are shown the loaded state once, after the load.
    ControllerManager::ScopedFeedbackHold quietControllers (dataModule.getControllerManager());

    // The plug-ins and chains come before recallLastState, which lifts their suspension and sets
    // their isolation aside, and the snapshot list is filled before the recall goes through it.
    readPluginsAndChains (root);
    readWindowManager (root);
    readTempoAndSync (root);
    readGlobalSnapshots (root);
    readGlobalOscController (root);
    readCueLists (root);
    readHardwareControllers (root);
    recallLastState (root);
    // Started once the cue lists are read and the last state is recalled, so the engine does not
    // run over lists that are still being filled.
    dataModule.getCueListManager().startEngine();

    if (auto* window = dataModule.getProgramWindow())
        window->setMetersRunning (true);

    // Whatever set the flag while the sections above were read was no edit by the user.
    changed = false;

    auto& audioCore = dataModule.getAudioCore();

    // The device is closed and reopened only when the settings ask for it; without settings the
    // load leaves it open.
    if (appSettings != nullptr && appSettings->getBoolValue (SettingsKeys::restAudioOnProjectLoad, SettingsDefaults::restAudioOnProjectLoad))
    {
        audioCore.closeAudioDevice();
        audioCore.restartLastAudioDevice();
    }

    // Comes after the optional reopening, so the engine starts on the device that is going to
    // stay.
    audioCore.startAudioEngine();

    readWorkspaces (root);

    // After the snapshots: the folders find their rows by the snapshots' ids.
    if (auto* store = globalSnapshotFolderStore (dataModule))
        store->readFolders (root.getChildWithName (uiCompId));

    readWireView (root);

    // Not before the last section is read: an auto save in the middle would store a half-loaded
    // project.
    dataModule.getProjectManager().getAutoSave().setPaused (false);

    if (loadStateCallback != nullptr)
        loadStateCallback (true);

    loadLogger.endLoad();
    // The callback above still finds the state at loading, while onLoaded, which readFromValueTree
    // calls after this method, finds it idle and the stored flag cleared.
    loadState = idle;
    setLoadingFlag (false);
}

void Project::readAudioMidiHardware (const juce::ValueTree& root, bool silent, std::function<void()> then)
{
    // Recorded first, so that a driver that crashed the last load is offered for skipping.
    loadLogger.logAction (audioMidiStep);

    // A skipped step must call its continuation all the same, or nothing after it would be read.
    if (loadLogger.shouldSkip (audioMidiStep))
    {
        then();
        return;
    }

    auto section = root.getChildWithName (ProjectIDs::audioMidiHardware);

    // A project without the section hands over an empty one, so the core still runs its reading
    // and receives the continuation.
    if (! section.isValid())
        section = juce::ValueTree (ProjectIDs::audioMidiHardware);

    // Without settings the project may not change the device. With settings that hold no value for
    // this key, the default decides.
    const auto allowDeviceChange = appSettings != nullptr && appSettings->getBoolValue (SettingsKeys::loadAudioDeviceSettings, SettingsDefaults::loadAudioDeviceSettings);
    dataModule.getAudioCore().readDeviceProperties (section, allowDeviceChange, silent, std::move (then));
}

void Project::readProjectSettings (const juce::ValueTree& root, bool silent, std::function<void()> then)
{
    const auto section = root.getChildWithName (ProjectIDs::projectSettings);

    // Without the section the auto-save counter and useSIPmode keep their present values, and the
    // load goes on.
    if (! section.isValid())
    {
        then();
        return;
    }

    // Kept apart because it runs at one of two times: at once when there is nothing to ask, or
    // after the user's answer. It runs once on either path and carries the load on.
    auto finish = [this, section, then]
    {
        dataModule.getProjectManager().getAutoSave().setStoredCounter (section.getProperty (ProjectIDs::autoSaveCounter, 1));
        useSIPmode = section.getProperty (ProjectIDs::useSipMode, false);
        then();
    };

    const auto current = getCurrentBufferSize();
    // A project that stores no size takes the running one as its own, so the two are equal and no
    // question comes up.
    const int saved = section.getProperty (bufferSizeId, current);

    // A silent load never asks and never changes the size: with 256 saved and 512 running, the
    // device stays at 512.
    if (saved == current || silent)
    {
        finish();
        return;
    }

    UserDialogs::getCurrent().askOkCancel (UserDialogs::Icon::info, "Audio Buffer Size Mismatch",
        "This project was last saved with a buffer size of " + juce::String (saved)
            + " samples.\nThe system is currently running with a buffer size of " + juce::String (current)
            + " samples. \n\nDo you want to change the system buffer size to match the saved project ?",
        whileAlive (this, [this, saved, current, finish] (bool change)
        {
            if (change && ! dataModule.getAudioCore().setBufferSize (saved))
            {
                // The framework moves the device to the nearest size it offers before the size is
                // found refused: a refusal leaves the device as it was.
                if (dataModule.getAudioCore().getCurrentAudioDevice() != nullptr && getCurrentBufferSize() != current)
                    dataModule.getAudioCore().setBufferSize (current);

                UserDialogs::getCurrent().showMessage (UserDialogs::Icon::warning, "Can't set buffer size",
                    "The buffer size could not be changed, try to do it manually through the audio device' control panel");
            }

            // Reached after "No", after a change that worked and after a refused one: a buffer
            // size is no reason to give up the load.
            finish();
        }),
        "Yes", "No");
}

void Project::readPluginsAndChains (const juce::ValueTree& root)
{
    auto& processors = dataModule.getProcessorManager();

    // The plug-in loader records each plug-in as a step of its own, and makes placeholders for the
    // missing ones. Free plug-ins stay suspended until the last state is recalled.
    for (const auto& element : root.getChildWithName (ProjectIDs::plugins))
        processors.loadPluginFromValueTree (element, true, true, nullptr, &loadLogger);

    auto& chains = processors.getChainManager();

    for (const auto& element : root.getChildWithName (ProjectIDs::chains))
        chains.addChain ("tmp", true, element, true, &loadLogger);

    // Left until the last chain is in, so that the view orders are final when the listeners are
    // told.
    chains.renumberViewOrders();
    chains.sendChangeMessage();
}

void Project::readWindowManager (const juce::ValueTree& root)
{
    // Recorded before the work and whether or not there is a section to read: after a crash the
    // last recorded step shows how far the load had come.
    loadLogger.logAction (windowManagerStep);
    const auto section = root.getChildWithName (ProjectIDs::windowManager);

    if (auto* window = dataModule.getProgramWindow(); window != nullptr && section.isValid())
        window->readViewSets (section);
}

void Project::writeWorkspaces (juce::ValueTree& root)
{
    auto section = appendSection (root, ProjectIDs::workspaces);

    if (auto* window = dataModule.getProgramWindow())
        window->writeWorkspaces (section);
}

void Project::readWorkspaces (const juce::ValueTree& root)
{
    // A file without the section (written by hand or by an older version) leaves the workspaces that
    // are there.
    const auto section = root.getChildWithName (ProjectIDs::workspaces);

    if (auto* window = dataModule.getProgramWindow(); window != nullptr && section.isValid())
        window->readWorkspaces (section);
}

void Project::readTempoAndSync (const juce::ValueTree& root)
{
    const auto section = root.getChildWithName (ProjectIDs::tempoAndSync);

    // A project without the section leaves the transport as it is.
    if (! section.isValid())
        return;

    auto& transport = dataModule.getAudioCore().getGraphProcessor();

    transport.setTempo (section.getProperty (ProjectIDs::tempo, 120.0));
    transport.setTimeSignatureNumerator (section[ProjectIDs::timeSigNum]);
    transport.setTimeSignatureDenominator (section[ProjectIDs::timeSigDenum]);

    // Stored as an unsigned 32-bit number: "no device" (-1) comes back as 4294967295.
    dataModule.getAudioCore().setMidiClockInputDevice ((int) (juce::int64) section[ProjectIDs::midiClockDevice]);
    transport.offsetSamples = (int) section.getProperty (ProjectIDs::midiClockOffset, 0);
    transport.setActive (section[ProjectIDs::midiClockActive]);
    transport.setApplyAverage (section[ProjectIDs::midiClockAverage]);
    transport.ignoreStartStop = (bool) section.getProperty (ProjectIDs::midiClockIgnoreCommands, false);

    // Playing or stopping comes last, so playback starts with the stored tempo, time signature and
    // clock settings already in force.
    if ((bool) section.getProperty (ProjectIDs::playing, false))
        transport.play();
    else
        transport.stop();
}

void Project::readGlobalSnapshots (const juce::ValueTree& root)
{
    loadLogger.logAction (globalSnapshotsStep);

    if (auto* snapshots = dataModule.getGlobalSnapshotList())
        snapshots->readFromValueTree (root.getChildWithName (ProjectIDs::globalSnapshots));
}

void Project::readGlobalOscController (const juce::ValueTree& root)
{
    loadLogger.logAction (globalOscStep);
    const auto section = root.getChildWithName (ProjectIDs::globalOscController);

    if (! section.isValid())
        return;

    auto& osc = dataModule.getGlobalOscController();

    // Stored only: they reach the sockets when the remote is switched on, and a remote that stays on
    // keeps its sockets until it is switched again or the options page sets them.
    osc.hostIp = section.getProperty (hostIpId, osc.hostIp).toString();
    osc.inputPort = section.getProperty (inputPortId, osc.inputPort);
    osc.outputPort = section.getProperty (outputPortId, osc.outputPort);
    // Comes after the address and ports because switching on is what takes them to the sockets. A
    // section that does not say leaves the remote off.
    osc.setEnabled (section.getProperty (oscEnabledId, false));
}

void Project::readCueLists (const juce::ValueTree& root)
{
    loadLogger.logAction (cueListsStep);
    const auto section = root.getChildWithName (ProjectIDs::cueLists);

    if (! section.isValid())
        return;

    auto& cues = dataModule.getCueListManager();

    // The section also holds the tree of OSC destinations, hence the check of the type. The lists
    // are added to those the manager has: nothing is cleared here, as initEmptyProject does that.
    for (const auto& child : section)
        if (child.hasType (CueList::treeType))
            cues.addCueList()->readFromValueTree (child);

    cues.mscEnabled = (bool) section.getProperty (mscEnabledId, false);
    cues.mscDeviceId = (int) section.getProperty (mscIdId, 0);
    dataModule.getAudioCore().getLtcReader().setEnabled (section.getProperty (tcEnabledId, false));

    // A section without destinations gives an invalid tree, and the loop over it runs zero times.
    for (const auto& d : section.getChildWithName (oscDestinationsId))
        cues.addOscDestination (d.getProperty (destinationIpId, juce::String()).toString(),
                                d.getProperty (destinationPortId, 0),
                                readId (d.getProperty (destinationUidId, 1)),
                                d.getProperty (destinationNameId, juce::String()).toString());
}

void Project::readHardwareControllers (const juce::ValueTree& root)
{
    loadLogger.logAction (controllersStep);

    auto& controllers = dataModule.getControllerManager();
    // Done before the section is looked for, so a project without one does not keep the
    // controllers and maps of the project before it.
    controllers.removeAllMapsAndControllers();

    const auto section = root.getChildWithName (ProjectIDs::hardwareControllers);

    if (! section.isValid())
        return;

    // Controllers first: the maps find the controls of their links among them.
    for (const auto& controllerTree : section.getChildWithName (ProjectIDs::hardwareControllers))
        controllers.createControllerFromTree (controllerTree, false);

    for (const auto& mapTree : section.getChildWithName (ProjectIDs::hardwareCtrlMaps))
    {
        auto* map = controllers.addMap();
        map->restoreFromTree (mapTree, true);
        map->disconnectAssignments();
    }

    // Looked up only after all maps are restored, as the stored id may belong to the last of them.
    // An id of 0 means that none was active.
    if (const auto active = readId (section.getProperty (activeMapId, 0)); active != 0)
        controllers.setActiveMap (controllers.findMapById (active));
}

void Project::recallLastState (const juce::ValueTree& root)
{
    auto& processors = dataModule.getProcessorManager();

    // Isolation is set aside so that the last-state recall restores every connection; the chains' and
    // plug-ins' own stored isolation wins afterwards.
    auto isolated = [] (const juce::Array<std::shared_ptr<VmProcessorBase>>& list)
    {
        juce::Array<bool> states;

        for (auto& p : list)
        {
            // The state is noted before it is cleared, one entry per processor in the order of the
            // list; restore depends on that order.
            states.add (p->isIsolated());
            p->setIsolated (false, false);
        }

        return states;
    };

    auto restore = [] (const juce::Array<std::shared_ptr<VmProcessorBase>>& list, const juce::Array<bool>& states)
    {
        // States and processors are paired by index alone, so the recall in between must not add,
        // remove or reorder any. A processor beyond the end of the states would get false, which
        // juce::Array gives for an index out of range.
        for (int i = 0; i < list.size(); ++i)
            list[i]->setIsolated (states[i], false);
    };

    // Both lists are noted and released before the recall starts, so that no chain or plug-in is
    // still isolated when its connections are restored.
    const auto chainStates = isolated (processors.getChainManager().getChains());
    const auto pluginStates = isolated (processors.getPlugins());

    // The list holds the plug-ins in chains as well as the free ones, so this reaches both.
    for (auto& plugin : processors.getPlugins())
        plugin->setProcessingSuspended (false);

    GlobalSnapshot lastState (dataModule, nullptr);
    lastState.readFromValueTree (root.getChildWithName (ProjectIDs::globalSnapshot));

    if (auto* snapshots = dataModule.getGlobalSnapshotList())
    {
        // The last state is no snapshot of the list: after a load none is active.
        snapshots->recallSnapshot (&lastState);
        // The recalled snapshot is a local object that ends with this method, so the list must not
        // go on treating it as the active one.
        snapshots->clearActiveSnapshot();
    }
    else
    {
        lastState.recall();
    }

    restore (processors.getChainManager().getChains(), chainStates);
    restore (processors.getPlugins(), pluginStates);

    // Projects of old versions applied the input gain twice; their plug-ins keep sounding the same.
    if (fixGainBug)
        for (auto& plugin : processors.getPlugins())
            static_cast<PluginContainer&> (*plugin).fixGainBug = true;
}

//==============================================================================
void Project::closePluginWindows()
{
    if (auto* window = dataModule.getProgramWindow())
        window->closePluginWindows();
}

void Project::initEmptyProject()
{
    // Marks the whole reset and goes back to idle on the last line. The window takes no input
    // meanwhile, so the user cannot reach objects that are being removed.
    loadState = resetting;
    setWindowEnabled (false);

    // No wait here: the close before every load has closed the windows and let pending messages
    // through a round earlier; the empty project at start-up has no plug-ins.
    if (auto* window = dataModule.getProgramWindow())
        window->resetViewSets();

    auto& audioCore = dataModule.getAudioCore();
    // Stopped before chains, plug-ins and connections are taken away, so the engine does not run
    // while they go. This method does not start it again: readTheRest does.
    audioCore.stopAudioEngine();

    auto& processors = dataModule.getProcessorManager();
    // The chains go first; whatever plug-ins are left in the manager's list after that are removed
    // one by one below.
    processors.getChainManager().removeAllChains();

    // Ends only because removeProcessor shortens the list. getLast returns a copy of the shared
    // pointer, which keeps the processor alive until the call is over.
    while (! processors.getPlugins().isEmpty())
        processors.removeProcessor (processors.getPlugins().getLast());

    auto& router = audioCore.getRouter();

    // Runs backwards because a removal moves the later entries down: the indices still to come
    // stay valid. The connection is copied for the same reason, as its place in the list is gone
    // once it is removed.
    for (int i = router.getConnections().size(); --i >= 0;)
    {
        const auto connection = router.getConnections()[i];

        if (connection.destNodeId == AudioEngine::Router::hardwareOutputNodeId)
            router.removeConnection (connection, false);
    }

    if (auto* snapshots = dataModule.getGlobalSnapshotList())
        snapshots->clear();

    dataModule.getCueListManager().clear();
    dataModule.getControllerManager().clear();

    auto& cueEngine = audioCore.getAudioCueEngine();

    // A slot may hold no player and is then passed over.
    for (int i = 0; i < cueEngine.getNumPlayers(); ++i)
        if (auto* player = cueEngine.getPlayer (i))
            player->halt();

    audioCore.getLtcReader().setEnabled (false);

    changed = false;

    audioCore.loadDefaultUserLabels();
    audioCore.getMidiHandler().resetToDefaultDevices();

    auto& transport = audioCore.getGraphProcessor();
    transport.stop();
    // Follows the stop, as a running transport would move on from the start again.
    transport.rewind();
    transport.setActive (false);
    // The same tempo that readTempoAndSync takes for a section without one.
    transport.setTempo (120.0);
    transport.offsetSamples = 0;
    transport.setTimeSignatureDenominator (4);
    transport.setTimeSignatureNumerator (4);
    transport.setApplyAverage (true);

    setWindowEnabled (true);

    // An empty juce::File stands for a project that has no file of its own.
    file = juce::File();
    fixGainBug = false;
    dataModule.getCueListManager().startEngine();
    loadState = idle;
}
