/*
 * Builds the sections from the models that the data module hands out and spreads them over one
 * flexible row. The selected-processor section is also registered with the window manager's
 * selection, a link that lasts from constructor to destructor. Data module and window manager are
 * held by reference, so both must outlive the bar. Layout relies on every section existing, which
 * holds from the end of the constructor until destruction.
 */
#include "ui/shell/AppBar.h"

#include "app/DataModule.h"
#include "app/ProjectManager.h"
#include "controllers/ControllerManager.h"
#include "cues/CueListManager.h"
#include "engine/AudioCore.h"
#include "processors/GlobalSnapshotList.h"
#include "processors/ProcessorManager.h"
#include "redundancy/RedundancyModule.h"
#include "ui/plugins/PluginWindowManager.h"

AppBar::AppBar (PluginWindowManager& windows, DataModule& dm)
    : dataModule (dm), windowManager (windows)
{
    // The list is dereferenced further down for the snapshot section; the assertion checks it in
    // debug builds only.
    jassert (dataModule.getGlobalSnapshotList() != nullptr);
    setName ("AppBar");
    getProperties().set ("test-id", "AppBar");

    const auto add = [this] (auto& child) { addAndMakeVisible (*child); };

    selectedProcessorBar = std::make_unique<SelectedProcessorBarComp> (dataModule.getProcessorManager());
    add (selectedProcessorBar);
    windowManager.getSelection().addListener (selectedProcessorBar.get());

    viewModeSelector = std::make_unique<ViewModeSelectorComponent>();
    add (viewModeSelector);
    controllerEditBar = std::make_unique<ControllerEditBarComp> (dataModule.getControllerManager());
    add (controllerEditBar);
    tempoBar = std::make_unique<TempoBarComponent> (dataModule.getAudioCore().getGraphProcessor());
    add (tempoBar);
    audioStatusBar = std::make_unique<AudioStatusBar> (dataModule.getAudioCore());
    add (audioStatusBar);
    projectStatusBar = std::make_unique<ProjectStatusBar> (dataModule.getProjectManager());
    add (projectStatusBar);
    cueListBar = std::make_unique<CueListApplicationBar> (dataModule.getCueListManager());
    add (cueListBar);
    globalSnapshotBar = std::make_unique<GlobalSnapshotBarComp> (*dataModule.getGlobalSnapshotList());
    add (globalSnapshotBar);

    // The redundancy section shows itself only while redundancy is enabled, and keeps that up to date.
    redundancyStatus = std::make_unique<RedundancyStatusComponent> (dataModule.getRedundancyModule());
    // addChildComponent leaves the section invisible, so it appears only if redundancy is already
    // enabled.
    addChildComponent (*redundancyStatus);
    redundancyStatus->setVisible (dataModule.getRedundancyModule().isEnabled());

    // The items without a section of their own, for the test connection.
    selectedProcessorBar->getProperties().set ("test-id", "selected-processor-bar");
    cueListBar->getProperties().set ("test-id", "cue-list-bar");
    viewModeSelector->getProperties().set ("test-id", "view-mode-selector");
}

AppBar::~AppBar()
{
    // Must come before the resets, or the selection would keep a pointer to a deleted listener.
    windowManager.getSelection().removeListener (selectedProcessorBar.get());

    // A JUCE component takes itself out of its parent when destroyed, so the sections need no
    // separate removal from the bar.
    redundancyStatus.reset();
    globalSnapshotBar.reset();
    projectStatusBar.reset();
    cueListBar.reset();
    audioStatusBar.reset();
    tempoBar.reset();
    controllerEditBar.reset();
    viewModeSelector.reset();
    selectedProcessorBar.reset();
}

void AppBar::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff2a2a2a));

    // A shadow along the top edge, as if the menu bar lay over the strip.
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0x9c000000), 0.0f, juce::Colour (0x00000000), 15.0f));
    // The gradient is fully transparent from y = 15 on, so the last five rows of this rectangle
    // stay unchanged.
    g.fillRect (0, 0, getWidth(), 20);
}

void AppBar::resized()
{
    using Item = juce::FlexItem;

    const auto item = [] (juce::Component& c, float grow, float minWidth, float maxWidth)
    {
        // A section starts at width 0, grows by its share and is held between its limits. The
        // shares add up to 1.52, so in a bar 1520 wide a share of 0.1 is worth about 100 pixels;
        // the view-mode selector's 200 is then raised to its minimum of 224.
        return Item (c).withFlex (grow, 1.0f, 0.0f).withMinWidth (minWidth).withMaxWidth (maxWidth);
    };

    juce::FlexBox row;
    row.flexDirection = juce::FlexBox::Direction::row;
    row.flexWrap = juce::FlexBox::Wrap::noWrap;
    row.alignItems = juce::FlexBox::AlignItems::stretch;
    row.justifyContent = juce::FlexBox::JustifyContent::flexStart;

    // A hidden redundancy section keeps its place in the row.
    row.items.add (item (*selectedProcessorBar, 0.2f, 0.0f, 224.0f));
    row.items.add (item (*projectStatusBar, 0.2f, 100.0f, 200.0f));
    row.items.add (item (*audioStatusBar, 0.2f, 0.0f, 400.0f));
    row.items.add (item (*controllerEditBar, 0.2f, 140.0f, 250.0f));
    row.items.add (item (*cueListBar, 0.15f, 0.0f, 240.0f));
    row.items.add (item (*globalSnapshotBar, 0.15f, 0.0f, 240.0f));
    row.items.add (item (*tempoBar, 0.1f, 0.0f, 120.0f).withMargin ({ 0.0f, 0.1f, 0.0f, 0.0f }));
    row.items.add (item (*redundancyStatus, 0.1f, 0.0f, 120.0f).withMargin ({ 0.0f, 0.1f, 0.0f, 0.0f }));

    // An empty item without a maximum width. Once the sections reach their maxima, 2142 pixels
    // together, it takes the rest, about 258 in a bar 2400 wide, and so holds the view-mode
    // selector at the right edge.
    row.items.add (Item().withFlex (0.02f, 1.0f, 0.0f));
    row.items.add (item (*viewModeSelector, 0.2f, 224.0f, 348.0f));

    row.performLayout (getLocalBounds());
}
