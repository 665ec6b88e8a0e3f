#include "processors/ProcessorManager.h"
#include "processors/VmProcessorBase.h"

ProcessorManager::ProcessorManager (DataModule& dm)
    : dataModule (dm),
      chainManager (std::make_unique<ChainManager> (dm))
{
    chainManager->addListener (this);
}

ProcessorManager::~ProcessorManager()
{
    chainManager->removeListener (this);
}

std::shared_ptr<VmProcessorBase> ProcessorManager::getProcessorById (juce::uint32 uid) const
{
    for (const auto& processor : processors)
        if (processor->getUid() == uid)
            return processor;

    return {};
}

bool ProcessorManager::isProcessorIsolated (juce::uint32 uid) const
{
    auto processor = getProcessorById (uid);
    return processor != nullptr && processor->isIsolated();
}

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

    for (int i = processors.size(); --i >= 0;)
        if (processors.getReference (i)->getUid() == uid)
            processors.remove (i);
}
