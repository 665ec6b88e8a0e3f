/*
 * Keeps one row per chain in step with the chain manager. A change message first matches the row
 * count, then sizes and lays out the column, and last binds each chain to the row at its view
 * order. Rows are reused, so a row may show a different chain after any message.
 */
#include "ui/views/ChainsContainer.h"

#include "app/AppGlobals.h"
#include "processors/ChainManager.h"
#include "ui/views/ChainViewButtons.h"

namespace
{
    // The main component's command that opens the new-chain dialog.
    constexpr juce::CommandID addNewChainCommand = 0x101100;
}

ChainsContainer::ChainsContainer (DataModule& data, ChainManager& chains, PluginWindowManager& windows)
    : chainManager (chains),
      dataModule (data),
      windowManager (windows),
      addChainButton (ChainViewButtons::createAddButton ("addChainButton", "Click to add a new signal chain to the project"))
{
    setOpaque (true);
    ChainViewButtons::tag (*addChainButton, "addChainButton", "add-new-chain-button");

    if (commandManager != nullptr)
        addChainButton->setCommandToTrigger (commandManager, addNewChainCommand, true);

    addAndMakeVisible (*addChainButton);
}

ChainsContainer::~ChainsContainer() = default;

void ChainsContainer::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff1c1c20));
}

void ChainsContainer::resized()
{
    for (int i = 0; i < rows.size(); ++i)
        rows[i]->setBounds (0, i * rowPitch, getWidth(), rowHeight);

    // The button sits in the slot after the last row: with two rows, at x 36 and y 238 + 57 - 17 =
    // 278.
    addChainButton->setBounds (53 - addButtonSize / 2, rows.size() * rowPitch + rowHeight / 2 - addButtonSize / 2,
                               addButtonSize, addButtonSize);
}

void ChainsContainer::changeListenerCallback (juce::ChangeBroadcaster*)
{
    const auto& chains = chainManager.getChains();
    const auto oldCount = rows.size();

    // Which row goes does not matter, because the loop at the end binds the remaining ones again.
    while (rows.size() > chains.size())
        rows.remove (0);

    while (rows.size() < chains.size())
        addAndMakeVisible (rows.add (new ChainUiComp (dataModule, chainManager, windowManager)));

    // The extra pitch is the add button's slot.
    if (rows.size() != oldCount)
        setSize (getWidth(), (rows.size() + 1) * rowPitch);

    resized();

    for (auto& each : chains)
    {
        auto chain = std::static_pointer_cast<ProcessorChain> (each);

        // OwnedArray gives null for an index out of range, so a chain whose view order has no row
        // is skipped.
        if (auto* row = rows[chain->getViewOrder()])
            row->setChain (chain);
    }
}
