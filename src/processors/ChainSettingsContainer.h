#pragma once

#include "processors/ProcessorChain.h"
#include "processors/processorSettingsContainer.h"

/**
    Everything about one chain that is not a plug-in's own state: the processor settings, the chain's
    settings (colour, bus layouts, delay, mute-affects-input) and the order of its plug-ins. It is the
    element "ChainSettings" of a chain's stored section. Message thread only.
*/
class ChainSettingsContainer  : public processorSettingsContainer
{
public:
    ChainSettingsContainer();
    ~ChainSettingsContainer() override;

    /** The processor settings node, the chain attributes and the child "ProcessorOrder". */
    void writeToValueTree (juce::ValueTree& element) const override;
    void readFromValueTree (const juce::ValueTree& element) override;

    /** After the base: colour, bus layout, manual delay and mute-affects-input of a chain. Its delay
        mode, delay group and plug-in order are left as they are. */
    void restoreToProcessor (VmProcessorBase& processor, bool restoreIdentity) override;

    /** The processor must be a chain. */
    void captureFromProcessor (VmProcessorBase& processor) override;

    /** A global snapshot's recall into a chain: the delay settings and mute-affects-input unless the
        filter sets "chainSettings", the name unless it sets "chainName", the plug-in order by uid unless
        it sets "chainOrder"; then the processor settings the filter lets through, isolate excepted.
        With the setting "gsDoBypassWhenNoData", plug-ins the container holds no data for are bypassed
        and disabled, whatever the filter says. The processor must be a chain.
    */
    virtual void applyWithFilter (VmProcessorBase& processor, const SnapshotFilter& filter);

    /** One plug-in of the stored order. */
    struct OrderEntry
    {
        juce::uint32 uid = 0;
        juce::String typeId;
    };

    ProcessorChain::ChainSettings settings;
    juce::Array<OrderEntry> processorOrder;

private:
    bool holdsPlugin (juce::uint32 pluginUid) const;
    void applyOrder (ProcessorChain& chain) const;

    static juce::AudioProcessor::BusesLayout readBusesLayout (const juce::ValueTree& element);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChainSettingsContainer)
};
