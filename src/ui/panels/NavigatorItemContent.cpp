/*
 * Shows one processor's states in its navigator row and lets the user switch them. Without the
 * mouse the row paints five small indicator squares; with it, five buttons take their place. A
 * click asks the processor to change, and the processor's state report then updates both the
 * buttons and the copied states that the squares are painted from. Images, buttons, colours and
 * states all share one index order: power, bypass, audio mute, MIDI mute, isolate. The row holds
 * its processor until the manager reports the removal, then lets go and stays inert.
 */
#include "ui/panels/NavigatorItemContent.h"

#include "app/DataModule.h"
#include "processors/MidiProperties.h"
#include "processors/PluginContainer.h"
#include "processors/ProcessorChain.h"
#include "processors/ProcessorManager.h"
#include "ui/look/ProcessorStateButtonSpecs.h"
#include "ui/panels/NavigatorImages.h"
#include "ui/plugins/PluginWindowManager.h"

namespace
{
    // The indicator squares' drawings, by state.
    constexpr const char* squareImageNames[] = { "Power", "BypassOn", "SpeakerMuted", "MidiMuted", "Isolate" };
}

// The processor must not be null, since its data module is read here. Members are initialised in
// the order of their declaration, so plugin and chain have to be declared before processor, which
// moves the argument away.
PluginNavigatorList::PluginNavigatorItem::NavigatorItemContent::NavigatorItemContent (std::shared_ptr<VmProcessorBase> processorToShow,
                                                                                    PluginWindowManager& windows)
    : plugin (std::dynamic_pointer_cast<PluginContainer> (processorToShow)),
      chain (std::dynamic_pointer_cast<ProcessorChain> (processorToShow)),
      processor (std::move (processorToShow)),
      isChain (chain != nullptr),
      windowManager (windows),
      dataModule (processor->getDataModule())
{
    setInterceptsMouseClicks (true, true);

    using Specs = ProcessorStateButtonSpecs;

    // The changes to these two specs are made on local copies and apply to this row's buttons
    // alone.
    auto view = Specs::get (Specs::State::view);
    view.name = "closeButton";
    auto isolate = Specs::get (Specs::State::isolate);
    isolate.tooltip = "Exclude this plugin from all automation";

    const std::pair<IconButton*, Specs::Spec> buttons[] =
    {
        { &powerButton, Specs::get (Specs::State::power) }, { &bypassButton, Specs::get (Specs::State::bypass) },
        { &audioMuteButton, Specs::get (Specs::State::audioMute) }, { &midiMuteButton, Specs::get (Specs::State::midiMute) },
        { &viewButton, view }, { &isolateButton, isolate }
    };

    for (const auto& [button, spec] : buttons)
    {
        Specs::apply (spec, *button, NavigatorImages::create);
        button->addListener (this);

        // Leaving the row from one of its buttons is reported by the button only.
        button->addMouseListener (this, false);
        addAndMakeVisible (*button);
    }

    powerButton.setComponentID ("navigator-item-power-button");
    viewButton.setComponentID ("navigator-item-view-button");

    for (auto* button : { &powerButton, &viewButton })
        button->getProperties().set ("test-id", button->getComponentID());

    // A chain has no plug-in window to open. Nothing here shows the button again, as
    // setStateButtonsVisible leaves it out.
    if (isChain)
        viewButton.setVisible (false);

    for (int i = 0; i < numStates; ++i)
        squareImages[i] = NavigatorImages::create (squareImageNames[i]);

    processor->addListener (this);
    windowManager.addChangeListener (this);
    dataModule.getProcessorManager().addListener (this);

    // Listeners hear of later changes only, so the present states are fetched once by hand.
    processingStateChanged (processor.get());
    setStateButtonsVisible (false);
}

PluginNavigatorList::PluginNavigatorItem::NavigatorItemContent::~NavigatorItemContent()
{
    dataModule.getProcessorManager().removeListener (this);
    unregisterFromProcessor();
}

// Shared by the destructor and processorRemoved; after the latter the processor is null and its
// part is skipped.
void PluginNavigatorList::PluginNavigatorItem::NavigatorItemContent::unregisterFromProcessor()
{
    if (processor != nullptr)
        processor->removeListener (this);

    windowManager.removeChangeListener (this);
}

// The index is not checked: it must lie between 0 and numStates - 1.
IconButton& PluginNavigatorList::PluginNavigatorItem::NavigatorItemContent::stateButton (int index)
{
    IconButton* buttons[] = { &powerButton, &bypassButton, &audioMuteButton, &midiMuteButton, &isolateButton };
    return *buttons[index];
}

void PluginNavigatorList::PluginNavigatorItem::NavigatorItemContent::setStateButtonsVisible (bool visible)
{
    for (int i = 0; i < numStates; ++i)
        stateButton (i).setVisible (visible);
}

//==============================================================================
void PluginNavigatorList::PluginNavigatorItem::NavigatorItemContent::mouseEnter (const juce::MouseEvent&)
{
    hover = true;
    setStateButtonsVisible (true);
    repaint();
}

void PluginNavigatorList::PluginNavigatorItem::NavigatorItemContent::mouseExit (const juce::MouseEvent& e)
{
    // The framework reports leaving also when the mouse moves onto one of the buttons.
    const auto position = e.getEventRelativeTo (this).getPosition();

    // The event may come from a button, hence the conversion to row coordinates. In a row of 200 x
    // 24, x from 3 to 197 and y from 3 to 21 still count as inside; a position in the thin rim
    // counts as having left.
    if (position.x >= 3 && position.x < getWidth() - 2 && position.y >= 3 && position.y < getHeight() - 2)
        return;

    hover = false;
    setStateButtonsVisible (false);
    repaint();
}

void PluginNavigatorList::PluginNavigatorItem::NavigatorItemContent::visibilityChanged()
{
    // The callback ignores its argument, so null will do; this brings the view button up to date
    // when the row appears or hides.
    changeListenerCallback (nullptr);
}

bool PluginNavigatorList::PluginNavigatorItem::NavigatorItemContent::hitTest (int x, int y)
{
    // The edges and the buttons belong to the controls; the middle of the row to the tree.
    if (y < 6 || y > getHeight() - 6 || x < 6)
        return true;

    if (viewButton.isVisible() && x < viewButton.getRight())
        return true;

    // Power is the leftmost state button, so everything right of its edge belongs to the controls.
    // Its bounds are set even while it is hidden, which keeps this test valid before the mouse
    // enters.
    return x > powerButton.getX();
}

void PluginNavigatorList::PluginNavigatorItem::NavigatorItemContent::paint (juce::Graphics& g)
{
    if (hover)
        return;

    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto d = 0.45f * h;
    const auto y = 0.5f * h - 1.0f;
    // The 5 stands for the number of squares and must follow numStates. In a row of 200 x 24, d is
    // 10.8, the first square starts at 139 and the last ends at 197.
    auto x = w - 2.0f - 5.0f * (d + 1.0f);

    const juce::uint32 onColours[] = { ProcessorStateButtonSpecs::onColour, ProcessorStateButtonSpecs::alertColour,
                                       ProcessorStateButtonSpecs::alertColour, ProcessorStateButtonSpecs::alertColour,
                                       ProcessorStateButtonSpecs::alertColour };

    // The drawing areas inside each square, as insets from its top-left corner and size reductions.
    struct Area { float dx, dy, dw, dh; };
    // One entry per state, in the shared order. For isolate with d = 10.8 the drawing becomes 6.8
    // wide and 4.8 high; in very low rows the sizes are held at zero rather than going negative.
    const Area areas[] = { { 2, 2, 4, 4 }, { 2, 2, 4, 4 }, { 3, 3, 6, 6 }, { 2, 2, 4, 4 }, { 2, 3, 4, 6 } };

    for (int i = 0; i < numStates; ++i, x += d + 1.0f)
    {
        g.setColour (juce::Colour (shownStates[i] ? onColours[i] : offSquareColour));
        g.fillRect (x, y, d, d);

        const auto& area = areas[i];

        if (squareImages[i] != nullptr)
            squareImages[i]->drawWithin (g, { x + area.dx, y + area.dy, juce::jmax (0.0f, d - area.dw), juce::jmax (0.0f, d - area.dh) },
                                         juce::RectanglePlacement::stretchToFit, 1.0f);
    }
}

void PluginNavigatorList::PluginNavigatorItem::NavigatorItemContent::resized()
{
    const auto h = getHeight();
    // For a row of 200 x 24, s is 14 and top is 4. Isolate then starts at x 183, and each button
    // before it 15 further left, down to power at 123.
    const auto s = (int) (0.7 * h - 2.0);
    const auto top = (h - s) / 2 - 1;

    // From the right: isolate, MIDI mute, audio mute, bypass, power.
    auto x = getWidth() - s - 3;

    for (int i = numStates; --i >= 0; x -= s + 1)
        stateButton (i).setBounds (x, top, s, s + 2);

    viewButton.setBounds (3, top, s, s);
}

// Button looks are not touched here; they follow from processingStateChanged.
void PluginNavigatorList::PluginNavigatorItem::NavigatorItemContent::buttonClicked (juce::Button* button)
{
    if (processor == nullptr)
        return;

    if (button == &powerButton)
        processor->toggleState (VmProcessorBase::enableProcessingControl);
    else if (button == &bypassButton)
        processor->toggleState (VmProcessorBase::bypassProcessingControl);
    else if (button == &audioMuteButton)
        processor->toggleState (VmProcessorBase::audioMuteControl);
    else if (button == &isolateButton)
        processor->toggleState (VmProcessorBase::isolateControl);
    else if (button == &midiMuteButton)
        processor->toggleState (VmProcessorBase::midiMuteControl, midiMutePress.asksForExclusive());
    else if (button == &viewButton && plugin != nullptr)
        windowManager.togglePluginWindow (processor->getUid());
}

void PluginNavigatorList::PluginNavigatorItem::NavigatorItemContent::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // Setting the toggle with a notification would count as a click and toggle the window again.
    if (plugin != nullptr)
        viewButton.setToggleState (plugin->isPluginWindowOpen(), juce::dontSendNotification);
}

void PluginNavigatorList::PluginNavigatorItem::NavigatorItemContent::processingStateChanged (VmProcessorBase*)
{
    if (processor == nullptr)
        return;

    // This order must match stateButton, the square images and the colours in paint.
    const bool states[] = { processor->isProcessingEnabled(), processor->isBypassed(), processor->isAudioMuted(),
                            processor->isMidiMuted(), processor->isIsolated() };

    for (int i = 0; i < numStates; ++i)
    {
        shownStates[i] = states[i];
        stateButton (i).setToggleState (states[i], juce::dontSendNotification);
    }

    repaint();
}

void PluginNavigatorList::PluginNavigatorItem::NavigatorItemContent::processorRemoved (VmProcessorBase& removed)
{
    if (processor == nullptr || &removed != processor.get())
        return;

    // Unregistering comes first because it needs the processor. Dropping all three pointers then
    // ends this row's share in its ownership, and the null checks elsewhere turn later clicks and
    // state reports into no-ops.
    unregisterFromProcessor();
    plugin.reset();
    chain.reset();
    processor.reset();
    dataModule.getProcessorManager().removeListener (this);
}
