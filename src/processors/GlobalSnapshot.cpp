/*
 * Captures the project's state into one object and puts it back as far as the filter allows.
 * Update collects the workspace, one entry per chain and plug-in, the patches, the controller map
 * id and the transport, and recall applies them. For a gradual change, prepareMorph computes step
 * values which applyMorphStep then applies. Entries find their live processor by uid alone, so one
 * whose processor no longer exists is skipped. Each of the two entry lists has a cached digest,
 * which must be dropped through entriesChanged whenever the entries' contents may change.
 */
#include "processors/GlobalSnapshot.h"
#include "app/DataModule.h"
#include "app/ProjectFingerprint.h"
#include "app/ProjectIDs.h"
#include "app/SnapshotFilterIDs.h"
#include "controllers/ControlAssignment.h"
#include "controllers/ControllerManager.h"
#include "cues/Cue.h"
#include "engine/AudioCore.h"
#include "processors/ChainManager.h"
#include "processors/GlobalSnapshotList.h"
#include "processors/PluginContainer.h"
#include "processors/ProcessorManager.h"
#include "processors/WorkspaceHost.h"

namespace
{
    // Ids are written as unsigned values and kept in their low 32 bits when read.
    juce::uint32 readId (const juce::var& value)    { return (juce::uint32) (juce::int64) value; }

    // An entry that exists keeps its place in the list, and a new one goes to the end. The
    // reference is to the heap object, so it stays valid when the vector grows.
    template <typename Entry>
    Entry& findOrAppend (std::vector<std::unique_ptr<Entry>>& entries, juce::uint32 uid)
    {
        for (auto& entry : entries)
            if (entry->uid == uid)
                return *entry;

        entries.push_back (std::make_unique<Entry>());
        entries.back()->uid = uid;
        return *entries.back();
    }

    // Erasing at i shifts only entries already visited, so none is skipped: with B and C to go
    // from A, B, C, i runs 2, 1, 0 and A remains.
    template <typename Entry, typename Predicate>
    void removeEntriesWhere (std::vector<std::unique_ptr<Entry>>& entries, Predicate shouldGo)
    {
        // From the last to the first, as the entries' order is what the user sees.
        for (auto i = (int) entries.size(); --i >= 0;)
            if (shouldGo (entries[(size_t) i]->uid))
                entries.erase (entries.begin() + i);
    }

    /** One element per entry, its uid first, then what its container writes into the same element. */
    template <typename Entry>
    juce::ValueTree writeEntries (const std::vector<std::unique_ptr<Entry>>& entries, const juce::Identifier& listType,
                                  const juce::Identifier& elementType, const juce::Identifier& idName)
    {
        juce::ValueTree list (listType);

        for (auto& entry : entries)
        {
            // The cast to a signed 64-bit value keeps ids above 2147483647 positive in the tree.
            juce::ValueTree element (elementType, { { idName, (juce::int64) entry->uid } });
            entry->settings.writeToValueTree (element);
            list.appendChild (element, nullptr);
        }

        return list;
    }

    /** The list in full, or the digest of it, kept in digest until the entries change. */
    template <typename Entry>
    juce::ValueTree writeEntries (const std::vector<std::unique_ptr<Entry>>& entries, const juce::Identifier& listType,
                                  const juce::Identifier& elementType, const juce::Identifier& idName,
                                  GlobalSnapshot::EntryForm form, juce::ValueTree& digest)
    {
        if (form == GlobalSnapshot::EntryForm::full)
            return writeEntries (entries, listType, elementType, idName);

        // An invalid tree means that no digest is cached. The full list is then built once to
        // compute it, and later calls reuse the result.
        if (! digest.isValid())
            digest = ProjectFingerprint::digestOf (writeEntries (entries, listType, elementType, idName));

        // A tree node has one parent at a time, so the cached digest stays unattached and the
        // caller gets a copy to append.
        return digest.createCopy();
    }

    /** Drops the entries and makes one per element, with its uid and a fresh container reading it. */
    template <typename Entry, typename Read>
    void readEntries (std::vector<std::unique_ptr<Entry>>& entries, const juce::ValueTree& list,
                      const juce::Identifier& idName, Read&& read)
    {
        // Cleared first, so an invalid or empty list leaves no entries. The read function is
        // passed in because chain and plug-in containers are read through different methods.
        entries.clear();

        for (const auto& element : list)
        {
            auto entry = std::make_unique<Entry>();
            entry->uid = readId (element[idName]);
            read (entry->settings, element);
            entries.push_back (std::move (entry));
        }
    }

    // Null when the data module has no snapshot list or the list has no host; capture and recall
    // then leave the workspace out.
    WorkspaceHost* findWorkspaceHost (DataModule& dataModule)
    {
        auto* list = dataModule.getGlobalSnapshotList();
        return list != nullptr ? list->getWorkspaceHost() : nullptr;
    }
}

// The random id serves until readFromValueTree finds a stored one. The workspace starts as an
// empty element of its type, so there is a node to write even before the first capture. The owner
// may be null.
GlobalSnapshot::GlobalSnapshot (DataModule& dm, GlobalSnapshotList* list)
    : dataModule (dm),
      id ((juce::uint32) juce::Random::getSystemRandom().nextInt()),
      updateTime (juce::Time::currentTimeMillis()),
      owner (list),
      workspace (ProjectIDs::workspace)
{
    // Made here, not in the initialiser list: the filter holds a weak reference to this snapshot.
    filter = std::make_unique<SnapshotFilter> (this);
}

GlobalSnapshot::~GlobalSnapshot()
{
    // Done while the members still exist, so that weak references to this snapshot, the filter's
    // included, read as null before the filter itself is destroyed.
    masterReference.clear();
}

//==============================================================================
void GlobalSnapshot::update (bool withEntries)
{
    // Without entries, the time, workspace, patches, controller map id and transport are still
    // refreshed; the chain and plug-in entries keep what they held.
    updateTime = juce::Time::currentTimeMillis();

    if (auto* host = findWorkspaceHost (dataModule))
        host->captureWorkspace (workspace);

    if (withEntries)
    {
        entriesChanged();
        // Entries of deleted processors go first. The loops below then refresh the remaining ones
        // in place and append processors that had no entry.
        purgeMissingEntries();

        auto& processors = dataModule.getProcessorManager();

        for (auto& plugin : processors.getPlugins())
            findOrAppend (pluginEntries, plugin->getUid()).settings.captureFromProcessor (*plugin);

        for (auto& chain : processors.getChainManager().getChains())
            findOrAppend (chainEntries, chain->getUid()).settings.captureFromProcessor (*chain);
    }

    auto& audioCore = dataModule.getAudioCore();
    audioCore.getRouter().getAudioPatch (audioPatch);
    audioCore.getRouter().getMidiPatch (midiPatch);

    auto* activeMap = dataModule.getControllerManager().getActiveMap();
    // 0 stands for no active map, which recallControllerMap treats differently from the id of a
    // map that has since been deleted.
    controllerMapId = activeMap != nullptr ? (int) activeMap->getMapId() : 0;

    auto& transport = audioCore.getGraphProcessor();
    midiClockActive = transport.active.load();
    playing = transport.playing.load();
    timeSigDenum = transport.timeSigDenominator.load();
    timeSigNum = transport.timeSigNumerator.load();
    tempo = transport.tempoBpm.load();

    sendChangeMessage();
}

bool GlobalSnapshot::letsThrough (juce::uint32 uid) const
{
    // Only state 0 lets a processor through. Any other state keeps it out of recall, morphing and
    // cue control alike.
    return SnapshotFilter::getProcessorFilterState (filter->getFilterTree(), uid) == 0;
}

void GlobalSnapshot::recall()
{
    // Applying goes through the entries' own recall, which may touch what they hold.
    entriesChanged();
    auto& processors = dataModule.getProcessorManager();

    // Chains go before plug-ins, so where both set the same thing on a plug-in, its own entry has
    // the last word. Isolated processors are skipped even when the filter lets them through.
    for (auto& entry : chainEntries)
        if (letsThrough (entry->uid))
            if (auto chain = processors.getChainManager().getChainById (entry->uid); chain != nullptr && ! chain->isIsolated())
                entry->settings.applyWithFilter (*chain, *filter);

    for (auto& entry : pluginEntries)
        if (letsThrough (entry->uid))
            if (auto plugin = processors.getPluginById (entry->uid); plugin != nullptr && ! plugin->isIsolated())
                entry->settings.applyWithFilter (*plugin, *filter);

    auto& router = dataModule.getAudioCore().getRouter();

    // A set flag means leave out, here and for the other parts below.
    if (! filter->isFlagSet (SnapshotFilterIDs::audioPatch))
        router.applyPatch (audioPatch, filter.get(), false, false, false);

    if (! filter->isFlagSet (SnapshotFilterIDs::midiPatch))
        router.applyPatch (midiPatch, filter.get(), false, false, false);

    if (! filter->isFlagSet (SnapshotFilterIDs::tempoSync))
        recallTransport();

    recallWorkspaceAndViewSet();
    recallControllerMap();

    // Sent once, after every part has been applied, and also when the filter held both patches
    // back.
    router.sendChangeMessage();
}

void GlobalSnapshot::recallTransport()
{
    auto& transport = dataModule.getAudioCore().getGraphProcessor();

    // Switching clock following restarts its tempo measurement even when the state stays the same.
    transport.setActive (midiClockActive);

    // Either play or stop is called, whatever the transport is doing now.
    if (playing)
        transport.play();
    else
        transport.stop();

    transport.setTimeSignatureDenominator (timeSigDenum);
    transport.setTimeSignatureNumerator (timeSigNum);
    transport.setTempo (tempo);
}

void GlobalSnapshot::recallWorkspaceAndViewSet()
{
    auto* host = findWorkspaceHost (dataModule);

    if (host == nullptr)
        return;

    // With neither flag set, the workspace comes back with its view set. With only the view set
    // flag, it comes back without it. With only the workspace flag, just the view set is recalled,
    // by its stored id or -1 if none was stored. With both, nothing happens.
    const auto viewSetLeftOut = filter->isFlagSet (SnapshotFilterIDs::viewSet);

    if (! filter->isFlagSet (SnapshotFilterIDs::workspace))
        host->recallWorkspace (workspace, ! viewSetLeftOut);
    else if (! viewSetLeftOut)
        host->recallViewSetById (workspace.getProperty (ProjectIDs::storedViewSetId, -1));
}

void GlobalSnapshot::recallControllerMap()
{
    // Recall calls this after the processors have been set, so the values sent to the controllers
    // are the recalled ones.
    auto& controllers = dataModule.getControllerManager();

    if (filter->isFlagSet (SnapshotFilterIDs::controllerMap))
    {
        // The map stays; its controllers show the values just recalled.
        if (auto* map = controllers.getActiveMap())
            for (auto* assignment : map->getAssignments())
                assignment->sendCurrentValue (nullptr);

        return;
    }

    // A stored id of 0 sets the present map again; a map deleted since the capture leaves no map active.
    if (auto* map = controllers.findMapById ((juce::uint32) controllerMapId))
        controllers.setActiveMap (map);
    else if (controllerMapId == 0)
        controllers.setActiveMap (controllers.getActiveMap());
    else
        controllers.clearActiveMap();
}

void GlobalSnapshot::setControllingCue (Cue* cue)
{
    auto& processors = dataModule.getProcessorManager();

    // A plug-in has one controlling cue at a time, so a different cue that held it is marked
    // interrupted and done before the new one takes over. If cue A held two of these plug-ins, it
    // is marked once for each. A null cue only releases the plug-ins, and a cue never interrupts
    // itself. Isolation is not checked here.
    for (auto& entry : pluginEntries)
    {
        auto plugin = letsThrough (entry->uid) ? processors.getPluginById (entry->uid) : nullptr;

        if (plugin == nullptr)
            continue;

        if (auto* previous = plugin->getControllingCue(); cue != nullptr && previous != nullptr && previous != cue)
        {
            previous->setInterrupted (true);
            previous->setDone (true);
        }

        plugin->setControllingCue (cue);
    }
}

void GlobalSnapshot::prepareMorph (juce::int64 fadeTime)
{
    auto& processors = dataModule.getProcessorManager();

    // Must run before applyMorphStep, which uses the values stored here. Isolated plug-ins get
    // their values too, as isolation is tested at each step instead.
    for (auto& entry : pluginEntries)
        if (auto plugin = letsThrough (entry->uid) ? processors.getPluginById (entry->uid) : nullptr)
            entry->stepValues = entry->settings.pluginSnapshot.getMorphSteps (*plugin, fadeTime);
}

void GlobalSnapshot::applyMorphStep()
{
    // Needed at every step, as applying values may change what the entry's snapshot holds and a
    // cached digest would no longer match it.
    entriesChanged();
    auto& processors = dataModule.getProcessorManager();

    // Each call passes the same stepValues, which this method does not change. Filter, existence
    // and isolation are tested anew each time, so a plug-in deleted or isolated during the fade is
    // left out from the next step on.
    for (auto& entry : pluginEntries)
    {
        auto plugin = letsThrough (entry->uid) ? processors.getPluginById (entry->uid) : nullptr;

        if (plugin != nullptr && ! plugin->isIsolated())
            entry->settings.pluginSnapshot.applyParameterValues (*plugin, entry->stepValues);
    }
}

//==============================================================================
void GlobalSnapshot::purgeMissingEntries()
{
    entriesChanged();
    auto& processors = dataModule.getProcessorManager();
    // Looks the uid up among all processors, so the same test serves both lists.
    const auto missing = [&processors] (juce::uint32 uid) { return processors.getProcessorById (uid) == nullptr; };

    removeEntriesWhere (chainEntries, missing);
    removeEntriesWhere (pluginEntries, missing);
}

void GlobalSnapshot::removeProcessorEntries (juce::uint32 uid)
{
    entriesChanged();
    const auto matches = [uid] (juce::uint32 entryUid) { return entryUid == uid; };

    // The uid does not say whether it is a chain or a plug-in, so both lists are searched. It
    // stays in the stored plug-in order of chain entries, so holdsDataFor may still return true
    // for it.
    removeEntriesWhere (chainEntries, matches);
    removeEntriesWhere (pluginEntries, matches);
}

void GlobalSnapshot::entriesChanged() noexcept
{
    // Invalid trees make the next digest write compute both anew. Call this from any new code that
    // alters entries, or that write returns the digest of the old contents.
    chainEntriesDigest = {};
    pluginEntriesDigest = {};
}

bool GlobalSnapshot::hasEntryFor (juce::uint32 uid) const
{
    const auto has = [uid] (const auto& entries)
    {
        return std::any_of (entries.begin(), entries.end(), [uid] (const auto& e) { return e->uid == uid; });
    };

    return has (chainEntries) || has (pluginEntries);
}

bool GlobalSnapshot::holdsDataFor (juce::uint32 uid) const
{
    // A plug-in also counts when a chain entry merely lists it in its order. If the entry of chain
    // 5 lists plug-ins 7 and 8, this is true for 7 even where hasEntryFor (7) is false.
    const auto listsPlugin = [uid] (const auto& entry)
    {
        const auto& order = entry->settings.processorOrder;
        return std::any_of (order.begin(), order.end(), [uid] (const auto& o) { return o.uid == uid; });
    };

    return hasEntryFor (uid) || std::any_of (chainEntries.begin(), chainEntries.end(), listsPlugin);
}

//==============================================================================
void GlobalSnapshot::writeToValueTree (juce::ValueTree& tree, EntryForm form) const
{
    tree.setProperty (ProjectIDs::gsId, (juce::int64) id, nullptr);
    tree.setProperty (ProjectIDs::gsName, name, nullptr);
    tree.setProperty (ProjectIDs::gsUpdateTime, updateTime, nullptr);

    // Copied, as appending the member itself would make it a child of the caller's tree.
    tree.appendChild (workspace.createCopy(), nullptr);

    juce::ValueTree midi (ProjectIDs::midiPatch), audio (ProjectIDs::audioPatch);
    midiPatch.writeToValueTree (midi);
    audioPatch.writeToValueTree (audio);
    tree.appendChild (midi, nullptr);
    tree.appendChild (audio, nullptr);

    tree.setProperty (ProjectIDs::controllerMapId, (juce::int64) controllerMapId, nullptr);

    tree.appendChild (juce::ValueTree (ProjectIDs::tempoAndSync, { { ProjectIDs::tempo, tempo },
                                                                  { ProjectIDs::playing, playing },
                                                                  { ProjectIDs::midiClockActive, midiClockActive },
                                                                  { ProjectIDs::timeSigNum, timeSigNum },
                                                                  { ProjectIDs::timeSigDenum, timeSigDenum } }),
                      nullptr);

    // Only the two entry lists follow the form; everything else is written in full either way.
    tree.appendChild (writeEntries (chainEntries, ProjectIDs::chains, ProjectIDs::chain, ProjectIDs::chainId, form, chainEntriesDigest), nullptr);
    tree.appendChild (writeEntries (pluginEntries, ProjectIDs::plugins, ProjectIDs::plugin, ProjectIDs::pluginId, form, pluginEntriesDigest), nullptr);

    juce::ValueTree filterElement (ProjectIDs::globalSnapshotFilter);
    filter->writeToValueTree (filterElement);
    tree.appendChild (filterElement, nullptr);
}

void GlobalSnapshot::readFromValueTree (const juce::ValueTree& tree)
{
    if (! tree.isValid())
        return;

    // Each missing property keeps its present value, so a partial tree does not reset the id, name
    // or time.
    id = readId (tree.getProperty (ProjectIDs::gsId, (juce::int64) id));
    name = tree.getProperty (ProjectIDs::gsName, name).toString();
    updateTime = tree.getProperty (ProjectIDs::gsUpdateTime, updateTime);

    // A tree without a workspace record keeps the present one. The copy detaches it from the
    // caller's tree, so later changes there do not reach this snapshot.
    if (const auto record = tree.getChildWithName (ProjectIDs::workspace); record.isValid())
        workspace = record.createCopy();

    // Emptied first, so that nothing held before mixes with the stored patches.
    midiPatch.clear();
    audioPatch.clear();
    midiPatch.readFromValueTree (tree.getChildWithName (ProjectIDs::midiPatch));
    audioPatch.readFromValueTree (tree.getChildWithName (ProjectIDs::audioPatch));

    const auto t = tree.getChildWithName (ProjectIDs::tempoAndSync);
    // Without the element, t is invalid and the defaults apply: tempo 0.0, stopped, clock off and
    // signature 0/0. Unlike the id and name, these do not keep their present values.
    tempo = t.getProperty (ProjectIDs::tempo, 0.0);
    playing = t.getProperty (ProjectIDs::playing, false);
    midiClockActive = t.getProperty (ProjectIDs::midiClockActive, false);
    timeSigNum = t.getProperty (ProjectIDs::timeSigNum, 0);
    timeSigDenum = t.getProperty (ProjectIDs::timeSigDenum, 0);

    controllerMapId = (int) readId (tree.getProperty (ProjectIDs::controllerMapId, 0));

    // The digests describe the entries about to be replaced, so they are dropped before the new
    // ones are read.
    entriesChanged();
    readEntries (chainEntries, tree.getChildWithName (ProjectIDs::chains), ProjectIDs::chainId,
                 [] (ChainSettingsContainer& settings, const juce::ValueTree& element) { settings.readFromValueTree (element); });
    readEntries (pluginEntries, tree.getChildWithName (ProjectIDs::plugins), ProjectIDs::pluginId,
                 [] (PluginSettingsContainer& settings, const juce::ValueTree& element) { settings.readPluginFromValueTree (element); });

    filter->readFromValueTree (tree.getChildWithName (ProjectIDs::globalSnapshotFilter));

    // Runs last, so the list announces the change once the snapshot is fully read.
    if (owner != nullptr)
        owner->notifySnapshotsChanged();
}
