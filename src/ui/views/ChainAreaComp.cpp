/*
 * Keeps one more add button than there are tiles, so that button i stands before tile i and the
 * last one follows the final tile. A rebuild first matches the counts, then lays out, then hands
 * each tile its plug-in.
 */
#include "ui/views/ChainAreaComp.h"

#include "ui/views/ChainViewButtons.h"

ChainAreaComp::ChainAreaComp (DataModule& data, PluginWindowManager& windows)
    : dataModule (data),
      windowManager (windows)
{
    addAddButton();
    setSize (50, 30);
}

ChainAreaComp::~ChainAreaComp() = default;

void ChainAreaComp::addAddButton()
{
    auto* button = addButtons.add (ChainViewButtons::createAddButton ("add" + juce::String (plugBoxes.size()),
                                                                      "Click to add a new plugin here").release());
    button->setSize (addButtonSize, addButtonSize);
    button->addListener (this);
    addAndMakeVisible (button);
}

void ChainAreaComp::resized()
{
    const auto y0 = (getHeight() - addButtonSize) / 2;
    addButtons.getFirst()->setTopLeftPosition (2, y0);

    for (int i = 0; i < plugBoxes.size(); ++i)
    {
        // Tiles repeat every 217 pixels (188 + 25 + 4): the first starts at 29, the second at 246.
        // The button between them covers 219 to 244.
        const auto x = addButtonSize + i * (boxWidth + addButtonSize + 4) + 4;
        plugBoxes[i]->setBounds (x, 0, boxWidth, getHeight());
        addButtons[i + 1]->setTopLeftPosition (x + boxWidth + 2, y0);
    }
}

void ChainAreaComp::rebuildForChain()
{
    const auto& plugins = chain->getProcessors();
    const auto n = plugins.size();
    const auto oldCount = plugBoxes.size();

    while (plugBoxes.size() > n)
    {
        plugBoxes.remove (0);
        addButtons.remove (0);
    }

    while (plugBoxes.size() < n)
    {
        addAndMakeVisible (plugBoxes.add (new ChainPlugBox (windowManager)));
        addAddButton();
    }

    if (plugBoxes.size() != oldCount)
        setSize (getWidthForBoxes (n), getHeight());

    // setSize lays out only when the size really changes, so the layout is run here for every
    // case.
    resized();

    for (int i = 0; i < n; ++i)
        plugBoxes[i]->setPlugin (plugins[i].get());

    for (int j = 0; j < addButtons.size(); ++j)
        ChainViewButtons::tag (*addButtons[j], addButtons[j]->getName(),
                               "add-plugin-button-" + chain->getName() + "-" + juce::String (j + 1));
}

void ChainAreaComp::buttonClicked (juce::Button* button)
{
    if (chain == nullptr)
        return;

    const auto index = addButtons.indexOf (static_cast<IconButton*> (button));
    // The last button passes -1 in place of its index: with two tiles, the buttons give 0, 1 and
    // -1.
    chain->userAddPluginFromMenu (index == addButtons.size() - 1 ? -1 : index, *button);
}
