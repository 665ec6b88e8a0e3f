/*
 * Assembles the patch grid from three linked viewports, with source labels on the left,
 * destination labels at the bottom and the cells in the remaining area. Five buttons show or hide
 * groups of nodes: a click runs that group's setter, which stores the setting, updates the button,
 * changes the nodes' visibility and makes the label area stack again. Processors that are added or
 * removed are passed on to both label areas. The grid in turn tells both areas when its hovered
 * cell changes.
 */
#include "ui/views/PatchGridView.h"
#include "app/DataModule.h"
#include "app/SettingsFile.h"
#include "app/AppGlobals.h"
#include "app/SettingsKeys.h"
#include "engine/AudioCore.h"
#include "engine/Router.h"
#include "processors/ChainManager.h"
#include "processors/ProcessorManager.h"

namespace
{
    // Small symbols of the five groups: a socket with an arrow in or out, a chain box with an arrow in
    // or out, and a loudspeaker for the audio cues.
    const char* getIconSvg (const juce::String& name)
    {
        if (name == "hwInputs")
            return R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100"><g fill="none" stroke="#000000" stroke-width="6">
                      <circle cx="62" cy="50" r="26"/><path d="M8 50 L50 50 M36 36 L50 50 L36 64"/></g></svg>)";

        if (name == "hwOutputs")
            return R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100"><g fill="none" stroke="#000000" stroke-width="6">
                      <circle cx="38" cy="50" r="26"/><path d="M50 50 L92 50 M78 36 L92 50 L78 64"/></g></svg>)";

        if (name == "chainInputs")
            return R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100"><g fill="none" stroke="#000000" stroke-width="6">
                      <rect x="44" y="26" width="48" height="48" rx="6"/><path d="M8 50 L56 50 M42 36 L56 50 L42 64"/></g></svg>)";

        if (name == "chainOutputs")
            return R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100"><g fill="none" stroke="#000000" stroke-width="6">
                      <rect x="8" y="26" width="48" height="48" rx="6"/><path d="M44 50 L92 50 M78 36 L92 50 L78 64"/></g></svg>)";

        // Any name not matched above gets the loudspeaker, which is how "audioCues" finds its
        // symbol.
        return R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100"><g fill="#8fe954" stroke="#8fe954" stroke-width="6">
                  <path d="M14 38 L34 38 L58 16 L58 84 L34 62 L14 62 Z"/><path fill="none" d="M70 34 Q80 50 70 66 M80 24 Q96 50 80 76"/></g></svg>)";
    }

    void setUpButton (IconButton& button, const juce::String& iconName)
    {
        // Parsing the text and building the drawable can both yield null, and then no image is set
        // on the button.
        if (auto xml = juce::parseXML (getIconSvg (iconName)))
            if (auto drawable = juce::Drawable::createFromSVG (*xml))
                button.setImages (drawable.get(), nullptr, nullptr);

        button.setColour (IconButton::backgroundOnColourId, juce::Colour (0xff3b3b3b));
        button.getProperties().set ("test-id", button.getName());
    }
}

PatchGridView::PatchGridView (DataModule& dm)
    : sourceArea (patchGridSources, &dm),
      destinationArea (patchGridDestinations, &dm),
      xpointArea (&dm, sourceArea, destinationArea),
      showHwInputsButton ("showHwInputsButton", "Show the hardware inputs"),
      showHwOutputsButton ("showHwOutputsButton", "Show the hardware outputs"),
      showChainInputsButton ("showChainInputsButton", "Show the inputs of chains"),
      showChainOutputsButton ("showChainOutputsButton", "Show the outputs of chains"),
      showAudiocueOutputsButton ("showAudiocueOutputsButton", "Show the outputs from audio cues"),
      dataModule (&dm)
{
    setName ("PatchGridView");
    getProperties().set ("test-id", "PatchGridView");

    sourceArea.getProperties().set ("test-id", "patchGridSources");
    destinationArea.getProperties().set ("test-id", "patchGridDestinations");
    xpointArea.getProperties().set ("test-id", "patchGridCells");

    // Passing false leaves ownership with this view, because the areas are its members and must
    // not be deleted by the viewports.
    rowViewport.setViewedComponent (&sourceArea, false);
    columnViewport.setViewedComponent (&destinationArea, false);
    gridViewport.setViewedComponent (&xpointArea, false);

    // The rows follow the grid's vertical scrolling, the columns its horizontal scrolling, and back.
    rowViewport.linkVertically (gridViewport);
    columnViewport.linkHorizontally (gridViewport);
    gridViewport.linkVertically (rowViewport);
    gridViewport.linkHorizontally (columnViewport);

    // The arguments are vertical bar, horizontal bar, then vertical and horizontal scrolling
    // without a bar. The row pane thus shows the one vertical bar and the grid the one horizontal
    // bar, while the grid can still be scrolled both ways and the links carry the movement across.
    rowViewport.setScrollBarsShown (true, false, true, false);
    columnViewport.setScrollBarsShown (false, false, false, true);
    gridViewport.setScrollBarsShown (false, true, true, true);

    for (auto* viewport : { &rowViewport, &columnViewport, &gridViewport })
        addAndMakeVisible (viewport);

    auto& processors = dm.getProcessorManager();
    processors.addListener (this);
    processors.getChainManager().addListener (this);

    // The hardware nodes come first, followed by the engine's fixed processors, which are added by
    // hand below and do not wait for processorAdded.
    sourceArea.addHardwareNode();
    destinationArea.addHardwareNode();

    auto& core = dm.getAudioCore();
    // These three get a node on one side only: the LTC reader as a column that receives audio, the
    // cue engine and the listen processor as rows that send it.
    destinationArea.addProcessorNode (&core.getLtcReader());
    sourceArea.addProcessorNode (&core.getAudioCueEngine());
    sourceArea.addProcessorNode (&core.getListenProcessor());

    // One hover message serves both areas: the sources read the cell's y and the destinations its
    // x.
    xpointArea.addChangeListener (&sourceArea);
    xpointArea.addChangeListener (&destinationArea);

    setUpButton (showHwInputsButton, "hwInputs");
    setUpButton (showHwOutputsButton, "hwOutputs");
    setUpButton (showChainInputsButton, "chainInputs");
    setUpButton (showChainOutputsButton, "chainOutputs");
    setUpButton (showAudiocueOutputsButton, "audioCues");

    for (auto* button : { &showHwInputsButton, &showHwOutputsButton, &showChainInputsButton,
                          &showChainOutputsButton, &showAudiocueOutputsButton })
    {
        addAndMakeVisible (button);
        button->addListener (this);
    }

    setSize (800, 600);
    resized();

    // The stored settings are applied once the nodes and buttons exist. Each setter writes the
    // value it was given back to the settings, brings the button in line and stacks its area.
    setShowHardwareInputs (PatchGridLabelArea::isGroupShown (SettingsKeys::patchGridShowHWI));
    setShowHardwareOutputs (PatchGridLabelArea::isGroupShown (SettingsKeys::patchGridShowHWO));
    setShowChainInputs (PatchGridLabelArea::isGroupShown (SettingsKeys::patchGridShowChainIn));
    setShowChainOutputs (PatchGridLabelArea::isGroupShown (SettingsKeys::patchGridShowChainOut));
    setShowAudioCueOutputs (PatchGridLabelArea::isGroupShown (SettingsKeys::patchGridShowAudioCue));
}

PatchGridView::~PatchGridView()
{
    // Undoes the constructor's registrations while the areas and the grid still exist, so that no
    // message reaches a view that is half destroyed.
    auto& processors = dataModule->getProcessorManager();
    processors.getChainManager().removeListener (this);
    processors.removeListener (this);

    xpointArea.removeChangeListener (&sourceArea);
    xpointArea.removeChangeListener (&destinationArea);
}

//==============================================================================
void PatchGridView::show (IconButton& button, const juce::String& settingsKey, bool shouldShow)
{
    if (appSettings != nullptr)
        appSettings->setValue (settingsKey, shouldShow);

    // The toggle is inverted: a button that is on stands for a hidden group. No notification is
    // sent, since buttonClicked flips the stored setting and would undo the change just made.
    button.setToggleState (! shouldShow, juce::dontSendNotification);
}

void PatchGridView::showHardwareNode (PatchGridLabelArea& area, bool shouldShow)
{
    if (auto* node = area.getHardwareNode())
        node->setVisible (shouldShow);

    // Changing a node's visibility does not move its neighbours, so the area has to close or open
    // the gap itself.
    area.resized();
}

void PatchGridView::setShowHardwareInputs (bool shouldShow)
{
    show (showHwInputsButton, SettingsKeys::patchGridShowHWI, shouldShow);
    showHardwareNode (sourceArea, shouldShow);
}

void PatchGridView::setShowHardwareOutputs (bool shouldShow)
{
    show (showHwOutputsButton, SettingsKeys::patchGridShowHWO, shouldShow);
    showHardwareNode (destinationArea, shouldShow);
}

void PatchGridView::setShowChainInputs (bool shouldShow)
{
    show (showChainInputsButton, SettingsKeys::patchGridShowChainIn, shouldShow);
    // A chain's inputs receive audio, so they are columns in the destination area.
    destinationArea.setChainNodesVisible (shouldShow);
}

void PatchGridView::setShowChainOutputs (bool shouldShow)
{
    show (showChainOutputsButton, SettingsKeys::patchGridShowChainOut, shouldShow);
    // A chain's outputs send audio, so they are rows in the source area.
    sourceArea.setChainNodesVisible (shouldShow);
}

void PatchGridView::setShowAudioCueOutputs (bool shouldShow)
{
    show (showAudiocueOutputsButton, SettingsKeys::patchGridShowAudioCue, shouldShow);

    // The cue engine has a node among the sources and none among the destinations, so one area is
    // enough here.
    if (auto* node = sourceArea.findNode (AudioEngine::Router::audioCueEngineNodeId))
        node->setVisible (shouldShow);

    sourceArea.resized();
}

void PatchGridView::sortNodesByChainOrder()
{
    for (auto* area : { &sourceArea, &destinationArea })
    {
        // The sort must come first, as the layout places the nodes in array order.
        area->sortNodes();
        area->resized();
    }
}

//==============================================================================
void PatchGridView::buttonClicked (juce::Button* button)
{
    using Setter = void (PatchGridView::*) (bool);
    // Pairs each button with its setting and setter, so a new group needs an entry here as well as
    // its own button and setter.
    const std::tuple<juce::Button*, const juce::String&, Setter> groups[] =
    {
        { &showHwInputsButton,        SettingsKeys::patchGridShowHWI,      &PatchGridView::setShowHardwareInputs },
        { &showHwOutputsButton,       SettingsKeys::patchGridShowHWO,      &PatchGridView::setShowHardwareOutputs },
        { &showChainInputsButton,     SettingsKeys::patchGridShowChainIn,  &PatchGridView::setShowChainInputs },
        { &showChainOutputsButton,    SettingsKeys::patchGridShowChainOut, &PatchGridView::setShowChainOutputs },
        { &showAudiocueOutputsButton, SettingsKeys::patchGridShowAudioCue, &PatchGridView::setShowAudioCueOutputs },
    };

    for (auto& [groupButton, key, setter] : groups)
        if (groupButton == button)
            (this->*setter) (! PatchGridLabelArea::isGroupShown (key));
}

void PatchGridView::processorAdded (std::shared_ptr<VmProcessorBase> processor)
{
    // Plug-ins inside chains are no router nodes and get no row or column.
    if (processor == nullptr || dataModule->getAudioCore().getRouter().getNodeForId ((int) processor->getUid()) == nullptr)
        return;

    // The processor gets a row and a column whether or not it has channels on that side; a node
    // without channels still takes up one cell.
    sourceArea.addProcessorNode (processor.get());
    destinationArea.addProcessorNode (processor.get());
}

void PatchGridView::processorRemoved (VmProcessorBase& processor)
{
    // Both areas find their node through the processor's uid, so the call is harmless for an area
    // that has no node for it: it merely sorts.
    sourceArea.removeProcessorNode (&processor);
    destinationArea.removeProcessorNode (&processor);
}

//==============================================================================
void PatchGridView::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff1c1c20));
}

void PatchGridView::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto thickness = rowViewport.getScrollBarThickness();
    // The row pane is wider than its labels by one scroll bar, so the vertical bar sits beside the
    // texts and not over them.
    const auto l = labelSize + thickness;

    // The view fixes the thickness of each label area, while its length comes from the area's own
    // stacking. A changed thickness makes the area lay out its nodes again.
    sourceArea.setSize (labelSize, sourceArea.getHeight());
    destinationArea.setSize (destinationArea.getWidth(), labelSize);

    // Rows share the grid's height and columns share its left edge and width, which keeps labels
    // and cells aligned while they scroll together.
    rowViewport.setBounds (0, 0, l, h - labelSize);
    columnViewport.setBounds (l, h - labelSize, w - l, labelSize);
    gridViewport.setBounds (l, 0, w - l, h - labelSize);

    // The buttons fill the corner below the rows and left of the columns. Those for the source
    // groups run from left to right just under the row labels.
    showHwInputsButton.setBounds (0, rowViewport.getBottom() + 2, buttonSize, buttonSize);
    showChainOutputsButton.setBounds (showHwInputsButton.getRight() + 1, showHwInputsButton.getY(), buttonSize, buttonSize);
    showAudiocueOutputsButton.setBounds (showChainOutputsButton.getRight() + 1, showHwInputsButton.getY(), buttonSize, buttonSize);

    // The destination groups' buttons stand at the corner's right end, next to the columns. In a
    // view 600 high, the chain inputs button is at y 562 and the hardware outputs button above it
    // at 524.
    showChainInputsButton.setBounds (l - 38, h - 38, buttonSize, buttonSize);
    showHwOutputsButton.setBounds (showChainInputsButton.getX(), showChainInputsButton.getY() - 38, buttonSize, buttonSize);
}
