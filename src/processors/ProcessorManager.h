#pragma once

#include "processors/ChainManager.h"
#include "processors/ProcessorAddRemoveListener.h"

class DataModule;

/**
    Owns every processor of the open project: the chains through its chain manager, and every hosted
    plug-in, in a chain or free. Chains enter and leave its list of all processors through its own
    listener callbacks on the chain manager. Exactly one exists, built by the data module right after
    the audio core. Message thread only.
*/
class ProcessorManager  : public ProcessorAddRemoveListener
{
public:
    explicit ProcessorManager (DataModule&);
    ~ProcessorManager() override;

    ChainManager& getChainManager() noexcept                     { return *chainManager; }

    /** Every chain and plug-in, in order of arrival. */
    const juce::Array<std::shared_ptr<VmProcessorBase>>& getProcessors() const noexcept   { return processors; }

    /** Every hosted plug-in, in a chain or free, in order of creation. */
    const juce::Array<std::shared_ptr<VmProcessorBase>>& getPlugins() const noexcept      { return plugins; }

    /** The first processor with the id, or null. */
    std::shared_ptr<VmProcessorBase> getProcessorById (juce::uint32 uid) const;

    /** Whether the first processor with the id is isolated; ids that no processor has (hardware, MIDI
        devices, engine processors) are not. */
    bool isProcessorIsolated (juce::uint32 uid) const;

    /** Listeners are held once and told last added first. */
    void addListener (ProcessorAddRemoveListener*);
    void removeListener (ProcessorAddRemoveListener*);

    /** Appends the processor to the list of all processors. */
    void processorAdded (std::shared_ptr<VmProcessorBase>) override;

    /** Removes every entry with the processor's id from the list of all processors. */
    void processorRemoved (VmProcessorBase&) override;

private:
    DataModule& dataModule;
    std::unique_ptr<ChainManager> chainManager;
    juce::Array<std::shared_ptr<VmProcessorBase>> processors;
    juce::Array<std::shared_ptr<VmProcessorBase>> plugins;
    juce::ListenerList<ProcessorAddRemoveListener> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProcessorManager)
};
