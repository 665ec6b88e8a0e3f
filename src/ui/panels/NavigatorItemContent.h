#pragma once

#include "processors/ProcessorAddRemoveListener.h"
#include "processors/vmProcessorListener.h"
#include "ui/look/IconButton.h"
#include "ui/look/PressModifiers.h"
#include "ui/panels/PluginNavigatorItem.h"

class DataModule;

/**
    The controls over one navigator row: at the left a button that shows or hides the plug-in's window
    (not on chain rows), at the right five buttons that switch processing, bypass, audio mute, MIDI mute
    and isolate. The five buttons show while the mouse is over the row; otherwise five small squares show
    the same states. The middle of the row lets clicks through to the tree, so that rows are selected,
    double-clicked and dragged there.

    The buttons never change their own toggles: they follow the processor's state and the plug-in
    window manager. Message thread only.
*/
class PluginNavigatorList::PluginNavigatorItem::NavigatorItemContent  : public juce::Component,
                                                                      public juce::Button::Listener,
                                                                      public vmProcessorListener,
                                                                      public juce::ChangeListener,
                                                                      public ProcessorAddRemoveListener
{
public:
    NavigatorItemContent (std::shared_ptr<VmProcessorBase> processor, PluginWindowManager&);
    ~NavigatorItemContent() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void visibilityChanged() override;
    bool hitTest (int x, int y) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

    /** Recomputes the view button's toggle: on while the plug-in's window is open in the current view
        set. */
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    void processorChanged (VmProcessorBase*) override      {}
    void processingStateChanged (VmProcessorBase*) override;
    void processorRemoved (VmProcessorBase&) override;
    void processorAdded (std::shared_ptr<VmProcessorBase>) override {}

    bool isHovering() const noexcept                        { return hover; }

    static constexpr juce::uint32 offSquareColour = 0xff737373;

private:
    enum StateIndex { enabledState, bypassedState, audioMutedState, midiMutedState, isolatedState, numStates };

    void unregisterFromProcessor();
    IconButton& stateButton (int index);
    void setStateButtonsVisible (bool visible);

    std::shared_ptr<PluginContainer> plugin;
    std::shared_ptr<ProcessorChain> chain;
    std::shared_ptr<VmProcessorBase> processor;
    const bool isChain;
    PluginWindowManager& windowManager;
    DataModule& dataModule;

    IconButton powerButton { {}, {} }, bypassButton { {}, {} }, audioMuteButton { {}, {} },
               midiMuteButton { {}, {} }, viewButton { {}, {} }, isolateButton { {}, {} };
    PressModifiers midiMutePress { midiMuteButton };

    bool hover = false;
    bool shownStates[numStates] = {};
    std::unique_ptr<juce::Drawable> squareImages[numStates];

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NavigatorItemContent)
};
