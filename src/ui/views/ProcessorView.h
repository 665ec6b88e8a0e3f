/*
 * Declares a wire-view box that listens to its processor, its own buttons and the plug-in window
 * manager.
 */
#pragma once

#include "processors/vmProcessorListener.h"
#include "ui/look/IconButton.h"
#include "ui/look/PressModifiers.h"
#include "ui/views/NodeBase.h"

class PluginContainer;
class PluginWindowManager;
class ProcessorChain;

/**
    The wire-view box of a chain or of a plug-in outside chains, with buttons for its processing, bypass,
    mute, options, editor window and isolate states.
*/
class ProcessorView  : public NodeBase,
                       public vmProcessorListener,
                       public juce::Button::Listener,
                       public juce::ChangeListener
{
public:
    ProcessorView (VmProcessorBase& processor, AudioEngine::Router&, GraphView&);
    ~ProcessorView() override;

    /* The argument is ignored; the state is read from engineProcessor. The constructor also calls
       this to set the first button states. */
    void processorChanged (VmProcessorBase*) override;
    void processorChannelsChanged (VmProcessorBase*) override;
    void processorNameChanged (VmProcessorBase*) override;
    void processingStateChanged (VmProcessorBase*) override {}
    void buttonClicked (juce::Button*) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    /* Call this when the node's processor may have been replaced; it moves the listener and
       refreshes plugin and chain. */
    void updateProcessor() override;

private:
    IconButton powerButton, bypassButton, audioMuteButton, midiMuteButton, optionsButton, viewPluginButton, isolateButton;
    /* Refers to midiMuteButton, so it must stay declared after the buttons. */
    PressModifiers midiMutePress { midiMuteButton };
    /* plugin and chain are engineProcessor cast to its concrete type, null when it is not of that
       type. Neither is owned. */
    PluginContainer* plugin = nullptr;
    ProcessorChain* chain = nullptr;
    PluginWindowManager* windowManager = nullptr;
    /* The processor this view is registered with, kept apart from engineProcessor so that the
       right one is unregistered. */
    VmProcessorBase* listenedTo = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProcessorView)
};
