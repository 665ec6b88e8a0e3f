/*
 * Carries a chain's settings and the order of its plug-ins between a live chain and a ValueTree
 * element. They come in through captureFromProcessor or readFromValueTree and go out through
 * writeToValueTree, restoreToProcessor or applyWithFilter, each of which leaves the general
 * processor part to the base class. Restoring sets colour and buses but not the delay mode and
 * group; applying does the reverse and also handles name, order and plug-ins that the stored order
 * doesn't know.
 */
#include "processors/ChainSettingsContainer.h"

#include "app/AppGlobals.h"
#include "app/ProjectIDs.h"
#include "app/SettingsKeys.h"
#include "app/SnapshotFilterIDs.h"
#include "processors/PluginContainer.h"
#include "processors/SnapshotFilter.h"

namespace
{
    const juce::Identifier processorOrderElement ("ProcessorOrder");
    const juce::Identifier orderEntryElement ("plug");
    const juce::Identifier orderIdAttribute ("id");
    const juce::Identifier orderTypeAttribute ("type");

    // A missing bus counts as 0 channels, so a chain without a side chain stores 0, which
    // readBusesLayout turns back into no bus.
    int channelsOfBus (const juce::Array<juce::AudioChannelSet>& buses, int index)
    {
        return index < buses.size() ? buses.getReference (index).size() : 0;
    }

    // Only hexadecimal digits count, so "#ff808080" and "0xff808080" read as "ff808080".
    juce::uint32 parseColour (const juce::String& text)
    {
        // The 0 of a "0x" prefix survives the filter but adds nothing to the value. Text without
        // any hexadecimal digit gives 0, a fully transparent colour.
        return (juce::uint32) text.retainCharacters ("0123456789abcdefABCDEF").getHexValue64();
    }
}

ChainSettingsContainer::ChainSettingsContainer()
{
    settings.colour = juce::Colour();
}

ChainSettingsContainer::~ChainSettingsContainer() = default;

void ChainSettingsContainer::captureFromProcessor (VmProcessorBase& processor)
{
    processorSettingsContainer::captureFromProcessor (processor);

    auto* chain = dynamic_cast<ProcessorChain*> (&processor);
    jassert (chain != nullptr);

    if (chain == nullptr)
        return;

    chain->getChainSettings (settings);
    // Emptied first, so that capturing again replaces the order instead of adding to it.
    processorOrder.clearQuick();

    for (const auto& plugin : chain->getProcessors())
        processorOrder.add ({ plugin->getUid(), plugin->getTypeId() });
}

void ChainSettingsContainer::writeToValueTree (juce::ValueTree& element) const
{
    processorSettingsContainer::writeToValueTree (element);

    const auto& inputs = settings.busLayout.inputBuses;
    const auto& outputs = settings.busLayout.outputBuses;

    element.setProperty (ProjectIDs::chainAdcGroup, settings.delayGroup, nullptr);
    // The unsigned value is widened without a sign, so an opaque grey is stored as "ff808080",
    // which parseColour reads back.
    element.setProperty (ProjectIDs::chainColour, juce::String::toHexString ((juce::int64) settings.colour.getARGB()), nullptr);
    element.setProperty (ProjectIDs::delayMode, settings.delayMode, nullptr);
    element.setProperty (ProjectIDs::manualDelayMs, settings.manualDelayMs, nullptr);
    element.setProperty (ProjectIDs::chainInputCount, channelsOfBus (inputs, 0), nullptr);
    element.setProperty (ProjectIDs::chainOutputCount, channelsOfBus (outputs, 0), nullptr);

    // The arrangement is stored beside the count because a count can't tell layouts of equal width
    // apart. The reader uses the counts for the main buses only when there is no input
    // arrangement.
    if (! inputs.isEmpty())
        element.setProperty (ProjectIDs::chainMainInputBusConfig, inputs.getReference (0).getSpeakerArrangementAsString(), nullptr);

    if (! outputs.isEmpty())
        element.setProperty (ProjectIDs::chainMainOutputBusConfig, outputs.getReference (0).getSpeakerArrangementAsString(), nullptr);

    element.setProperty (ProjectIDs::sideChainCount, channelsOfBus (inputs, 1), nullptr);
    element.setProperty (ProjectIDs::auxCount, channelsOfBus (outputs, 1), nullptr);
    element.setProperty (ProjectIDs::muteAffectsInput, settings.muteAffectsInput, nullptr);

    juce::ValueTree order (processorOrderElement);

    for (const auto& entry : processorOrder)
    {
        juce::ValueTree plug (orderEntryElement);
        // Stored as 64 bits so that an id above the int range, such as 3000000000, doesn't turn
        // negative; reading narrows it back.
        plug.setProperty (orderIdAttribute, (juce::int64) entry.uid, nullptr);
        plug.setProperty (orderTypeAttribute, entry.typeId, nullptr);
        order.appendChild (plug, nullptr);
    }

    element.appendChild (order, nullptr);
}

void ChainSettingsContainer::readFromValueTree (const juce::ValueTree& element)
{
    processorSettingsContainer::readFromValueTree (element);

    settings.delayGroup = element.getProperty (ProjectIDs::chainAdcGroup, 0);
    settings.colour = juce::Colour (parseColour (element[ProjectIDs::chainColour].toString()));
    settings.delayMode = element.getProperty (ProjectIDs::delayMode, 0);
    settings.manualDelayMs = element.getProperty (ProjectIDs::manualDelayMs, 0.0f);
    settings.muteAffectsInput = element.getProperty (ProjectIDs::muteAffectsInput, false);
    settings.busLayout = readBusesLayout (element);

    const auto order = element.getChildWithName (processorOrderElement);

    // An element without an order section leaves the present order as it is, whereas an empty
    // section clears it.
    if (! order.isValid())
        return;

    processorOrder.clearQuick();

    for (const auto& plug : order)
        processorOrder.add ({ (juce::uint32) (juce::int64) plug[orderIdAttribute], plug[orderTypeAttribute].toString() });
}

juce::AudioProcessor::BusesLayout ChainSettingsContainer::readBusesLayout (const juce::ValueTree& element)
{
    using Set = juce::AudioChannelSet;
    juce::AudioProcessor::BusesLayout layout;

    // A count of 0 (or below) gives a bus without channels. A file may ask for any count; each channel
    // costs a delay line and buffers, so none is wider than a bus can be.
    auto setOf = [] (int numChannels)
    {
        return numChannels <= 0 ? Set::disabled()
                                : Set::canonicalChannelSet (juce::jmin (numChannels, VmProcessorBase::maxBusChannels));
    };

    // A single count stands for both directions and ends the reading: a count of 2 gives one
    // stereo input and one stereo output, with no side chain or aux bus.
    const int ioCount = element.getProperty (ProjectIDs::chainIoCount, -1);

    if (ioCount >= 1)
    {
        layout.inputBuses.add (setOf (ioCount));
        layout.outputBuses.add (setOf (ioCount));
        return layout;
    }

    const auto inputConfig = element[ProjectIDs::chainMainInputBusConfig].toString();

    // The input arrangement decides for both main buses. Without it the counts are used, and a
    // missing count means one channel.
    if (inputConfig.isNotEmpty())
    {
        layout.inputBuses.add (Set::fromAbbreviatedString (inputConfig));
        layout.outputBuses.add (Set::fromAbbreviatedString (element[ProjectIDs::chainMainOutputBusConfig].toString()));
    }
    else
    {
        layout.inputBuses.add (setOf (element.getProperty (ProjectIDs::chainInputCount, 1)));
        layout.outputBuses.add (setOf (element.getProperty (ProjectIDs::chainOutputCount, 1)));
    }

    // A missing property gives a mono side chain, while a stored 0 gives none. The bus must be
    // added after the main input, because its index of 1 is what marks it as the side chain; the
    // aux output below follows the same rule.
    if (const int sideChain = element.getProperty (ProjectIDs::sideChainCount, 1); sideChain > 0)
        layout.inputBuses.add (setOf (sideChain));

    if (const int aux = element.getProperty (ProjectIDs::auxCount, 1); aux > 0)
        layout.outputBuses.add (setOf (aux));

    return layout;
}

void ChainSettingsContainer::restoreToProcessor (VmProcessorBase& processor, bool restoreIdentity)
{
    processorSettingsContainer::restoreToProcessor (processor, restoreIdentity);

    auto* chain = dynamic_cast<ProcessorChain*> (&processor);

    // A processor that is no chain keeps what the base class has restored.
    if (chain == nullptr)
        return;

    chain->setColour (settings.colour);
    chain->setChainBusesLayout (settings.busLayout);
    chain->setManualDelayMs (settings.manualDelayMs);

    // The delay mode and group stay as they are: a project's chains get theirs from the recall of its
    // last state, and a chain file or a copy keeps those of the chain it goes into.
    chain->setMuteAffectsInput (settings.muteAffectsInput);
}

// A flag set in the filter means that its part of the chain is left alone.
void ChainSettingsContainer::applyWithFilter (VmProcessorBase& processor, const SnapshotFilter& filter)
{
    auto* chain = dynamic_cast<ProcessorChain*> (&processor);
    jassert (chain != nullptr);

    if (chain == nullptr)
        return;

    // Colour and bus layouts belong to the chain, not to a snapshot recall.
    if (! filter.isFlagSet (SnapshotFilterIDs::chainSettings))
    {
        chain->setManualDelayMs (settings.manualDelayMs);
        chain->setDelayGroup (settings.delayGroup);
        chain->setDelayMode (settings.delayMode);
        chain->setMuteAffectsInput (settings.muteAffectsInput);
    }

    if (! filter.isFlagSet (SnapshotFilterIDs::chainName))
        chain->setName (name, true);

    if (! filter.isFlagSet (SnapshotFilterIDs::chainOrder))
        applyOrder (*chain);

    // Plug-ins added after the snapshot was taken would otherwise play on in a state nobody stored.
    if (appSettings != nullptr && appSettings->getBoolValue (SettingsKeys::gsDoBypassWhenNoData, SettingsDefaults::gsDoBypassWhenNoData))
    {
        for (const auto& plugin : chain->getProcessors())
        {
            // If the chain holds A, B and C but the stored order only A and B, C is bypassed and
            // stops processing. With an empty order this happens to every plug-in.
            if (holdsPlugin (plugin->getUid()))
                continue;

            plugin->setBypassed (true, true);
            plugin->setProcessingEnabled (false, true);
        }
    }

    // Comes last, after the chain's own values and the plug-in order are in place.
    applyToProcessor (processor, filter, false);
}

bool ChainSettingsContainer::holdsPlugin (juce::uint32 pluginUid) const
{
    return std::any_of (processorOrder.begin(), processorOrder.end(),
                        [pluginUid] (const OrderEntry& entry) { return entry.uid == pluginUid; });
}

// Places are filled from the front, so a move doesn't disturb those already settled. For a stored
// order A, B, C and a chain C, A, B, moving A to 0 gives A, C, B, and moving B to 1 gives A, B, C.
void ChainSettingsContainer::applyOrder (ProcessorChain& chain) const
{
    // Plug-ins that are gone are skipped; the stored types are not consulted.
    for (int position = 0; position < processorOrder.size(); ++position)
    {
        const auto uid = processorOrder.getReference (position).uid;

        for (const auto& plugin : chain.getProcessors())
        {
            if (plugin->getUid() == uid)
            {
                // The loop must end right after the move, which can change the very list being
                // walked.
                chain.moveProcessor (position, plugin, false);
                break;
            }
        }
    }
}
