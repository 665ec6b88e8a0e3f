#pragma once

#include "processors/ProcessorChain.h"

#include <memory>

/**
    Binds a component of the chain view to one chain: it listens to the chain and turns the chain's
    notifications into a refresh (processorChanged) or a rebuild (processorChannelsChanged). The
    binding holds the chain alive; the destructor unregisters. Message thread only.
*/
class ChainUiCompBase  : public vmProcessorListener
{
public:
    ChainUiCompBase() = default;
    ~ChainUiCompBase() override;

    /** Moves the registration to a different chain (detaching from the old one first), then
        rebuilds and refreshes, also when the chain is the same. */
    void setChain (std::shared_ptr<ProcessorChain> newChain);

    const std::shared_ptr<ProcessorChain>& getChain() const noexcept   { return chain; }

    void processorChanged (VmProcessorBase*) override           { refreshFromChain(); }
    void processorChannelsChanged (VmProcessorBase*) override   { rebuildForChain(); }

protected:
    /** Called with the old chain before the binding moves to another one. */
    virtual void detachFromChain (const std::shared_ptr<ProcessorChain>& oldChain) = 0;

    /** Rebuilds what depends on the chain's structure. */
    virtual void rebuildForChain() = 0;

    /** Re-reads texts and toggle states. */
    virtual void refreshFromChain() = 0;

    std::shared_ptr<ProcessorChain> chain;

private:
    JUCE_DECLARE_NON_COPYABLE (ChainUiCompBase)
};
