/*
 * Gives the mirroring link its view of the open project: a primary's project and transport are
 * written out here, and a backup's incoming messages are applied here. Messages enter through
 * applyMessage and are dispatched by kind in applyNow. A project is the exception to that direct
 * path, because the open one must close first, and that close ends later, in a callback. Until
 * then pendingProject is both the payload to load and the sign that a close is running, and other
 * kinds collect in waitingMessages. The callback empties both, loads, then replays the collected
 * messages in order.
 */
#include "redundancy/ProjectMirrorModel.h"
#include "redundancy/ProjectChangeMirror.h"
#include "redundancy/MirroredStateApplier.h"
#include "redundancy/MirroredValue.h"
#include "app/AppGlobals.h"
#include "app/AppSupportFolder.h"
#include "app/DataModule.h"
#include "app/MirroringIDs.h"
#include "app/Project.h"
#include "app/ProjectManager.h"
#include "app/SettingsKeys.h"
#include "cues/CueList.h"
#include "cues/CueListManager.h"
#include "engine/AudioCore.h"
#include "engine/GraphProcessor.h"
#include "engine/PatchContainer.h"
#include "engine/Router.h"
#include "processors/GlobalSnapshotList.h"
#include "processors/PluginContainer.h"
#include "processors/ProcessorManager.h"

ProjectMirrorModel::ProjectMirrorModel (DataModule& dm)
    : dataModule (dm)
{
}

// Defaulted here and not in the header, because destroying changeMirror needs the complete
// ProjectChangeMirror type, which the header declares but does not define.
ProjectMirrorModel::~ProjectMirrorModel() = default;

void ProjectMirrorModel::attachToLink (SessionSyncer& syncer)
{
    jassert (changeMirror == nullptr);
    changeMirror = std::make_unique<ProjectChangeMirror> (dataModule, syncer);
}

bool ProjectMirrorModel::isLoadingProject()
{
    // An open's close and an emptying reset change the model as much as a load does.
    auto& projects = dataModule.getProjectManager();
    // One sign of loading is enough. Without settings the stored flag counts as not set, and the
    // two signs from the project manager decide alone.
    return projects.isOpeningProject() || projects.getProject().loadState != Project::idle
        || (appSettings != nullptr && appSettings->getBoolValue (SettingsKeys::projectLoading, false));
}

juce::ValueTree ProjectMirrorModel::writeProject()
{
    juce::ValueTree project (MirroringIDs::projectData);
    dataModule.getProjectManager().getProject().writeToValueTree (project);
    return project;
}

void ProjectMirrorModel::fullProjectQueued()
{
    // Null until attachToLink has been called; there is nothing to queue through before that.
    if (changeMirror != nullptr)
        changeMirror->queueNextCue();
}

juce::String ProjectMirrorModel::getProjectName()
{
    const auto& file = dataModule.getProjectManager().getProject().file;
    // Empty for a project never saved and for one whose file is gone. Callers test for empty and
    // choose their own wording, such as "Untitled" in keepCopyOfProject.
    return file.existsAsFile() ? file.getFileNameWithoutExtension() : juce::String();
}

juce::Result ProjectMirrorModel::keepCopyOfProject (juce::File& copy)
{
    const auto name = getProjectName();
    const auto folder = getAppSupportFolder().getChildFile ("ResyncBackup");
    // The time is written with hyphens because a colon is not allowed in Windows file names:
    // "Tour" at 20:15:07 ends in "20-15-07". Should that name exist, a number is appended, without
    // brackets. The path is set before anything is written, so the caller must go by the result
    // and not by whether copy is filled in.
    copy = folder.getNonexistentChildFile ((name.isNotEmpty() ? name : juce::String ("Untitled")) + " before resync "
                                               + juce::Time::getCurrentTime().formatted ("%Y-%m-%d %H-%M-%S"),
                                           ProjectManager::fileExtension, false);

    if (! folder.createDirectory() || ! dataModule.getProjectManager().writeProjectFile (copy, false, false, false))
        return juce::Result::fail ("it could not be written to " + copy.getFullPathName());

    return juce::Result::ok();
}

juce::ValueTree ProjectMirrorModel::readTransport()
{
    auto& transport = dataModule.getAudioCore().getGraphProcessor();
    juce::ValueTree tree (MirroringIDs::transport);
    tree.setProperty ("tempo", transport.tempoBpm.load(), nullptr);
    tree.setProperty ("playing", transport.playing.load(), nullptr);
    tree.setProperty ("tsNum", transport.timeSigNumerator.load(), nullptr);
    tree.setProperty ("tsDen", transport.timeSigDenominator.load(), nullptr);
    return tree;
}

// Ids are accepted from 0 to 4294967295, so the cast to 32 bits loses nothing. Zero passes as an
// id here; applyNextCue is where it means no cue.
std::optional<juce::uint32> ProjectMirrorModel::readId (const juce::ValueTree& payload, const juce::Identifier& name)
{
    if (const auto id = MirroredValue::integer (payload, name, 0, 0xffffffff))
        return (juce::uint32) *id;

    return std::nullopt;
}

// A project passes even while another waits, since applyProject swaps it in for the older one.
// Hence waitingMessages never holds a project.
void ProjectMirrorModel::applyMessage (const MirroringEnvelope::Message& message)
{
    // What follows a project is meant for it: it waits while the close before that project's load does.
    if (pendingProject.isValid() && message.kind != MirroringIDs::projectData)
    {
        waitingMessages.push_back (message);
        return;
    }

    applyNow (message);
}

// Applies without looking at pendingProject, which lets the close's callback replay waiting
// messages through it. A kind that matches no branch changes nothing.
void ProjectMirrorModel::applyNow (const MirroringEnvelope::Message& message)
{
    const auto& payload = message.payload;

    if (message.kind == MirroringIDs::projectData)
    {
        applyProject (payload);
    }
    else if (message.kind == MirroringIDs::transport)
    {
        MirroredStateApplier::applyTransport (payload, dataModule.getAudioCore().getGraphProcessor());
    }
    else if (message.kind == MirroringIDs::processorState)
    {
        if (const auto id = readId (payload, "id"))
            if (auto processor = dataModule.getProcessorManager().getProcessorById (*id))
                MirroredStateApplier::applyProcessorState (payload, *processor);
    }
    else if (message.kind == MirroringIDs::pluginParams)
    {
        if (const auto id = readId (payload, "id"))
            applyPluginParams (payload, *id);
    }
    else if (message.kind == MirroringIDs::routing)
    {
        applyRouting (payload);
    }
    else if (message.kind == MirroringIDs::nextCue)
    {
        applyNextCue (payload);
    }
    else if (message.kind == MirroringIDs::globalSnapshotRecall)
    {
        if (const auto id = readId (payload, "snapshotId"))
            if (auto* list = dataModule.getGlobalSnapshotList())
                if (auto* snapshot = list->findSnapshotById (*id))
                    list->recallSnapshot (snapshot);
    }
    else if (message.kind == MirroringIDs::globalSnapshotChanged)
    {
        if (auto* list = dataModule.getGlobalSnapshotList())
        {
            // An edit arrives as the whole list, so the entries held here go before the new ones
            // are read.
            list->clear();
            list->readFromValueTree (payload);
        }
    }
}

void ProjectMirrorModel::applyPluginParams (const juce::ValueTree& payload, juce::uint32 id)
{
    if (auto plugin = dataModule.getProcessorManager().getPluginById (id))
        if (auto* instance = plugin->getHostedInstance())
            MirroredStateApplier::applyPluginParams (payload, *instance);
}

// Audio goes first, then MIDI, each through a PatchContainer of its own, so that no audio
// connection is carried into the MIDI pass.
void ProjectMirrorModel::applyRouting (const juce::ValueTree& payload)
{
    auto& router = dataModule.getAudioCore().getRouter();

    for (auto& kind : { MirroringIDs::audioPatch, MirroringIDs::midiPatch })
    {
        // A missing patch is an empty one: it changes no output.
        PatchContainer patch;
        patch.readFromValueTree (payload.getChildWithName (kind));
        router.applyPatch (patch, nullptr, true, false, false);
    }
}

void ProjectMirrorModel::applyNextCue (const juce::ValueTree& payload)
{
    const auto listId = readId (payload, "listUid");
    auto& cueLists = dataModule.getCueListManager();
    auto* list = listId.has_value() ? cueLists.getCueListById (*listId) : nullptr;

    if (list == nullptr)
        return;

    // Armed only when it is not armed already: this message comes with each fired cue, mostly for
    // the same list.
    if (cueLists.getArmedList() != list)
        cueLists.setListArmed (list, true);

    // A missing, unreadable, zero or unknown id becomes a null cue, which is then set as the mark
    // like any other.
    auto findCue = [list] (std::optional<juce::uint32> id) { return id.has_value() && *id != 0 ? list->findCueById (*id) : nullptr; };

    // A primary of an earlier version sends no current cue: the mark stays as it is.
    if (payload.hasProperty ("currentUid"))
    {
        auto* current = findCue (readId (payload, "currentUid"));
        list->setCurrentCue (current);
        cueLists.setActiveCue (current);
    }

    // The armed list tells its listeners (the window's labels among them) of both marks.
    list->setNextCue (findCue (readId (payload, "cueUid")));
}

void ProjectMirrorModel::applyProject (const juce::ValueTree& payload)
{
    // A backup loads what its primary sends with no one at its screen to answer: from then on this
    // machine loads projects without questions, and the setting stays set (it reaches the file with
    // the settings' next delayed save).
    if (appSettings != nullptr)
        appSettings->setValue (SettingsKeys::silentProjectLoad, true);

    // The newest project wins: one that comes while the close before an earlier one waits replaces
    // it, and the messages meant for the earlier one go with it.
    const auto closing = pendingProject.isValid();
    // Set before the close begins, so that applyMessage holds back other kinds from here on.
    pendingProject = payload;
    waitingMessages.clear();

    // The close already running will load whatever is pending when it ends: if B and C arrive
    // while A waits, C alone is loaded.
    if (closing)
        return;

    dataModule.getProjectManager().closeProject (false, [self = juce::WeakReference<ProjectMirrorModel> (this)] (bool closed)
    {
        // The model may be destroyed while the close waits for an answer on screen.
        if (self == nullptr)
            return;

        // Emptied before the load, so that messages arriving afterwards are applied directly and
        // the next project starts a close of its own.
        const auto project = std::exchange (self->pendingProject, {});

        if (closed)
            self->dataModule.getProjectManager().getProject().readFromValueTree (project, true);

        // The list is moved out first, so the loop runs over its own copy and the member is
        // already empty for the next project.
        for (const auto& message : std::exchange (self->waitingMessages, {}))
            self->applyNow (message);
    });
}
