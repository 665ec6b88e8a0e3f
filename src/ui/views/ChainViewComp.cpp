/*
 * Shows the column of chain rows in a scrolling viewport and brings the selected chain into sight.
 * Chain manager changes go straight to the container, which updates its rows; selection changes
 * come to this component, which looks for the row bound to the selected uid. The viewport only
 * borrows the container, so the destructor unhooks both registrations and the view before the
 * members go.
 */
#include "ui/views/ChainViewComp.h"

#include "processors/ChainManager.h"
#include "ui/plugins/PluginWindowManager.h"

ChainViewComp::ChainViewComp (DataModule& data, ChainManager& chains, PluginWindowManager& windows)
    : dataModule (data),
      chainManager (chains),
      chainsContainer (std::make_unique<ChainsContainer> (data, chains, windows)),
      windowManager (windows),
      viewport (std::make_unique<juce::Viewport> ("new viewport"))
{
    setName ("ChainViewComp");
    getProperties().set ("test-id", "ChainViewComp");

    viewport->setScrollBarThickness (18);
    viewport->setViewedComponent (chainsContainer.get(), false);
    addAndMakeVisible (*viewport);

    chainManager.addChangeListener (chainsContainer.get());
    windowManager.getSelection().addChangeListener (this);

    chainsContainer->setSize (100, ChainsContainer::rowPitch);
    // Chains that exist already (a project loaded before the view was built) get their rows now.
    chainsContainer->changeListenerCallback (&chainManager);
    setSize (600, 400);
}

ChainViewComp::~ChainViewComp()
{
    windowManager.getSelection().removeChangeListener (this);
    chainManager.removeChangeListener (chainsContainer.get());
    viewport->setViewedComponent (nullptr, false);
}

void ChainViewComp::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff1c1c20));
}

void ChainViewComp::resized()
{
    viewport->setBounds (3, 3, getWidth() - 6, getHeight());

    // Read after setBounds, which may show or hide the bar. At a width of 600 the viewport gets
    // 594 and the rows 576 beside a visible bar.
    const auto scrollBar = viewport->getVerticalScrollBar().isVisible() ? viewport->getScrollBarThickness() : 0;
    chainsContainer->setSize (viewport->getWidth() - scrollBar, chainsContainer->getHeight());
}

void ChainViewComp::changeListenerCallback (juce::ChangeBroadcaster*)
{
    auto& selection = windowManager.getSelection();

    if (selection.getNumSelected() == 0)
        return;

    const auto uid = selection.getSelectedItem (0);

    if (uid == 0)
        return;

    for (int i = 0; i < chainsContainer->getNumRows(); ++i)
    {
        auto* row = chainsContainer->getRow (i);
        const auto& chain = row->getArea().getChain();

        if (chain == nullptr || chain->getUid() != uid)
            continue;

        const auto top = row->getY();
        const auto viewTop = viewport->getViewPositionY();

        // The 120 is about one row pitch, so a row that would be cut off at the bottom scrolls
        // too. In a 400-pixel view at the top, the row at 238 stays put and the one at 357 passes
        // the limit of 280.
        if (top >= 0 && (top < viewTop || top > viewTop + viewport->getViewHeight() - 120))
            viewport->setViewPosition (0, top);

        return;
    }
}
