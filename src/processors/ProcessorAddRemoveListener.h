#pragma once

#include <juce_core/juce_core.h>
#include <memory>

class VmProcessorBase;

/**
    Told when processors come and go: by the processor manager for plug-ins and by the chain manager for
    chains. Message thread only.
*/
class ProcessorAddRemoveListener
{
public:
    virtual ~ProcessorAddRemoveListener() = default;

    virtual void processorAdded (std::shared_ptr<VmProcessorBase> processor) = 0;
    virtual void processorRemoved (VmProcessorBase&) {}
    virtual void pluginCreatedByUser (juce::uint32 /*uid*/) {}
    virtual void refreshNode (juce::uint32 /*nodeId*/) {}
    virtual void chainCreatedByUser (juce::uint32 /*uid*/) {}
};
