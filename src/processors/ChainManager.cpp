#include "processors/ChainManager.h"

#include "app/BoundedXmlReader.h"
#include "app/DataModule.h"
#include "engine/AudioCore.h"
#include "processors/ProcessorManager.h"

namespace
{
    const juce::Identifier chainFileRoot ("VelmoraChain");
    const juce::Identifier duplicateBuffer ("Buffer");
    const juce::String copySuffix ("Copy");

    // New chain ids: the clock plus a random part below this.
    constexpr int chainIdRandomRange = 300000;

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
    listeners.clear();
    chains.clear();
}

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

    if ((id & 0x80000000u) != 0)
        id >>= 1;

    const auto& router = dataModule.getAudioCore().getRouter();

    while (router.getNodeForId ((int) id) != nullptr)
        ++id;

    return id;
}

std::shared_ptr<ProcessorChain> ChainManager::addChain (const juce::String& name, bool restore, const juce::ValueTree& element,
                                                        bool keepStoredIds, ProjectLoadLogger* logger)
{
    const auto storedId = keepStoredIds ? ProcessorChain::getStoredChainId (element) : 0u;

    if (storedId != 0 && getChainById (storedId) != nullptr)
        return {};

    auto chain = std::make_shared<ProcessorChain> (dataModule);
    chain->setUid (restore && keepStoredIds && storedId != 0 ? storedId : createChainId());
    chain->prepareForCurrentDevice();
    chain->setName (name, false);
    chain->setViewOrder (chains.size());
    chains.add (chain);

    dataModule.getAudioCore().getRouter().addNode (chain.get(), chain, (int) chain->getUid());

    sendChangeMessage();
    listeners.call ([&chain] (ProcessorAddRemoveListener& l) { l.processorAdded (chain); });

    if (restore)
        chain->readFromValueTree (element, keepStoredIds, logger);

    return chain;
}

void ChainManager::addNewChains (ProcessorChain::ChainSettings settings)
{
    const auto baseName = settings.name;
    auto& router = dataModule.getAudioCore().getRouter();

    for (int c = 0; c < settings.numChains; ++c)
    {
        settings.name = settings.numChains == 1 ? baseName : baseName + " " + juce::String (c + 1);

        auto chain = addChain (settings.name, false, {}, true, nullptr);
        chain->applyChainSettings (settings, false, false);

        const auto chainId = (int) chain->getUid();
        const auto numInputs = chain->getMainBusNumInputChannels();
        const auto numOutputs = chain->getMainBusNumOutputChannels();

        if (settings.firstInputChannel != -1)
            for (int i = 0; i < numInputs; ++i)
                router.addConnection (settings.inputNodeId, chainId, settings.firstInputChannel + i, i, true);

        if (settings.firstOutputChannel != -1)
            for (int i = 0; i < numOutputs; ++i)
                router.addConnection (chainId, settings.outputNodeId, i, settings.firstOutputChannel + i, true);

        listeners.call ([chainId] (ProcessorAddRemoveListener& l) { l.chainCreatedByUser ((juce::uint32) chainId); });

        // The next chain is patched to the channels after this one's.
        if (settings.firstInputChannel != -1)
            settings.firstInputChannel += settings.busLayout.getMainInputChannels();

        if (settings.firstOutputChannel != -1)
            settings.firstOutputChannel += settings.busLayout.getMainOutputChannels();
    }

    sendChangeMessage();
}

void ChainManager::removeChain (std::shared_ptr<ProcessorChain> chain)
{
    if (chain == nullptr || ! chains.contains (chain))
        return;

    const auto viewOrder = chain->getViewOrder();

    chain->removeAllProcessors();
    listeners.call ([&chain] (ProcessorAddRemoveListener& l) { l.processorRemoved (*chain); });

    chains.removeAllInstancesOf (chain);
    dataModule.getAudioCore().getRouter().removeNode ((int) chain->getUid());

    for (auto& other : chains)
        if (asChain (other).getViewOrder() > viewOrder)
            asChain (other).setViewOrder (asChain (other).getViewOrder() - 1);

    sendChangeMessage();
}

std::shared_ptr<ProcessorChain> ChainManager::duplicateChain (ProcessorChain& chain)
{
    // No engine lock: the copy is a new router node, which the audio thread meets only once the graph
    // is rebuilt with it, so blocks keep running while its plug-ins are made.
    juce::ValueTree buffer (duplicateBuffer);
    chain.writeToValueTree (buffer);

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
    if (chains.size() < 2)
        return uid;

    auto chain = getChainById (uid);

    if (chain == nullptr)
        return 0;

    for (const auto& other : chains)
        if (asChain (other).getViewOrder() == chain->getViewOrder() + 1)
            return other->getUid();

    return chains.getFirst()->getUid();
}

//==============================================================================
void ChainManager::alignDelayGroup (const juce::Array<std::shared_ptr<VmProcessorBase>>& chains, int group)
{
    auto isMember = [group] (const ProcessorChain& chain)
    {
        return chain.getDelayMode() == ProcessorChain::delayAutomatic && chain.getDelayGroup() == group;
    };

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

            if (solo)
                chain.setMutedBySolo (false);

            continue;
        }

        chain.setMutedBySolo (solo);

        if (solo)
            chain.setSoloedInPlace (false);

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

bool ChainManager::loadChainFromFile (ProcessorChain& chain, const juce::File& file)
{
    // A chain file comes from anywhere: its size and nesting are checked before it is parsed.
    juce::String problem;
    const auto xml = BoundedXmlReader::readFile (file, problem);

    if (xml == nullptr || ! xml->hasTagName (chainFileRoot.toString()))
        return false;

    const auto tree = juce::ValueTree::fromXml (*xml);

    if (! ProcessorChain::isChainSection (tree))
        return false;

    chain.replaceFromValueTree (tree);
    return true;
}
