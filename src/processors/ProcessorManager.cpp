#include "processors/ProcessorManager.h"

#include "app/DataModule.h"
#include "app/OpenFilesLimit.h"
#include "app/ProjectIDs.h"
#include "app/ProjectLoadLogger.h"
#include "app/UniqueId.h"
#include "app/UserDialogs.h"
#include "app/WhileAlive.h"
#include "engine/AudioCore.h"
#include "engine/FreeDescriptors.h"
#include "engine/PatchContainer.h"
#include "processors/DummyPlugin.h"
#include "processors/PluginContainer.h"
#include "processors/PluginSettingsContainer.h"
#include "processors/PluginSnapshot.h"
#include "processors/PluginTypeManager.h"
#include "processors/PluginTypeResolver.h"
#include "processors/ProcessorChain.h"
#include "processors/ProcessorDialogs.h"

namespace
{
    // A saved layout names buses by index; buses are added for it only up to this many, so that a
    // damaged or hostile file cannot make a plug-in grow without end.
    constexpr int maxRestoredBuses = 32;

    const juce::Identifier pluginCopyType ("pluginCopy");
    const juce::Identifier inputBusType ("inputBus");
    const juce::Identifier outputBusType ("outputBus");
    const juce::Identifier busIndexProperty ("index");

    // How long replacing a plug-in lets the message loop run after closing its window.
    constexpr int windowClosingMs = 100;

    const juce::String placeholderErrorPrefix ("Plugin could not be loaded: ");
    const juce::String exchangeRefusedReason ("The audio thread did not leave the placeholder in time; the plugin was not put in");
    const juce::String loggedStepPrefix ("plugin ");

    /** Fewer descriptors free than this: a plug-in's files cannot be opened. Its module, its resources
        and the plug-in's own files take several at once. */
    constexpr int descriptorsToLoadAPlugin = 8;

    bool isShortOfDescriptors()
    {
        return ! FreeDescriptors::atLeast (descriptorsToLoadAPlugin);
    }

    template <typename Predicate>
    void removeFrom (juce::Array<std::shared_ptr<VmProcessorBase>>& list, Predicate predicate)
    {
        for (int i = list.size(); --i >= 0;)
            if (predicate (*list.getReference (i)))
                list.remove (i);
    }
}

//==============================================================================
ProcessorManager::ProcessorManager (DataModule& dm)
    : dataModule (dm),
      chainManager (std::make_unique<ChainManager> (dm))
{
    chainManager->addListener (this);
}

ProcessorManager::~ProcessorManager()
{
    chainManager->removeListener (this);
    listeners.clear();
    plugins.clear();
    processors.clear();
}

std::shared_ptr<VmProcessorBase> ProcessorManager::getProcessorById (juce::uint32 uid) const
{
    for (const auto& processor : processors)
        if (processor->getUid() == uid)
            return processor;

    return {};
}

std::shared_ptr<PluginContainer> ProcessorManager::getPluginById (juce::uint32 uid) const
{
    for (const auto& plugin : plugins)
        if (plugin->getUid() == uid)
            return std::static_pointer_cast<PluginContainer> (plugin);

    return {};
}

bool ProcessorManager::isProcessorIsolated (juce::uint32 uid) const
{
    auto processor = getProcessorById (uid);
    return processor != nullptr && processor->isIsolated();
}

//==============================================================================
std::shared_ptr<PluginContainer> ProcessorManager::createPlugin (const juce::PluginDescription& description, juce::uint32 uid,
                                                                 ProcessorChain* chain, bool placeholderIfMissing)
{
    auto isPlaceholder = false;
    auto instance = createInstance (description, placeholderIfMissing, isPlaceholder);

    if (instance == nullptr)
        return {};

    return addContainer (std::move (instance), description, uid, chain, isPlaceholder);
}

std::unique_ptr<juce::AudioPluginInstance> ProcessorManager::createInstance (const juce::PluginDescription& description,
                                                                             bool placeholderIfMissing, bool& isPlaceholder)
{
    lastError = {};

    const auto format = AudioCore::getDeviceFormat (dataModule.getAudioCore().getCurrentAudioDevice());
    std::unique_ptr<juce::AudioPluginInstance> instance;

    // Not even tried while the process is out of descriptors: the framework's VST3 host keeps a module
    // it could not open as it is, so that type would fail for the rest of the run.
    if (isShortOfDescriptors())
        lastError = OpenFilesLimit::describeShortage();
    else
        instance = dataModule.getPluginTypeManager().createPluginInstance (description, format.sampleRate, format.blockSize,
                                                                           lastError);

    if (instance == nullptr)
        reportInstanceFailure (description);

    isPlaceholder = instance == nullptr && placeholderIfMissing;

    if (isPlaceholder)
    {
        instance = std::make_unique<DummyPlugin> (description);
        lastError = placeholderErrorPrefix + lastError;
    }

    return instance;
}

void ProcessorManager::reportInstanceFailure (const juce::PluginDescription& description)
{
    // The formats' own texts do not say that a file could not be opened for lack of descriptors.
    if (isShortOfDescriptors() && ! lastError.contains (OpenFilesLimit::describeShortage()))
        lastError << (lastError.isEmpty() ? "" : "\n") << OpenFilesLimit::describeShortage();

    juce::Logger::writeToLog ("ProcessorManager: the plugin " + description.name.quoted() + " (" + description.fileOrIdentifier
                                + ") could not be loaded: " + lastError.replace ("\n", " "));
}

std::shared_ptr<PluginContainer> ProcessorManager::addContainer (std::unique_ptr<juce::AudioPluginInstance> instance,
                                                                 const juce::PluginDescription& description,
                                                                 juce::uint32 uid, ProcessorChain* chain, bool isPlaceholder)
{
    auto* hosted = instance.get();
    auto container = std::make_shared<PluginContainer> (dataModule, std::move (instance));
    container->setMissingPluginFlag (isPlaceholder ? 1 : 0);

    plugins.add (container);
    processors.add (container);

    // Every plug-in made counts as recent: a placeholder, one read from a project and a copy as well.
    dataModule.getPluginTypeManager().addRecentPlugin (description.createIdentifierString());

    const auto givenUid = uid;
    container->setUid (uid != 0 ? uid : createUniqueId());

    if (chain != nullptr)
    {
        container->setParentChain (chain);
        container->setChainId (chain->getUid());
    }
    else
    {
        container->setProcessingSuspended (true);
        hosted->enableAllBuses();

        auto layout = hosted->getBusesLayout();
        container->applyBusesLayout (layout);

        dataModule.getAudioCore().getRouter().addNode (container.get(), container, (int) container->getUid());
    }

    if (givenUid == 0)
    {
        container->setProcessingSuspended (false);
        listeners.call ([&container] (ProcessorAddRemoveListener& l) { l.pluginCreatedByUser (container->getUid()); });
    }

    listeners.call ([&container] (ProcessorAddRemoveListener& l) { l.processorAdded (container); });
    return container;
}

//==============================================================================
std::shared_ptr<PluginContainer> ProcessorManager::loadPluginFromValueTree (const juce::ValueTree& pluginElement,
                                                                            bool restoreBusLayout, bool keepUid,
                                                                            ProcessorChain* chain, ProjectLoadLogger* logger)
{
    const auto savedId = pluginElement[ProjectIDs::pluginTypeId].toString();
    const auto typeName = pluginElement[ProjectIDs::pluginTypeName].toString();
    const auto uid = keepUid ? (juce::uint32) (juce::int64) pluginElement[ProjectIDs::pluginUid] : createUniqueId();

    auto knownType = PluginTypeResolver::findType (dataModule.getPluginTypeManager().getKnownPlugins(), savedId);

    if (logger != nullptr)
    {
        const auto step = loggedStepPrefix + typeName;
        logger->logAction (step);

        if (logger->shouldSkip (step))
            return {};
    }

    juce::PluginDescription description;

    if (knownType != nullptr)
    {
        description = *knownType;
    }
    else
    {
        description.name = typeName;
        description.descriptiveName = typeName;
        description.pluginFormatName = savedId.upToFirstOccurrenceOf ("-", false, false);
        description.fileOrIdentifier = savedId;
    }

    auto container = createPlugin (description, uid, chain, true);

    if (container == nullptr)
        return {};

    if (auto* placeholder = dynamic_cast<DummyPlugin*> (container->getHostedInstance()))
        placeholder->setSavedType (savedId, typeName);

    if (logger != nullptr && container->getMissingPluginFlag() == 1)
        logger->addMissingPlugin ({ description, chain != nullptr ? chain->getName() : juce::String(),
                                    knownType != nullptr ? 1 : 0, container->getUid() });

    PluginSettingsContainer settings;
    settings.readPluginFromValueTree (pluginElement);
    settings.restoreToProcessor (*container, keepUid);

    if (restoreBusLayout)
    {
        if (const auto layout = pluginElement.getChildWithName (ProjectIDs::bussesLayout); layout.isValid())
            restoreBusesLayout (*container, layout);
        else
            widenFirstBuses (*container);
    }

    return container;
}

void ProcessorManager::restoreBusesLayout (PluginContainer& container, const juce::ValueTree& layoutElement)
{
    auto layout = container.getBusesLayout();

    for (const auto isInput : { true, false })
    {
        auto& buses = isInput ? layout.inputBuses : layout.outputBuses;
        const auto list = layoutElement.getChildWithName (isInput ? ProjectIDs::inputBusses : ProjectIDs::outputBusses);

        for (const auto& bus : list)
        {
            const int index = bus.getProperty (busIndexProperty, 0);

            // A bus the plug-in has is restored whatever its index (an instrument may have dozens of
            // outputs); one it lacks is added only below the limit.
            if (index < 0 || (index >= container.getBusCount (isInput) && index >= maxRestoredBuses))
                continue;

            while (container.getBusCount (isInput) <= index)
                if (! container.addBus (isInput))
                    return;

            while (buses.size() <= index)
                buses.add (container.getBus (isInput, buses.size())->getCurrentLayout());

            // A disabled bus is written with no name and no channels; a bus without a name that does
            // not say it has none keeps what the plug-in has.
            if (const auto name = bus[ProjectIDs::busLayoutName].toString(); name.isNotEmpty())
                buses.set (index, juce::AudioChannelSet::fromAbbreviatedString (name));
            else if ((int) bus.getProperty (ProjectIDs::channelCount, -1) == 0)
                buses.set (index, juce::AudioChannelSet::disabled());
        }
    }

    applyBusesLayoutReleased (container, layout);
}

void ProcessorManager::applyBusesLayoutReleased (PluginContainer& container, juce::AudioProcessor::BusesLayout& layout)
{
    // A prepared plug-in is not asked: the VST3 host then keeps its buses as they were (a disabled bus
    // would stay enabled). Released first, the plug-in takes the layout itself.
    const auto wasSuspended = container.isSuspended();

    if (! wasSuspended)
        container.suspendProcessing (true);

    const auto hostsInstance = container.getHostedInstance() != nullptr;

    if (hostsInstance)
        container.releaseResources();

    container.applyBusesLayout (layout);

    if (hostsInstance && container.getSampleRate() > 0.0)
        container.prepareToPlay (container.getSampleRate(), container.getBlockSize());

    if (! wasSuspended)
        container.suspendProcessing (false);
}

void ProcessorManager::widenFirstBuses (PluginContainer& container)
{
    for (const auto isInput : { true, false })
        container.setBusChannelCountByIndex (container.getWidestSupportedChannels (0, isInput, VmProcessorBase::maxBusChannels),
                                             0, isInput);
}

//==============================================================================
void ProcessorManager::removeProcessor (std::shared_ptr<VmProcessorBase> processor)
{
    if (processor == nullptr)
        return;

    processor->markBeingDeleted();
    listeners.call ([&processor] (ProcessorAddRemoveListener& l) { l.processorRemoved (*processor); });

    const auto uid = processor->getUid();
    removeFrom (processors, [&processor] (const VmProcessorBase& p) { return &p == processor.get(); });
    removeFrom (plugins, [uid] (const VmProcessorBase& p) { return p.getUid() == uid; });

    auto* plugin = dynamic_cast<PluginContainer*> (processor.get());

    if (plugin != nullptr && plugin->isInChain())
    {
        // Found by id: the chain the container last knew may already be gone.
        if (auto chain = plugin->findLiveParentChain())
            chain->removeProcessor (std::static_pointer_cast<PluginContainer> (processor));

        return;
    }

    dataModule.getAudioCore().getRouter().removeNode ((int) uid);
}

void ProcessorManager::removePluginById (juce::uint32 uid)
{
    removeProcessor (getPluginById (uid));
}

void ProcessorManager::tryRemovePlugin (juce::uint32 uid)
{
    auto plugin = getPluginById (uid);

    if (plugin == nullptr)
        return;

    // Found again by its id when the answer comes: the manager or the plug-in may be gone by then.
    UserDialogs::getCurrent().askOkCancel (UserDialogs::Icon::question, "Remove plugin?",
                                           "Do you want to remove " + plugin->getName() + " from the project?",
                                           whileAlive (this, [this, uid] (bool remove)
                                           {
                                               if (remove)
                                                   removePluginById (uid);
                                           }),
                                           "Yes", "No");
}

void ProcessorManager::replacePlugin (juce::uint32 uid, juce::Rectangle<int> area)
{
    showPluginMenu (area, [uid] (ProcessorManager& manager, const juce::PluginDescription& type)
    {
        // A plug-in removed meanwhile needs no error box.
        if (! manager.replacePlugin (uid, type) && manager.getPluginById (uid) != nullptr)
            manager.showLoadError (type);
    });
}

/** A replacement waiting for the old plug-in's window to be gone. The wait is a timer, not a nested
    message loop: on Linux a loop run from inside a dispatch leaves the outer dispatch with stale
    callbacks, and the closing editor is just what unregisters some of them. */
struct ProcessorManager::PendingExchange  : private juce::Timer
{
    PendingExchange (ProcessorManager& m, std::shared_ptr<PluginContainer> oldPlugin,
                     std::unique_ptr<juce::AudioPluginInstance> newInstance, const juce::PluginDescription& type)
        : manager (m), old (oldPlugin), instance (std::move (newInstance)), description (type)
    {
        startTimer (windowClosingMs);
    }

    void timerCallback() override
    {
        stopTimer();
        manager.finishPendingExchange (*this);
    }

    ProcessorManager& manager;
    std::weak_ptr<PluginContainer> old;
    std::unique_ptr<juce::AudioPluginInstance> instance;
    const juce::PluginDescription description;
};

bool ProcessorManager::replacePlugin (juce::uint32 uid, const juce::PluginDescription& description)
{
    auto old = getPluginById (uid);

    if (old == nullptr)
        return false;

    // The new instance first: a type that cannot be made leaves the old plug-in, its state, its
    // connections, its snapshots and its window untouched.
    auto isPlaceholder = false;
    auto instance = createInstance (description, false, isPlaceholder);

    if (instance == nullptr)
        return false;

    // The old plug-in's editor goes before the plug-in does; the window comes back for the new one.
    if (old->isPluginWindowOpen())
    {
        dataModule.setPluginWindowVisible (uid, false);
        pendingExchanges.add (new PendingExchange (*this, old, std::move (instance), description));
        return true;
    }

    exchangePlugin (old, std::move (instance), description, false);
    return true;
}

void ProcessorManager::finishPendingExchange (PendingExchange& pending)
{
    const std::unique_ptr<PendingExchange> owned (pendingExchanges.removeAndReturn (pendingExchanges.indexOf (&pending)));
    auto old = pending.old.lock();

    // Removed while its window closed: nothing more happens.
    if (old != nullptr && getPluginById (old->getUid()) == old)
        exchangePlugin (old, std::move (pending.instance), pending.description, true);
}

void ProcessorManager::exchangePlugin (std::shared_ptr<PluginContainer> old, std::unique_ptr<juce::AudioPluginInstance> instance,
                                       const juce::PluginDescription& description, bool windowWasShown)
{
    const auto uid = old->getUid();
    processorSettingsContainer settings;
    settings.captureFromProcessor (*old);

    const auto liveChain = old->findLiveParentChain();
    auto* chain = liveChain.get();
    const auto position = chain != nullptr ? juce::jmax (0, chain->getProcessors().indexOf (old)) : 0;

    auto& router = dataModule.getAudioCore().getRouter();
    PatchContainer patch;

    if (chain == nullptr)
    {
        router.getAudioPatchForProcessor ((int) uid, patch);
        router.getMidiPatchForProcessor ((int) uid, patch);
    }

    {
        const juce::ScopedValueSetter<juce::uint32> replacing (uidBeingReplaced, uid);
        removePluginById (uid);
    }

    auto replacement = addContainer (std::move (instance), description, uid, chain, false);

    if (chain != nullptr)
        chain->addProcessor (replacement, position);
    else
        router.applyPatch (patch, nullptr, true, true, true);

    old.reset();
    settings.restoreToProcessor (*replacement, true);

    if (chain == nullptr)
        replacement->setProcessingSuspended (false);

    // Shown again only now: an editor opened earlier would show, and might write back, the new
    // plug-in's defaults.
    if (windowWasShown)
        dataModule.setPluginWindowVisible (uid, true);
}

bool ProcessorManager::resolvePlaceholder (juce::uint32 uid, const juce::PluginDescription& chosen)
{
    auto container = getPluginById (uid);

    if (container == nullptr || dynamic_cast<DummyPlugin*> (container->getHostedInstance()) == nullptr)
        return false;

    // The placeholder's window goes first; it opens again with the new plug-in once that holds its state.
    const auto windowWasShown = container->isPluginWindowOpen();

    if (windowWasShown)
        dataModule.setPluginWindowVisible (uid, false);

    juce::MemoryBlock storedState;
    container->getHostedInstance()->getStateInformation (storedState);
    const auto samePlugin = isSamePlugin (*container, chosen);

    auto isPlaceholder = false;
    auto instance = createInstance (chosen, false, isPlaceholder);
    std::unique_ptr<juce::AudioPluginInstance> placeholder;

    const auto wasSuspended = container->isSuspended();
    const auto channelsBefore = std::make_pair (container->getTotalNumInputChannels(), container->getTotalNumOutputChannels());

    if (instance != nullptr)
    {
        container->setProcessingSuspended (true);

        // Handed back is the placeholder, or the new instance when it could not be put in.
        auto handedBack = container->exchangeHostedInstance (std::move (instance));

        if (dynamic_cast<DummyPlugin*> (handedBack.get()) != nullptr)
        {
            placeholder = std::move (handedBack);
            container->attachPluginInstance();
            alignBusesWithNewInstance (*container);

            // Before processing resumes: no block may sound with the plug-in's defaults.
            if (samePlugin)
                container->getHostedInstance()->setStateInformation (storedState.getData(), (int) storedState.getSize());
        }
        else
        {
            lastError = exchangeRefusedReason;
        }

        // A container still suspended (a project being loaded) is resumed by whoever suspended it.
        if (! wasSuspended)
            container->setProcessingSuspended (false);
    }

    const auto resolved = placeholder != nullptr;

    if (resolved)
    {
        container->setMissingPluginFlag (0);

        // The router hears only of a free plug-in's other channel counts: the graph must give the node
        // buffers of its new width, and connections to channels it lacks would reach past them.
        if (! container->isInChain() && channelsBefore != std::make_pair (container->getTotalNumInputChannels(), container->getTotalNumOutputChannels()))
            dataModule.getAudioCore().getRouter().removeInvalidConnections();
    }

    if (windowWasShown)
        dataModule.setPluginWindowVisible (uid, true);

    // Its editor may have gone in this same round of the event loop.
    if (resolved)
        dataModule.getPluginTypeManager().getPluginDisposer().dispose (std::move (placeholder));

    return resolved;
}

void ProcessorManager::alignBusesWithNewInstance (PluginContainer& container)
{
    // The new instance's layout, with the container's set for every bus the instance lacks or has
    // disabled.
    auto layout = container.getHostedInstance()->getBusesLayout();
    const auto current = container.getBusesLayout();

    for (const auto isInput : { true, false })
    {
        auto& buses = isInput ? layout.inputBuses : layout.outputBuses;
        const auto& now = isInput ? current.inputBuses : current.outputBuses;

        for (int i = 0; i < now.size(); ++i)
        {
            if (i >= buses.size())
                buses.add (now.getReference (i));
            else if (buses.getReference (i).isDisabled())
                buses.set (i, now.getReference (i));
        }
    }

    if (layout.inputBuses.size() != current.inputBuses.size() || layout.outputBuses.size() != current.outputBuses.size()
         || ! container.checkBusesLayoutSupported (layout))
        return;

    // Taken with every bus on first, so that a bus the user had disabled remembers the new plug-in's
    // set for the time it is switched on again; then that bus is disabled again.
    auto enabled = layout;
    applyBusesLayoutReleased (container, enabled);

    auto disabledAgain = false;

    for (const auto isInput : { true, false })
    {
        auto& buses = isInput ? layout.inputBuses : layout.outputBuses;
        const auto& now = isInput ? current.inputBuses : current.outputBuses;

        for (int i = 0; i < now.size(); ++i)
        {
            if (now.getReference (i).isDisabled() && ! buses.getReference (i).isDisabled())
            {
                buses.set (i, juce::AudioChannelSet::disabled());
                disabledAgain = true;
            }
        }
    }

    if (disabledAgain)
        applyBusesLayoutReleased (container, layout);
}

bool ProcessorManager::isSamePlugin (PluginContainer& old, const juce::PluginDescription& replacement)
{
    if (PluginSnapshot::pluginTypeIdsMatch (old.getTypeId(), replacement.createIdentifierString()))
        return true;

    auto* instance = old.getHostedInstance();

    if (instance == nullptr)
        return false;

    // The same plug-in in another format: a placeholder may not know its maker.
    juce::PluginDescription kept;
    instance->fillInPluginDescription (kept);
    return kept.name == replacement.name
        && (kept.manufacturerName.isEmpty() || kept.manufacturerName == replacement.manufacturerName);
}

void ProcessorManager::loadPluginFromMenu (juce::Rectangle<int> area)
{
    showPluginMenu (area, [] (ProcessorManager& manager, const juce::PluginDescription& type)
    {
        if (manager.createPlugin (type, 0, nullptr, false) == nullptr)
            manager.showLoadError (type);
    });
}

void ProcessorManager::showPluginMenu (juce::Rectangle<int> area,
                                       std::function<void (ProcessorManager&, const juce::PluginDescription&)> onChosen)
{
    auto reachManager = [dm = DataModule::Ptr (&dataModule), onChosen] (const juce::PluginDescription& type)
    {
        onChosen (dm->getProcessorManager(), type);
    };

    ProcessorDialogs::getCurrent().choosePluginType (dataModule.getPluginTypeManager(), area, std::move (reachManager));
}

juce::String ProcessorManager::getLoadErrorMessage (const juce::PluginDescription& description)
{
    auto message = "The plugin " + description.name + " could not be loaded.\n" + lastError
                 + "\nFilename:" + description.fileOrIdentifier;

    if (isPluginFileMissing (description))
        message << "\nThe file is missing";

    return message;
}

bool ProcessorManager::isPluginFileMissing (const juce::PluginDescription& description)
{
    const auto& path = description.fileOrIdentifier;
    const auto isFilePath = juce::File::isAbsolutePath (path);

    if (isFilePath && juce::File (path).existsAsFile())
        return false;

    // A VST3 plug-in is a bundle folder, and an LV2 plug-in is named by a URI that its format looks up
    // among the installed ones: neither is a regular file.
    if (description.pluginFormatName == juce::VST3PluginFormat::getFormatName())
        return ! (isFilePath && juce::File (path).isDirectory());

    if (description.pluginFormatName == juce::LV2PluginFormat::getFormatName())
        return ! dataModule.getPluginTypeManager().doesPluginStillExist (description);

    return true;
}

void ProcessorManager::showLoadError (const juce::PluginDescription& description)
{
    UserDialogs::getCurrent().showMessage (UserDialogs::Icon::warning, "Error loading plugin", getLoadErrorMessage (description));
}

void ProcessorManager::showLoadErrorIfShortOfDescriptors (const juce::PluginDescription& description)
{
    if (lastError.contains (OpenFilesLimit::shortageReason))
        showLoadError (description);
}

std::shared_ptr<PluginContainer> ProcessorManager::duplicatePlugin (juce::uint32 uid, juce::uint32 chainId)
{
    auto source = getPluginById (uid);

    if (source == nullptr)
        return {};

    juce::ValueTree copy (pluginCopyType);
    source->writeToValueTree (copy);

    auto chain = chainManager->getChainById (chainId != 0 ? chainId : source->getChainId());
    auto duplicate = loadPluginFromValueTree (copy, ! source->isInChain(), false, chain.get(), nullptr);

    if (duplicate == nullptr)
        return {};

    // A copy of a working plug-in that could not be made is no copy: the user is told why instead.
    if (duplicate->getMissingPluginFlag() != 0 && source->getMissingPluginFlag() == 0)
    {
        juce::PluginDescription type;
        source->getHostedInstance()->fillInPluginDescription (type);
        lastError = lastError.fromFirstOccurrenceOf (placeholderErrorPrefix, false, false);
        removeProcessor (duplicate);
        showLoadError (type);
        return {};
    }

    if (chain != nullptr)
        chain->appendDuplicate (duplicate);
    else
        duplicate->setProcessingSuspended (false);

    return duplicate;
}

//==============================================================================
void ProcessorManager::setSettingsClipboard (std::unique_ptr<PluginSnapshot> snapshot)
{
    settingsClipboard = std::move (snapshot);
}

juce::uint32 ProcessorManager::getNextProcessorId (juce::uint32 uid) const
{
    auto processor = getProcessorById (uid);

    if (processor == nullptr)
        return 0;

    if (processor->getProcessorType() == VmProcessorBase::processorChain)
        return chainManager->getNextChainId (uid);

    for (int i = 0; i < plugins.size(); ++i)
        if (plugins.getReference (i)->getUid() == uid)
            return i + 1 < plugins.size() ? plugins.getReference (i + 1)->getUid() : 0;

    return 0;
}

void ProcessorManager::changeProcessorControl (juce::uint32 uid, int controlId, const juce::var& value)
{
    auto processor = getProcessorById (uid);

    if (processor == nullptr)
        return;

    auto& p = *processor;

    switch (controlId)
    {
        case VmProcessorBase::enableProcessingControl:
        case VmProcessorBase::bypassProcessingControl:
        case VmProcessorBase::audioMuteControl:
        case VmProcessorBase::isolateControl:           p.toggleState (controlId); break;
        case VmProcessorBase::inputGainControl:         p.setInputGain ((float) value, true); break;
        case VmProcessorBase::outputGainControl:        p.setOutputGain ((float) value, true); break;
        default:                                        break;
    }
}

void ProcessorManager::clearMeterClipFlags()
{
    for (auto& processor : processors)
        processor->clearClipIndicators();
}

//==============================================================================
void ProcessorManager::addListener (ProcessorAddRemoveListener* listener)
{
    listeners.add (listener);
}

void ProcessorManager::removeListener (ProcessorAddRemoveListener* listener)
{
    listeners.remove (listener);
}

void ProcessorManager::processorAdded (std::shared_ptr<VmProcessorBase> processor)
{
    jassert (processor != nullptr);
    processors.add (std::move (processor));
}

void ProcessorManager::processorRemoved (VmProcessorBase& processor)
{
    const auto uid = processor.getUid();
    removeFrom (processors, [uid] (const VmProcessorBase& p) { return p.getUid() == uid; });
}

void ProcessorManager::processorSelected (int uid)
{
    if (auto processor = getProcessorById ((juce::uint32) uid))
        processor->setSelected (true);
}

void ProcessorManager::processorDeselected (int uid)
{
    if (auto processor = getProcessorById ((juce::uint32) uid))
        processor->setSelected (false);
}
