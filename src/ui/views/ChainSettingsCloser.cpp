#include "ui/views/ChainSettingsCloser.h"
#include "processors/ChainManager.h"
#include "ui/shell/DialogHelpers.h"

ChainSettingsCloser::ChainSettingsCloser (juce::Component& c, ChainManager& chains, std::weak_ptr<ProcessorChain> edited)
    : content (c), manager (&chains), chain (std::move (edited))
{
    chains.addChangeListener (this);
}

ChainSettingsCloser::~ChainSettingsCloser()
{
    if (auto* m = manager.get())
        m->removeChangeListener (this);
}

void ChainSettingsCloser::changeListenerCallback (juce::ChangeBroadcaster*)
{
    const auto edited = chain.lock();

    // The dialog itself keeps the chain object alive: the question is whether the manager still has it.
    if (edited == nullptr || manager == nullptr || manager->getChainById (edited->getUid()) != edited)
    {
        content.setEnabled (false);
        closeDialogOf (content, 0);
    }
}
