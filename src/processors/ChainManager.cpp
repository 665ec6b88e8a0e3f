/*
 * Keeps the list of a project's chains and carries out what the user asks of them through menus,
 * dialogs and files. New chains come from addChain, which gives each an id, a router node and a
 * place in the list before it tells the listeners and reads any stored state; addNewChains and
 * duplicateChain build on it. Menus, questions and file choosers answer after the call that opened
 * them has returned, so their callbacks hold weak pointers and look again before they act. The
 * list stays in creation order, while the order on screen is a number in each chain that removal
 * has to close up.
 */
#include "processors/ChainManager.h"

#include "app/BoundedXmlReader.h"
#include "app/DataModule.h"
#include "app/UserDialogs.h"
#include "engine/AudioCore.h"
#include "processors/ProcessorDialogs.h"
#include "processors/ProcessorManager.h"

namespace
{
    const juce::Identifier chainFileRoot ("VelmoraChain");
    const juce::Identifier duplicateBuffer ("Buffer");
    const juce::String copySuffix ("Copy");
    const juce::String chainFilePattern ("*.chain");

    // New chains take one of the palette's hues: k / 17 for k from 1 to 15.
    constexpr int paletteHues = 17;

    // New chain ids: the clock plus a random part below this.
    constexpr int chainIdRandomRange = 300000;

    // The cast is unchecked. It holds for the manager's own list because addChain is the one place
    // that adds to it, and it adds ProcessorChains; alignDelayGroup relies on its caller for the
    // same.
    ProcessorChain& asChain (const std::shared_ptr<VmProcessorBase>& processor)
    {
        return static_cast<ProcessorChain&> (*processor);
    }
}

ChainManager::ChainManager (DataModule& dm)
    : dataModule (dm)
{
}

ChainManager::~ChainManager()
{
    // Nothing is announced here, unlike in removeAllChains. Clearing the list drops only this
    // manager's references, so a chain that is held elsewhere lives on.
    listeners.clear();
    chains.clear();
}

// A linear search. The result shares ownership, so a chain taken out of the list stays alive as
// long as the caller holds it; an unknown id gives null.
std::shared_ptr<ProcessorChain> ChainManager::getChainById (juce::uint32 uid) const
{
    for (const auto& chain : chains)
        if (chain->getUid() == uid)
            return std::static_pointer_cast<ProcessorChain> (chain);

    return {};
}

void ChainManager::addListener (ProcessorAddRemoveListener* listener)
{
    listeners.add (listener);
}

void ChainManager::removeListener (ProcessorAddRemoveListener* listener)
{
    listeners.remove (listener);
}

//==============================================================================
juce::uint32 ChainManager::createChainId() const
{
    auto id = juce::Time::getMillisecondCounter() + (juce::uint32) juce::Random::getSystemRandom().nextInt (chainIdRandomRange);

    // Node ids are passed to the router as int, so the top bit has to be clear or the id would
    // turn negative. 0x80000010, for example, becomes 0x40000008.
    if ((id & 0x80000000u) != 0)
        id >>= 1;

    const auto& router = dataModule.getAudioCore().getRouter();

    // Tests the router's nodes rather than the chain list. If 500 and 501 are taken, a start at
    // 500 ends at 502.
    while (router.getNodeForId ((int) id) != nullptr)
        ++id;

    return id;
}

std::shared_ptr<ProcessorChain> ChainManager::addChain (const juce::String& name, bool restore, const juce::ValueTree& element,
                                                        bool keepStoredIds, ProjectLoadLogger* logger)
{
    // Zero counts as no stored id and leads to a fresh one. A copy passes keepStoredIds as false
    // and so never reuses the id of its source.
    const auto storedId = keepStoredIds ? ProcessorChain::getStoredChainId (element) : 0u;

    // Decided before anything is built, so a refused chain leaves the list, the router and the
    // listeners untouched. Callers that keep stored ids must expect the null.
    if (storedId != 0 && getChainById (storedId) != nullptr)
        return {};

    auto chain = std::make_shared<ProcessorChain> (dataModule);
    chain->setUid (restore && keepStoredIds && storedId != 0 ? storedId : createChainId());
    chain->prepareForCurrentDevice();
    chain->setName (name, false);
    // Read before the chain is added, so the size is the next free place: with three chains
    // numbered 0 to 2, the new one gets 3.
    chain->setViewOrder (chains.size());
    chains.add (chain);

    dataModule.getAudioCore().getRouter().addNode (chain.get(), chain, (int) chain->getUid());

    sendChangeMessage();
    // Listeners meet the chain before its stored section is read below, so processorAdded must not
    // count on restored plug-ins or settings.
    listeners.call ([&chain] (ProcessorAddRemoveListener& l) { l.processorAdded (chain); });

    if (restore)
        chain->readFromValueTree (element, keepStoredIds, logger);

    return chain;
}

void ChainManager::renumberViewOrders()
{
    // Sorts a copy of the array. The pointers are shared, so the numbers reach the real chains
    // while the list keeps its creation order. View orders 4, 0, 4 in list order become 1, 0, 2:
    // the stable sort lets the earlier of the two equal ones go first.
    auto ordered = chains;
    std::stable_sort (ordered.begin(), ordered.end(), [] (const auto& a, const auto& b)
    {
        return asChain (a).getViewOrder() < asChain (b).getViewOrder();
    });

    for (int i = 0; i < ordered.size(); ++i)
        asChain (ordered.getReference (i)).setViewOrder (i);
}

// The settings are taken by value because the loop changes them: the name gets its number and the
// first channels move on with each chain.
void ChainManager::addNewChains (ProcessorChain::ChainSettings settings)
{
    const auto baseName = settings.name;
    auto& router = dataModule.getAudioCore().getRouter();

    for (int c = 0; c < settings.numChains; ++c)
    {
        // Only a group is numbered: "Chain" for three chains gives "Chain 1" to "Chain 3", and for
        // a single one it stays "Chain".
        settings.name = settings.numChains == 1 ? baseName : baseName + " " + juce::String (c + 1);

        auto chain = addChain (settings.name, false, {}, true, nullptr);
        // The settings go in before the channel counts are read, since the connections below
        // follow the chain's own main buses.
        chain->applyChainSettings (settings, false, false);

        const auto chainId = (int) chain->getUid();
        const auto numInputs = chain->getMainBusNumInputChannels();
        const auto numOutputs = chain->getMainBusNumOutputChannels();

        // Node 0 stands for "Not Selected": that side stays unconnected.
        if (settings.firstInputChannel != -1 && settings.inputNodeId != 0)
            for (int i = 0; i < numInputs; ++i)
                router.addConnection (settings.inputNodeId, chainId, settings.firstInputChannel + i, i, true);

        if (settings.firstOutputChannel != -1 && settings.outputNodeId != 0)
            for (int i = 0; i < numOutputs; ++i)
                router.addConnection (chainId, settings.outputNodeId, i, settings.firstOutputChannel + i, true);

        // Sent after the connections have been requested. The earlier processorAdded came from
        // addChain, when the chain had none of these settings yet.
        listeners.call ([chainId] (ProcessorAddRemoveListener& l) { l.chainCreatedByUser ((juce::uint32) chainId); });

        // The next chain is patched to the channels after this one's.
        if (settings.firstInputChannel != -1)
            settings.firstInputChannel += settings.busLayout.getMainInputChannels();

        // Two stereo chains starting at output channel 0 take 0 and 1, then 2 and 3. The test
        // keeps -1 as it is: adding 2 would turn "not patched" into channel 1.
        if (settings.firstOutputChannel != -1)
            settings.firstOutputChannel += settings.busLayout.getMainOutputChannels();
    }

    // Change messages are merged and delivered later by the message loop, so receivers see the
    // finished chains, not the steps in between.
    sendChangeMessage();
}

//==============================================================================
void ChainManager::userAddNewChain()
{
    ProcessorChain::ChainSettings settings;
    // The end of the range is exclusive, so k runs from 1 to 15. A k of 5 gives a hue of about
    // 0.294.
    const auto hue = (float) juce::Random::getSystemRandom().nextInt ({ 1, paletteHues - 1 }) / (float) paletteHues;
    settings.colour = juce::Colour::fromHSV (hue, 0.8f, 1.0f, 1.0f);
    settings.busLayout.inputBuses.add (juce::AudioChannelSet::stereo());
    settings.busLayout.outputBuses.add (juce::AudioChannelSet::stereo());
    settings.name = "Chain";

    // The manager lives as long as the data module, which the dialog keeps.
    ProcessorDialogs::getCurrent().editChainSettings (settings, &dataModule, *this, {},
        [dataModule = DataModule::Ptr (&dataModule)] (const ProcessorChain::ChainSettings& edited)
        {
            dataModule->getProcessorManager().getChainManager().addNewChains (edited);
        });
}

void ChainManager::showSettingsWindowForChain (juce::uint32 uid)
{
    auto chain = getChainById (uid);

    if (chain == nullptr)
        return;

    ProcessorChain::ChainSettings settings;
    chain->getChainSettings (settings);

    // The dialog closes when the chain goes (removed, or its project closed or replaced by the remote or
    // a cue while it was open); an answer given before its close message then belongs to nothing and
    // is dropped.
    ProcessorDialogs::getCurrent().editChainSettings (settings, nullptr, *this, chain,
        [dataModule = DataModule::Ptr (&dataModule), edits = std::weak_ptr<ProcessorChain> (chain), uid] (const ProcessorChain::ChainSettings& edited)
        {
            // The id alone is not enough, because a project opened meanwhile can bring another
            // chain with the same stored id. The chain found must also be the very object the
            // dialog was opened for; the null test keeps two missing chains from comparing equal.
            const auto present = dataModule->getProcessorManager().getChainManager().getChainById (uid);

            if (present != nullptr && present == edits.lock())
                present->applyChainSettings (edited, true, true);
        });
}

juce::PopupMenu ChainManager::createChainMenu (bool withAnchor)
{
    juce::PopupMenu menu;
    menu.addItem (settingsItem, "Settings");
    menu.addItem (renameItem, "Rename Chain");
    menu.addItem (removeItem, "Remove Chain");
    menu.addItem (duplicateItem, "Duplicate Chain");

    if (withAnchor)
        menu.addItem (addPluginItem, "Add new plugin to chain");

    menu.addItem (saveToFileItem, "Save Chain To File");
    menu.addItem (loadFromFileItem, "Load From File");
    return menu;
}

void ChainManager::showChainMenu (std::shared_ptr<ProcessorChain> chain, juce::Component* anchor)
{
    jassert (chain != nullptr);

    auto options = juce::PopupMenu::Options();

    if (anchor != nullptr)
        options = options.withTargetComponent (anchor);

    // The menu is answered later: the chain may have been removed meanwhile (another window, a cue, a
    // controller or a project load), and the anchor may be gone by then. A removed chain is not acted on.
    createChainMenu (anchor != nullptr).showMenuAsync (options,
        [manager = juce::WeakReference<ChainManager> (this), shown = std::weak_ptr<ProcessorChain> (chain),
         safeAnchor = juce::Component::SafePointer<juce::Component> (anchor)] (int item)
        {
            auto chosen = shown.lock();

            // Item 0 means that the menu was dismissed. A successful lock does not prove that the
            // chain is still in the project, since someone else may hold a removed one, so the
            // list is asked too. The manager has to be tested before its list is read.
            if (item != 0 && chosen != nullptr && manager != nullptr && manager->chains.contains (chosen))
                manager->performChainMenuItem (chosen, item, safeAnchor.getComponent());
        });
}

void ChainManager::performChainMenuItem (std::shared_ptr<ProcessorChain> chain, int item, juce::Component* anchor)
{
    switch (item)
    {
        case settingsItem:      showSettingsWindowForChain (chain->getUid()); break;
        case renameItem:        chain->showRenameDialog(); break;
        case removeItem:        askToRemoveChain (chain); break;
        case duplicateItem:     duplicateChain (*chain); break;
        case saveToFileItem:    saveChainWithChooser (chain); break;
        case loadFromFileItem:  loadChainWithChooser (chain); break;

        case addPluginItem:
            // The plug-in menu opens at a component. The anchor arrives as null if it was deleted
            // while the chain menu was open, and then the item does nothing.
            if (anchor != nullptr)
                chain->userAddPluginFromMenu (-1, *anchor);
            break;

        default: break;
    }
}

void ChainManager::askToRemoveChain (std::shared_ptr<ProcessorChain> chain)
{
    const auto name = chain->getName();

    // Neither the manager nor the chain is kept alive by the question.
    UserDialogs::getCurrent().askOkCancel (UserDialogs::Icon::question, "Remove the signal chain " + name + "?",
                                           "Do you want to remove " + name + " from the project?",
                                           [manager = juce::WeakReference<ChainManager> (this),
                                            removed = std::weak_ptr<ProcessorChain> (chain)] (bool ok)
                                           {
                                               // The lock gives null if the chain has been
                                               // destroyed in the meantime. removeChain ignores
                                               // null and also a chain that has already left the
                                               // list, so a late answer needs no further test here.
                                               if (ok && manager != nullptr)
                                                   manager->removeChain (removed.lock());
                                           },
                                           "Yes", "No");
}

void ChainManager::saveChainWithChooser (std::shared_ptr<ProcessorChain> chain)
{
    UserDialogs::getCurrent().chooseFileToSave ("Save Chain To File", juce::File::getSpecialLocation (juce::File::userHomeDirectory),
                                                chainFilePattern,
                                                [saved = std::weak_ptr<ProcessorChain> (chain)] (const juce::File& file)
                                                {
                                                    // Locked for the length of the write, so the chain
                                                    // can't be destroyed halfway. If it is already gone,
                                                    // nothing is written and no warning appears.
                                                    auto chosen = saved.lock();

                                                    if (chosen != nullptr && ! saveChainToFile (*chosen, file))
                                                        UserDialogs::getCurrent().showMessage (UserDialogs::Icon::warning, "Can't save chain",
                                                                                               "The chain could not be written to " + file.getFullPathName() + ".");
                                                });
}

void ChainManager::loadChainWithChooser (std::shared_ptr<ProcessorChain> chain)
{
    UserDialogs::getCurrent().chooseFileToOpen ("Load Chain From File", juce::File::getSpecialLocation (juce::File::userHomeDirectory),
                                                chainFilePattern,
                                                [loaded = std::weak_ptr<ProcessorChain> (chain)] (const juce::File& file)
                                                {
                                                    // A file that is no chain file leaves the chain as it was, without a word.
                                                    if (auto chosen = loaded.lock())
                                                        loadChainFromFile (*chosen, file);
                                                });
}

// The pointer is taken by value on purpose: it keeps the chain alive after the list lets go of it,
// and its id is still needed for the router afterwards.
void ChainManager::removeChain (std::shared_ptr<ProcessorChain> chain)
{
    if (chain == nullptr || ! chains.contains (chain))
        return;

    const auto viewOrder = chain->getViewOrder();

    chain->removeAllProcessors();
    // Called while the chain is still in the list and still has its router node, but after its
    // plug-ins have been removed.
    listeners.call ([&chain] (ProcessorAddRemoveListener& l) { l.processorRemoved (*chain); });

    chains.removeAllInstancesOf (chain);
    dataModule.getAudioCore().getRouter().removeNode ((int) chain->getUid());

    // Removing view order 1 from 0, 1, 2, 3 leaves 0 and turns 2 and 3 into 1 and 2. addChain
    // depends on this, as it numbers a new chain by the size of the list.
    for (auto& other : chains)
        if (asChain (other).getViewOrder() > viewOrder)
            asChain (other).setViewOrder (asChain (other).getViewOrder() - 1);

    sendChangeMessage();
}

std::shared_ptr<ProcessorChain> ChainManager::duplicateChain (ProcessorChain& chain)
{
    // No callback lock of the engine: held while the copy's plug-ins are created, it would stop every
    // block and drop every output for that long. The copy is a new router node, which the audio thread
    // meets only when the graph is rebuilt once the message loop runs again, after the copy is whole.
    juce::ValueTree buffer (duplicateBuffer);
    // The copy is made through the same tree form that a stored chain uses, so only what
    // writeToValueTree puts there reaches it.
    chain.writeToValueTree (buffer);

    // With keepStoredIds false, addChain can't refuse, which is why the result is used without a
    // null test. The suffix has no space in front: "Lead" gives "LeadCopy".
    auto copy = addChain (chain.getName() + copySuffix, true, buffer, false, nullptr);
    copy->updateLatency();
    copy->updateHostDisplay();

    sendChangeMessage();
    return copy;
}

void ChainManager::removeAllChains()
{
    auto& router = dataModule.getAudioCore().getRouter();

    while (! chains.isEmpty())
    {
        // A copy of the shared pointer, not a reference into the array, so the chain survives its
        // removal from the list at the end of the pass. Here the router node goes before the
        // plug-ins, the other way round than in removeChain, and no view orders are closed up
        // because no chain stays.
        auto chain = chains.getFirst();
        listeners.call ([&chain] (ProcessorAddRemoveListener& l) { l.processorRemoved (*chain); });
        router.removeNode ((int) chain->getUid());
        asChain (chain).removeAllProcessors();
        chains.removeAllInstancesOf (chain);
    }

    sendChangeMessage();
}

juce::uint32 ChainManager::getNextChainId (juce::uint32 uid) const
{
    // Comes before the lookup, so with one chain or none even an unknown id is handed back
    // unchanged.
    if (chains.size() < 2)
        return uid;

    auto chain = getChainById (uid);

    if (chain == nullptr)
        return 0;

    for (const auto& other : chains)
        if (asChain (other).getViewOrder() == chain->getViewOrder() + 1)
            return other->getUid();

    // Reached when no chain has the following view order, as for the last one. The chain returned
    // is the oldest in the list, which need not be the one shown first.
    return chains.getFirst()->getUid();
}

//==============================================================================
void ChainManager::alignDelayGroup (const juce::Array<std::shared_ptr<VmProcessorBase>>& chains, int group)
{
    auto isMember = [group] (const ProcessorChain& chain)
    {
        return chain.getDelayMode() == ProcessorChain::delayAutomatic && chain.getDelayGroup() == group;
    };

    // Two passes, because the largest latency must be known before any member is given it. With
    // latencies of 0, 64 and 256, all three members receive 256. A group without members changes
    // nothing.
    auto largest = 0;

    for (const auto& chain : chains)
        if (isMember (asChain (chain)))
            largest = juce::jmax (largest, asChain (chain).getPluginLatency());

    for (const auto& chain : chains)
        if (isMember (asChain (chain)))
            asChain (chain).applyGroupLatency (largest);
}

void ChainManager::setSoloInPlace (ProcessorChain& soloChain, bool solo)
{
    for (const auto& each : chains)
    {
        auto& chain = asChain (each);

        if (&chain == &soloChain)
        {
            chain.setSoloedInPlace (solo);

            // The chain may have been silenced by another chain's solo. Releasing leaves this flag
            // alone.
            if (solo)
                chain.setMutedBySolo (false);

            continue;
        }

        chain.setMutedBySolo (solo);

        // Taking the solo over ends any earlier one: if A is soloed and B follows, A loses its
        // solo and is muted along with the rest, so one chain at most is soloed afterwards.
        if (solo)
            chain.setSoloedInPlace (false);

        // The flag is also the direction of the fade: true fades out, false fades back in.
        chain.getMuteFade().start (solo, chain.getBlockSize());
        chain.callProcessorListeners (&vmProcessorListener::processingStateChanged);
    }
}

//==============================================================================
bool ChainManager::saveChainToFile (ProcessorChain& chain, const juce::File& file)
{
    juce::ValueTree root (chainFileRoot);
    chain.writeToValueTree (root);

    const auto xml = root.createXml();

    // Written beside the old file and moved over it, so a failed write leaves the old one intact.
    return xml != nullptr && xml->writeTo (file);
}

// Reading, converting and checking all come before replaceFromValueTree, the one step that changes
// the chain. Keep that order, since every false return relies on it to leave the chain as it was.
bool ChainManager::loadChainFromFile (ProcessorChain& chain, const juce::File& file)
{
    // A chain file comes from anywhere: its size and nesting are checked before it is parsed.
    juce::String problem;
    const auto xml = BoundedXmlReader::readFile (file, problem, BoundedXmlReader::valueTreeBudget());

    if (xml == nullptr)
        return false;

    // Any root element is read. A tree without the chain's settings is no chain (a project, say):
    // reading it would remove the chain's plug-ins and put nothing in their place.
    const auto tree = juce::ValueTree::fromXml (*xml);

    if (! ProcessorChain::isChainSection (tree))
        return false;

    chain.replaceFromValueTree (tree);
    return true;
}
