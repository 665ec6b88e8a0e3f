/*
 * Wraps one hosted plug-in so that the program can treat it as an ordinary processor. Playback,
 * state and program calls go straight to the instance, while bus changes take a round trip: the
 * instance is changed first, then the container copies the layout it ended up with. Bus resizes
 * and width queries run inside changeInstanceLayout, which releases the plug-in beforehand.
 * Reports from the plug-in come back through the listener methods and end in handlePluginChange.
 * prepareToPlay must have sized the dry buffer before copyIntoDryBuffer is used.
 */
#include "processors/PluginContainerBase.h"

#include "app/DataModule.h"
#include "engine/AudioCore.h"
#include "engine/MessageThreadCheck.h"
#include "processors/ChainManager.h"
#include "processors/PluginTypeManager.h"
#include "processors/ProcessorChain.h"
#include "processors/ProcessorManager.h"

namespace
{
    // Widest bus asked of a hosted plug-in.
    constexpr int maxPluginBusChannels = 128;
}

// The instance must not be null: the base class is built first and reads its buses, and only then
// is the pointer moved into hostedInstance.
PluginContainerBase::PluginContainerBase (DataModule& dm, std::unique_ptr<juce::AudioPluginInstance> instance)
    : VmProcessorBase (dm, getBusesOf (*instance)),
      hostedInstance (std::move (instance))
{
    JUCE_ASSERT_MESSAGE_THREAD
}

// Off the message thread the instance rides in the callback's capture and dies with that callback,
// so the empty body is enough. It is held by shared_ptr because callAsync takes a std::function,
// which must be copyable. On the message thread an instance that is not VST3 is deleted by the
// member itself after this body.
PluginContainerBase::~PluginContainerBase()
{
    if (hostedInstance == nullptr)
        return;

    // Detached before the shutdown calls, so a change reported while the plug-in stops cannot
    // reach a container whose derived part is already destroyed.
    hostedInstance->removeListener (this);
    hostedInstance->suspendProcessing (true);
    hostedInstance->releaseResources();

    // Plug-ins expect to be deleted on the message thread; a container whose last owner lets go of it
    // elsewhere (a graph released on the audio thread) hands its plug-in over.
    if (! MessageThreadCheck::isMessageThread())
        juce::MessageManager::callAsync ([instance = std::shared_ptr<juce::AudioPluginInstance> (std::move (hostedInstance))] {});
    else if (hostedInstance->getPluginDescription().pluginFormatName == juce::VST3PluginFormat::getFormatName())
        // Its editor may have gone in this same round of the event loop, whose gathered descriptor
        // callbacks can still reach the run loop that the VST3 host keeps alive with the plug-in.
        getDataModule().getPluginTypeManager().getPluginDisposer().dispose (std::move (hostedInstance));
}

// Bus i here is bus i of the instance in each direction; the index-based calls and the count
// comparison in takeLayoutOfInstance depend on that.
juce::AudioProcessor::BusesProperties PluginContainerBase::getBusesOf (juce::AudioPluginInstance& instance)
{
    BusesProperties properties;

    for (auto isInput : { true, false })
    {
        for (int i = 0; i < instance.getBusCount (isInput); ++i)
        {
            auto* bus = instance.getBus (isInput, i);
            properties.addBus (isInput, bus->getName(), bus->getDefaultLayout(), bus->isEnabledByDefault());
        }
    }

    return properties;
}

void PluginContainerBase::setParentChain (ProcessorChain* chain) noexcept
{
    parentChain = chain;
    inChain = chain != nullptr;
}

// parentChain is only tested against null, not followed, since the chain may be gone by now. The
// shared pointer found by id keeps the chain alive while the caller uses it.
std::shared_ptr<ProcessorChain> PluginContainerBase::findLiveParentChain()
{
    if (! inChain || parentChain == nullptr)
        return {};

    return getDataModule().getProcessorManager().getChainManager().getChainById (getChainId());
}

//==============================================================================
void PluginContainerBase::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    // A preparation without a rate (no device yet) takes the no-device one.
    if (sampleRate <= 0.0)
        sampleRate = AudioCore::noDeviceSampleRate;

    // In a chain the container is handed the chain's whole work buffer, which may be wider than the
    // plug-in (a mono plug-in in a stereo chain, a side-chain input): the dry copy must fit it.
    auto numChannels = juce::jmax (getTotalNumInputChannels(), getTotalNumOutputChannels());

    if (auto chain = findLiveParentChain())
        numChannels = juce::jmax (numChannels, chain->getWorkBufferChannels());

    // Compared with the recorded sizes, as copyIntoDryBuffer shrinks dryBuffer itself to each
    // block. A mono plug-in in a chain with a 4-channel work buffer and blocks of 512 records 4
    // and 512; preparing again with the same numbers leaves the storage alone.
    if (dryBufferChannels != numChannels || dryBufferSamples != maximumExpectedSamplesPerBlock)
    {
        dryBuffer.setSize (numChannels, maximumExpectedSamplesPerBlock);
        dryBuffer.clear();
        dryBufferChannels = numChannels;
        dryBufferSamples = maximumExpectedSamplesPerBlock;
    }

    if (hostedInstance != nullptr)
    {
        // Nothing else gives the instance its rate and block size here, and a plug-in may read
        // them during prepareToPlay, so they are set first.
        hostedInstance->setRateAndBufferSizeDetails (sampleRate, maximumExpectedSamplesPerBlock);
        hostedInstance->prepareToPlay (sampleRate, maximumExpectedSamplesPerBlock);
    }

    VmProcessorBase::prepareToPlay (sampleRate, maximumExpectedSamplesPerBlock);
}

// Audio thread: the copy reuses the storage prepared for the widest buffer; never allocates.
void PluginContainerBase::copyIntoDryBuffer (const juce::AudioBuffer<float>& buffer) noexcept
{
    // A block larger than prepared is cut, not grown into: prepared for 2 by 512, a block of 2 by
    // 1024 has its first 512 samples copied, after the assertion in a debug build.
    const auto numChannels = juce::jmin (buffer.getNumChannels(), dryBufferChannels);
    const auto numSamples = juce::jmin (buffer.getNumSamples(), dryBufferSamples);
    jassert (numChannels == buffer.getNumChannels() && numSamples == buffer.getNumSamples());

    // The last argument keeps the present allocation when it is large enough, which the clamping
    // above ensures. Old contents are neither kept nor cleared because the loop overwrites the
    // whole resized area.
    dryBuffer.setSize (numChannels, numSamples, false, false, true);

    for (int ch = 0; ch < numChannels; ++ch)
        dryBuffer.copyFrom (ch, 0, buffer, ch, 0, numSamples);
}

void PluginContainerBase::releaseResources()
{
    if (hostedInstance != nullptr)
        hostedInstance->releaseResources();
}

void PluginContainerBase::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    if (hostedInstance != nullptr)
        hostedInstance->processBlockBypassed (buffer, midi);
}

bool PluginContainerBase::canAddBus (bool isInput) const
{
    return hostedInstance == nullptr || hostedInstance->canAddBus (isInput);
}

bool PluginContainerBase::canRemoveBus (bool isInput) const
{
    return hostedInstance != nullptr && hostedInstance->canRemoveBus (isInput);
}

bool PluginContainerBase::supportsDoublePrecisionProcessing() const
{
    return hostedInstance != nullptr && hostedInstance->supportsDoublePrecisionProcessing();
}

double PluginContainerBase::getTailLengthSeconds() const
{
    return hostedInstance != nullptr ? hostedInstance->getTailLengthSeconds() : 0.0;
}

bool PluginContainerBase::acceptsMidi() const   { return hostedInstance != nullptr && hostedInstance->acceptsMidi(); }
bool PluginContainerBase::producesMidi() const  { return hostedInstance != nullptr && hostedInstance->producesMidi(); }
bool PluginContainerBase::supportsMPE() const   { return hostedInstance != nullptr && hostedInstance->supportsMPE(); }
bool PluginContainerBase::isMidiEffect() const  { return hostedInstance != nullptr && hostedInstance->isMidiEffect(); }
bool PluginContainerBase::hasEditor() const     { return hostedInstance != nullptr && hostedInstance->hasEditor(); }

void PluginContainerBase::reset()
{
    if (hostedInstance != nullptr)
        hostedInstance->reset();
}

juce::AudioProcessorEditor* PluginContainerBase::createEditor()
{
    return hostedInstance != nullptr ? hostedInstance->createEditorIfNeeded() : nullptr;
}

int PluginContainerBase::getNumPrograms()
{
    return hostedInstance->getNumPrograms();
}

int PluginContainerBase::getCurrentProgram()
{
    return hostedInstance != nullptr ? hostedInstance->getCurrentProgram() : 0;
}

void PluginContainerBase::setCurrentProgram (int index)
{
    if (hostedInstance != nullptr)
        hostedInstance->setCurrentProgram (index);
}

const juce::String PluginContainerBase::getProgramName (int index)
{
    return hostedInstance != nullptr ? hostedInstance->getProgramName (index) : juce::String();
}

void PluginContainerBase::changeProgramName (int index, const juce::String& newName)
{
    if (hostedInstance != nullptr)
        hostedInstance->changeProgramName (index, newName);
}

void PluginContainerBase::getStateInformation (juce::MemoryBlock& destData)
{
    hostedInstance->getStateInformation (destData);
}

void PluginContainerBase::getCurrentProgramStateInformation (juce::MemoryBlock& destData)
{
    hostedInstance->getCurrentProgramStateInformation (destData);
}

void PluginContainerBase::setStateInformation (const void* data, int sizeInBytes)
{
    hostedInstance->setStateInformation (data, sizeInBytes);
}

void PluginContainerBase::setCurrentProgramStateInformation (const void* data, int sizeInBytes)
{
    hostedInstance->setCurrentProgramStateInformation (data, sizeInBytes);
}

// After the instance and the base are told, the channel counts of the container's first buses are
// cached in atomics for other threads. An instrument without an input bus and with a stereo output
// gives 0 and 2.
void PluginContainerBase::numChannelsChanged()
{
    if (hostedInstance != nullptr)
        hostedInstance->numChannelsChanged();

    VmProcessorBase::numChannelsChanged();

    auto mainChannels = [this] (bool isInput)
    {
        auto* bus = getBus (isInput, 0);
        return bus != nullptr ? bus->getNumberOfChannels() : 0;
    };

    mainInputChannels = mainChannels (true);
    mainOutputChannels = mainChannels (false);
}

void PluginContainerBase::numBusesChanged()
{
    if (hostedInstance != nullptr)
        hostedInstance->numBusesChanged();
}

void PluginContainerBase::processorLayoutsChanged()
{
    if (hostedInstance != nullptr)
        hostedInstance->processorLayoutsChanged();
}

// Set on both, because the plug-in asks its own processor object for the play head, not the
// container around it.
void PluginContainerBase::setPlayHead (juce::AudioPlayHead* newPlayHead)
{
    juce::AudioProcessor::setPlayHead (newPlayHead);

    if (hostedInstance != nullptr)
        hostedInstance->setPlayHead (newPlayHead);
}

//==============================================================================
juce::AudioProcessor::BusesLayout PluginContainerBase::fitBusesLayoutToPlugin (const BusesLayout& layout) const
{
    if (hostedInstance == nullptr)
        return layout;

    // With two input and three output buses in the plug-in and one stereo bus each way in the
    // layout, the result has inputs stereo and disabled, and outputs stereo plus the instance's
    // present layouts of buses 1 and 2. A layout with too many buses keeps them and fails the
    // count check in isLayoutSupportedByInstance.
    auto fitted = layout;

    for (int i = fitted.inputBuses.size(); i < hostedInstance->getBusCount (true); ++i)
        fitted.inputBuses.add (juce::AudioChannelSet::disabled());

    for (int i = fitted.outputBuses.size(); i < hostedInstance->getBusCount (false); ++i)
        fitted.outputBuses.add (hostedInstance->getChannelLayoutOfBus (false, i));

    return fitted;
}

// Needs an instance, which both callers check first.
bool PluginContainerBase::isLayoutSupportedByInstance (const BusesLayout& layout) const
{
    return layout.inputBuses.size() == hostedInstance->getBusCount (true)
        && layout.outputBuses.size() == hostedInstance->getBusCount (false)
        && hostedInstance->checkBusesLayoutSupported (layout);
}

void PluginContainerBase::applyBusesLayout (BusesLayout& layout)
{
    if (hostedInstance != nullptr)
    {
        const auto fitted = fitBusesLayoutToPlugin (layout);

        if (fitted != layout && isLayoutSupportedByInstance (fitted))
            layout = fitted;

        // A layout the plug-in refuses is not forced: the container takes what the plug-in has.
        hostedInstance->setBusesLayout (layout);
        takeLayoutOfInstance();
        // Read back from the container, so the caller learns what is in force even when the bus
        // counts differed and takeLayoutOfInstance changed nothing.
        layout = getBusesLayout();
    }
    else
    {
        setBusesLayout (layout);
    }

    if (hostedInstance != nullptr)
        hostedInstance->setRateAndBufferSizeDetails (getSampleRate(), getBlockSize());

    callListeners ([this] (vmProcessorListener& l) { l.processorChannelsChanged (this); });
}

bool PluginContainerBase::isBusesLayoutSupported (const BusesLayout& layout) const
{
    if (hostedInstance == nullptr)
        return false;

    // The instance's present layout passes without a question. takeLayoutOfInstance needs this:
    // the framework's setBusesLayout comes back here through canApplyBusesLayout, and the
    // plug-in's own check might decline a layout it already has.
    return layout == hostedInstance->getBusesLayout() || isLayoutSupportedByInstance (layout);
}

bool PluginContainerBase::canApplyBusesLayout (const BusesLayout& layout) const
{
    return isBusesLayoutSupported (layout);
}

// Not a mere question: the framework's addBus and removeBus call this, and the instance's bus is
// added or removed right here before the framework does the same to the container.
bool PluginContainerBase::canApplyBusCountChange (bool isInput, bool isAddingBuses, BusProperties& outProperties)
{
    if (hostedInstance == nullptr)
        return false;

    if (! isAddingBuses)
        return hostedInstance->removeBus (isInput);

    // The old count is also the index of the new bus: with one output before, the added one is
    // number 1. The growth check guards that lookup, as getBus returns null for an index without a
    // bus.
    const auto numBuses = hostedInstance->getBusCount (isInput);

    if (! hostedInstance->addBus (isInput) || hostedInstance->getBusCount (isInput) <= numBuses)
        return false;

    auto* added = hostedInstance->getBus (isInput, numBuses);
    outProperties.busName = added->getName();
    outProperties.defaultLayout = added->getDefaultLayout();
    outProperties.isActivatedByDefault = added->isEnabledByDefault();
    return true;
}

// True is measured against the clamped count: asking 8 channels of a bus that supports at most 2
// succeeds when it ends up with 2. A bus index out of range gives false.
bool PluginContainerBase::setBusChannelCountByIndex (int numChannels, int busIndex, bool isInput)
{
    auto* bus = hostedInstance != nullptr ? hostedInstance->getBus (isInput, busIndex) : nullptr;

    if (bus == nullptr)
        return false;

    return changeInstanceLayout ([this, bus, numChannels]
    {
        // A negative result skips the resize below, and the last comparison then fails, as no bus
        // has a negative count.
        const auto channels = juce::jmin (numChannels, bus->getMaxSupportedChannels (maxPluginBusChannels));
        const auto previous = hostedInstance->getBusesLayout();

        // A plug-in format's host may take a count that the plug-in itself then refuses: only a
        // layout the plug-in confirms is kept.
        if (channels >= 0
             && channels != bus->getNumberOfChannels()
             && bus->setNumberOfChannels (channels)
             && ! hostedInstance->checkBusesLayoutSupported (hostedInstance->getBusesLayout()))
            hostedInstance->setBusesLayout (previous);

        // Refused or not, the plug-in's layout is the one the container must hold.
        return takeLayoutOfInstance() && bus->getNumberOfChannels() == channels;
    });
}

// Each count up to the limit is tried, since support may have gaps: a bus taking 1, 2 and 6
// channels gives 6 for a limit of 8, but 2 for a limit of 4.
int PluginContainerBase::getWidestSupportedChannels (int busIndex, bool isInput, int limit)
{
    auto* bus = hostedInstance != nullptr ? hostedInstance->getBus (isInput, busIndex) : nullptr;
    auto widest = 0;

    if (bus != nullptr)
    {
        changeInstanceLayout ([bus, limit, &widest]
        {
            for (int n = 1; n <= limit; ++n)
                if (bus->isNumberOfChannelsSupported (n))
                    widest = n;

            return true;
        });
    }

    return widest;
}

bool PluginContainerBase::changeInstanceLayout (const std::function<bool()>& change)
{
    return changeLayoutSuspended ([this, &change]
    {
        // A prepared plug-in is not asked: the VST3 host then answers every layout question itself,
        // with yes, and takes any layout, which the plug-in refuses when it is prepared again (its
        // buffers then no longer match its channels). Released, the plug-in answers for itself.
        hostedInstance->releaseResources();
        return change();
    });
}

bool PluginContainerBase::takeLayoutOfInstance()
{
    if (hostedInstance == nullptr)
        return false;

    const auto accepted = hostedInstance->getBusesLayout();

    // Buses are paired by index, so with different counts the container keeps the layout it has.
    if (accepted.inputBuses.size() != getBusCount (true) || accepted.outputBuses.size() != getBusCount (false))
        return false;

    return setBusesLayout (accepted);
}

//==============================================================================
void PluginContainerBase::audioProcessorParameterChanged (juce::AudioProcessor*, int parameterIndex, float newValue)
{
    sendUpdateToControlls (parameterIndex, newValue);
    parametersDirty = true;
}

// The details of the report are dropped, since the path from other threads carries none either.
// handlePluginChange therefore compares the latency itself and announces latency, parameter
// information and program as changed.
void PluginContainerBase::audioProcessorChanged (juce::AudioProcessor*, const juce::AudioProcessorListener::ChangeDetails&)
{
    // Plug-ins report from whichever thread they like; the listeners are the message thread's.
    if (MessageThreadCheck::isMessageThread())
        handlePluginChange();
    else
        reportChangeFromAnyThread();
}

void PluginContainerBase::handlePluginChange()
{
    // Only a real difference makes the chain update its latency. The container's value is set
    // first: when the plug-in goes from 0 to 64 samples, the container already says 64 as the
    // chain is called.
    if (hostedInstance != nullptr && hostedInstance->getLatencySamples() != getLatencySamples())
    {
        setLatencySamples (hostedInstance->getLatencySamples());

        if (auto chain = findLiveParentChain())
            chain->updateLatency();
    }

    updateHostDisplay (juce::AudioProcessorListener::ChangeDetails().withLatencyChanged (true)
                                      .withParameterInfoChanged (true)
                                      .withProgramChanged (true));

    callListeners ([this] (vmProcessorListener& l) { l.processorChanged (this); });
}
