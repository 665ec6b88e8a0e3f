#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "processors/vmProcessorListener.h"
#include "ui/look/IconButton.h"
#include "ui/look/PressModifiers.h"
#include "ui/panels/LevelMeter.h"
#include "ui/shell/PassMouseLabel.h"

class PluginContainer;
class PluginUIWindow;
class PluginWindowManager;

/**
    The bar in a plug-in's header window: the plug-in's name (a double click renames it), an information
    line, input and output meters, and buttons for the processing states (power, bypass, audio mute,
    MIDI mute, isolate), the options menu and closing the windows.

    It follows the plug-in as a processor listener and takes its width from the plug-in window below
    it: one row 33 high when that is wider than 349 pixels, else two rows 66 high, or one row 16 high
    when the plug-in's buttons are hidden; 400 x 100 without a plug-in window. It accepts plug-in
    snapshot rows dragged onto it. Its own area passes clicks on to the header window, which drags and
    selects. Message thread only.
*/
class PluginHeaderComponent  : public juce::Component,
                               private juce::Button::Listener,
                               public juce::DragAndDropTarget,
                               private vmProcessorListener,
                               private juce::ComponentListener,
                               private juce::Label::Listener
{
public:
    PluginHeaderComponent (PluginUIWindow* pluginWindow, std::shared_ptr<PluginContainer> processor,
                           PluginWindowManager& windowManager);
    ~PluginHeaderComponent() override;

    /** 16 in the minimal view, 66 with two rows, else 33. */
    int getBarHeight() const noexcept               { return barHeight; }
    bool usesTwoRows() const noexcept               { return twoRows; }
    bool isMinimalView() const noexcept             { return minimalView; }

    LevelMeter& getInputMeter() noexcept           { return inputMeter; }
    LevelMeter& getOutputMeter() noexcept          { return outputMeter; }

    //==============================================================================
    bool isInterestedInDragSource (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void buttonClicked (juce::Button*) override;
    void labelTextChanged (juce::Label*) override;

    void processorChanged (VmProcessorBase*) override;
    void processorNameChanged (VmProcessorBase*) override;
    void processingStateChanged (VmProcessorBase*) override;

    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;

    void applySizeRule();
    void showStateControls (bool shouldShow);
    void closeWindows();

    int barHeight = 33;
    PluginUIWindow* pluginWindow = nullptr;
    std::shared_ptr<PluginContainer> processor;
    PluginWindowManager& windowManager;
    const float scale;
    bool twoRows = false;
    bool minimalView = false;

    // The header's short meters show coarse steps.
    static constexpr int meterSteps = 8;
    LevelMeter inputMeter { true }, outputMeter { false };
    PassMouseLabel nameLabel { "plugNameLabel", "Plugin Name" };
    juce::Label typeLabel { "typeLabel", "Plugin Type 1.0" };
    IconButton powerButton { {}, {} }, bypassButton { {}, {} }, audioMuteButton { {}, {} }, midiMuteButton { {}, {} };
    PressModifiers midiMutePress { midiMuteButton };
    IconButton closeButton { "closeButton", "Close the editor window" };
    IconButton optionsButton { {}, {} }, isoButton { {}, {} };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginHeaderComponent)
};
