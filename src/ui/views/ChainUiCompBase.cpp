/*
 * Moves the listener registration from the old chain to the new one, then has the component redraw
 * itself.
 */
#include "ui/views/ChainUiCompBase.h"

ChainUiCompBase::~ChainUiCompBase()
{
    if (chain != nullptr)
        chain->removeListener (this);
}

void ChainUiCompBase::setChain (std::shared_ptr<ProcessorChain> newChain)
{
    jassert (newChain != nullptr);

    if (newChain != chain)
    {
        if (chain != nullptr)
        {
            // Runs while `chain` still names the old chain.
            detachFromChain (chain);
            chain->removeListener (this);
        }

        chain = std::move (newChain);

        if (chain != nullptr)
            chain->addListener (this);
    }

    rebuildForChain();
    refreshFromChain();
}
