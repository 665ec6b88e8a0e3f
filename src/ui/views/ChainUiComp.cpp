#include "ui/views/ChainUiComp.h"

#include "app/DataModule.h"
#include "processors/ProcessorManager.h"
#include "ui/plugins/PluginWindowManager.h"

#include <mutex>

ChainUiComp::ChainUiComp (DataModule& data, ChainManager& chains, PluginWindowManager& windows)
    : area (std::make_unique<ChainAreaComp> (data, windows)),
      dataModule (data),
      windowManager (windows),
      inputBox (std::make_unique<ChainInputBox> (chains, windows)),
      plugViewport (std::make_unique<juce::Viewport> ("Plug Viewport"))
{
    addAndMakeVisible (*inputBox);
    inputBox->addMouseListener (this, false);

    plugViewport->setScrollBarThickness (10);
    plugViewport->setScrollBarsShown (false, true, false, false);
    plugViewport->setViewedComponent (area.get(), false);
    addAndMakeVisible (*plugViewport);

    setOpaque (true);
    setSize (600, 115);
}

ChainUiComp::~ChainUiComp()
{
    inputBox->removeMouseListener (this);
    plugViewport->setViewedComponent (nullptr, false);
}

void ChainUiComp::rebuildForChain()
{
    inputBox->setChain (chain);
    area->setChain (chain);
    resized();
}

void ChainUiComp::refreshFromChain()
{
    // The strip (a listener registered after the row, so called before it) may have changed its width
    // and with it whether the scroll bar takes room from the tiles' height.
    resized();
}

void ChainUiComp::mouseDown (const juce::MouseEvent&)
{
    if (chain != nullptr)
        windowManager.getSelection().selectOnly (chain->getUid());
}

void ChainUiComp::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);
}

void ChainUiComp::resized()
{
    inputBox->setBounds (2, 2, 132, getHeight() - 4);
    plugViewport->setBounds (134, 2, getWidth() - 134, 111);

    const auto scrollBar = plugViewport->getHorizontalScrollBar().isVisible() ? plugViewport->getScrollBarThickness() : 0;
    area->setSize (area->getWidth(), 111 - scrollBar);
}

//==============================================================================
bool ChainUiComp::isInterestedInDragSource (const SourceDetails& details)
{
    return details.description.toString() == ChainPlugBox::dragDescription && details.sourceComponent.get() != this;
}

void ChainUiComp::itemDropped (const SourceDetails& details)
{
    auto plugin = ChainPlugBox::findDraggedPlugin (details);
    auto* source = plugin != nullptr ? plugin->getParentChain() : nullptr;

    if (source == nullptr || chain == nullptr)
        return;

    const auto index = getDropIndex (details.localPosition.x);
    const auto copy = ChainPlugBox::isCopyDrop();

    if (source == chain.get())
    {
        if (copy)
            chain->moveProcessor (index, plugin, true);

        return;
    }

    moveFromOtherChain (*source, std::move (plugin), index, copy);
}

void ChainUiComp::moveFromOtherChain (ProcessorChain& source, std::shared_ptr<PluginContainer> plugin, int index, bool copy)
{
    // A copy leaves the source as it is and is made ready before it joins the target: neither chain
    // is locked while a slow plug-in is created. A move takes the source chain's lock first, the
    // target's inside addProcessor: always in this order.
    std::unique_lock<RecursivePriorityMutex> lock;
    std::shared_ptr<PluginContainer> moved;

    if (copy)
    {
        moved = dataModule.getProcessorManager().duplicatePlugin (plugin->getUid(), chain->getUid());

        if (moved == nullptr)
            return;
    }
    else
    {
        lock = std::unique_lock<RecursivePriorityMutex> (source.getChainLock());
        plugin->removeListener (&source);
        source.removeProcessor (plugin);
        moved = plugin;
    }

    auto target = chain;
    target->addProcessor (moved, index);
    target->callListeners ([&target] (vmProcessorListener& l) { l.processorStructureChanged (target.get(), 1); });

    source.updateLatency();
    source.callListeners ([&source] (vmProcessorListener& l) { l.processorChanged (&source); });
    moved->callListeners ([&moved] (vmProcessorListener& l) { l.processorChannelsChanged (moved.get()); });
}
