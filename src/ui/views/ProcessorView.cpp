/*
 * Shows one processor's state on a row of buttons and sends clicks back to that processor, its
 * chain or the plug-in window manager. Clicks do not set the buttons' toggle states;
 * processorChanged() reads them from the processor, and runs on processor callbacks and on window
 * manager changes. updateProcessor() keeps the listener registration and the plugin and chain
 * pointers in step with NodeBase's engineProcessor, so it has to run before anything that depends
 * on them.
 */
#include "ui/views/ProcessorView.h"

#include "app/DataModule.h"
#include "processors/ChainManager.h"
#include "processors/PluginContainer.h"
#include "processors/ProcessorChain.h"
#include "processors/ProcessorManager.h"
#include "processors/VmProcessorBase.h"
#include "ui/look/ProcessorStateButtonSpecs.h"
#include "ui/panels/NavigatorImages.h"
#include "ui/plugins/PluginOptionsMenu.h"
#include "ui/plugins/PluginWindowManager.h"
#include "ui/shell/UiComponent.h"
#include "ui/views/GraphView.h"
#include "ui/views/WireViewImages.h"

ProcessorView::ProcessorView (VmProcessorBase& p, AudioEngine::Router& r, GraphView& g)
    : NodeBase ((int) p.getUid(), r, g),
      powerButton ({}, {}), bypassButton ({}, {}), audioMuteButton ({}, {}), midiMuteButton ({}, {}),
      optionsButton ({}, {}), viewPluginButton ({}, {}), isolateButton ({}, {})
{
    // Stays null when there is no main UI component, hence the null checks wherever it is used.
    if (auto* main = UiComponent::of (g.getDataModule()))
        windowManager = &main->getPluginWindowManager();

    // NodeBase's constructor cannot reach this override, so it is called here. It sets plugin,
    // which decides below whether the view button is shown.
    ProcessorView::updateProcessor();

    using State = ProcessorStateButtonSpecs::State;

    const std::pair<IconButton*, State> buttons[] =
    {
        { &powerButton, State::power }, { &bypassButton, State::bypass }, { &audioMuteButton, State::audioMute },
        { &midiMuteButton, State::midiMute }, { &optionsButton, State::options }, { &viewPluginButton, State::view },
        { &isolateButton, State::isolate }
    };

    // The loop gives every button its standard images and makes it visible, so the exceptions for
    // the options and view buttons must come after it.
    for (const auto& [button, state] : buttons)
    {
        const auto spec = ProcessorStateButtonSpecs::get (state);
        ProcessorStateButtonSpecs::apply (spec, *button, NavigatorImages::create);
        button->getProperties().set ("test-id", spec.name);
        button->addListener (this);
        addAndMakeVisible (*button);
    }

    // The options button has the wire view's own cogwheel.
    optionsButton.setImages (WireViewImages::create ("Options").get(), nullptr, nullptr);

    // Chains have no editor window.
    viewPluginButton.setVisible (plugin != nullptr);

    if (windowManager != nullptr)
        windowManager->addChangeListener (this);

    processorChanged (engineProcessor);
}

ProcessorView::~ProcessorView()
{
    // listenedTo is the processor this view actually registered with, whatever engineProcessor is
    // now. It is a raw pointer, so that processor must still exist here.
    if (listenedTo != nullptr)
        listenedTo->removeListener (this);

    if (windowManager != nullptr)
        windowManager->removeChangeListener (this);
}

void ProcessorView::updateProcessor()
{
    NodeBase::updateProcessor();

    // Registers only when the processor really differs, so repeated calls do not add the listener
    // twice. When engineProcessor is null the old registration stays, while both casts below give
    // null.
    if (engineProcessor != nullptr && engineProcessor != listenedTo)
    {
        if (listenedTo != nullptr)
            listenedTo->removeListener (this);

        listenedTo = engineProcessor;
        listenedTo->addListener (this);
    }

    plugin = dynamic_cast<PluginContainer*> (engineProcessor);
    chain = dynamic_cast<ProcessorChain*> (engineProcessor);
}

//==============================================================================
void ProcessorView::processorChanged (VmProcessorBase*)
{
    if (engineProcessor == nullptr)
        return;

    // Without dontSendNotification, each update would arrive in buttonClicked() and toggle the
    // processor again.
    powerButton.setToggleState (engineProcessor->isProcessingEnabled(), juce::dontSendNotification);
    bypassButton.setToggleState (engineProcessor->isBypassed(), juce::dontSendNotification);
    audioMuteButton.setToggleState (engineProcessor->isAudioMuted(), juce::dontSendNotification);
    midiMuteButton.setToggleState (engineProcessor->isMidiMuted(), juce::dontSendNotification);
    isolateButton.setToggleState (engineProcessor->isIsolated(), juce::dontSendNotification);

    if (plugin != nullptr)
        viewPluginButton.setToggleState (plugin->isPluginWindowOpen(), juce::dontSendNotification);
}

void ProcessorView::processorChannelsChanged (VmProcessorBase*)
{
    updatePins();
}

void ProcessorView::processorNameChanged (VmProcessorBase*)
{
    repaint();
}

void ProcessorView::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // The window manager's message carries no detail, so the whole button state is read again,
    // including whether the editor window is open.
    processorChanged (engineProcessor);
}

void ProcessorView::buttonClicked (juce::Button* button)
{
    auto* p = engineProcessor;

    if (p == nullptr)
        return;

    if (button == &powerButton)
        p->toggleState (VmProcessorBase::enableProcessingControl);
    else if (button == &bypassButton)
        p->toggleState (VmProcessorBase::bypassProcessingControl);
    else if (button == &audioMuteButton)
        p->toggleState (VmProcessorBase::audioMuteControl);
    else if (button == &midiMuteButton)
    {
        // Also passes on whether the press asked for an exclusive mute, as noted by midiMutePress.
        p->toggleState (VmProcessorBase::midiMuteControl, midiMutePress.asksForExclusive());
    }
    else if (button == &viewPluginButton)
    {
        if (plugin != nullptr && windowManager != nullptr)
            windowManager->togglePluginWindow (p->getUid());
    }
    else if (button == &optionsButton)
    {
        // A chain opens its settings window, looked up by uid through the chain manager; a plug-in
        // gets a popup menu at this box.
        if (chain != nullptr)
            canvas.getDataModule().getProcessorManager().getChainManager().showSettingsWindowForChain (p->getUid());
        else if (plugin != nullptr)
            PluginOptionsMenu (plugin->getDataModule(), plugin->getUid()).show (*this);
    }
    else if (button == &isolateButton)
    {
        // A chain goes through setIsolateAll() with the opposite of its present state, rather than
        // toggling its own control alone.
        if (chain != nullptr)
            chain->setIsolateAll (! chain->isIsolated());
        else
            p->toggleState (VmProcessorBase::isolateControl);
    }
}

//==============================================================================
void ProcessorView::mouseDown (const juce::MouseEvent& e)
{
    NodeBase::mouseDown (e);

    if (windowManager != nullptr && engineProcessor != nullptr)
        windowManager->selectProcessor (engineProcessor->getUid());
}

void ProcessorView::mouseDoubleClick (const juce::MouseEvent&)
{
    // Double-clicking a chain does nothing, since plugin is null for it.
    if (plugin != nullptr && windowManager != nullptr)
        windowManager->togglePluginWindow (plugin->getUid());
}

void ProcessorView::paint (juce::Graphics& g)
{
    NodeBase::paint (g);

    // Drawn after the base class so that the frame lies on top of the box. The selection is read
    // from the processor; this view keeps no copy.
    if (engineProcessor != nullptr && engineProcessor->isSelected())
    {
        g.setColour (juce::Colour (0xFF379BC0));
        g.drawRect (2, 2, getWidth() - 4, getHeight() - 4, 2);
    }
}

void ProcessorView::resized()
{
    NodeBase::resized();

    // Leaves 36 pixels free on each side and splits the rest into four columns. For a width of
    // 200, step is (200 - 72 - 10) / 4 = 29 and the buttons are 28 pixels square, at x = 42, 71,
    // 100 and 129. The second row starts at y = 67.
    constexpr int c = 36, left = c + 6, firstRow = 38;
    const auto step = (getWidth() - 2 * c - 10) / 4;
    const auto size = step - 1;

    powerButton.setBounds (left, firstRow, size, size);
    bypassButton.setBounds (left + step, firstRow, size, size);
    audioMuteButton.setBounds (left + 2 * step, firstRow, size, size);
    midiMuteButton.setBounds (left + 3 * step, firstRow, size, size);

    const auto secondRow = step + firstRow;
    optionsButton.setBounds (left, secondRow, size, size);
    viewPluginButton.setBounds (left + step, secondRow, size, size);
    // A chain has no view button, so isolate moves into that slot: x = 71 instead of 100 at width
    // 200.
    isolateButton.setBounds (plugin != nullptr ? left + 2 * step : left + step, secondRow, size, size);
}
