#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_audio_processors/juce_audio_processors.h>

class GraphView;
class IOpinComp;
class VmProcessorBase;
namespace AudioEngine { class Router; }

/**
    One router node on the wire view's canvas: the processor's name and a label at the top, input pins
    down the left side and output pins down the right, each numbered. Dragged with the other selected
    boxes; its pop-up menu arranges the canvas's selection.
*/
class NodeBase  : public juce::Component
{
public:
    NodeBase (int nodeId, AudioEngine::Router&, GraphView&);
    ~NodeBase() override;

    enum MenuItems
    {
        arrangeVerticalItem = 9001,
        layoutOutputsItem = 9002
    };

    /** Looks the node's processor up in the router again; both pointers are null without the node. */
    virtual void updateProcessor();

    /** Rebuilds the pins from the processor's channels and sets the box height to fit them. */
    void updatePins();

    int getNodeId() const noexcept                              { return nodeId; }
    juce::AudioProcessor* getProcessor() const noexcept         { return processor; }
    VmProcessorBase* getEngineProcessor() const noexcept        { return engineProcessor; }

    const juce::OwnedArray<IOpinComp>& getInputPins() const noexcept   { return inputPins; }
    const juce::OwnedArray<IOpinComp>& getOutputPins() const noexcept  { return outputPins; }

    /** The pin of that channel (4096 = MIDI) on one side, or null. */
    IOpinComp* findPin (int channel, bool isInput) const;

    void setLabel (const juce::String& newLabel)                { label = newLabel; repaint(); }
    const juce::String& getLabel() const noexcept               { return label; }

    /** Set by the canvas from its selection. */
    void setSelected (bool shouldBeSelected);
    bool isSelected() const noexcept                            { return selected; }

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void moved() override;

    virtual void addMenuItems (juce::PopupMenu&);
    virtual void handleMenuResult (int itemId);

protected:
    static constexpr int pinSize = 26;
    static constexpr int pinTop = 17;
    static constexpr int extraHeight = 24;
    static constexpr int boxWidth = 180;
    static constexpr float labelColumnFactor = 1.4f;
    static constexpr float pinStepFactor = 0.65f;

    static int getLabelColumnWidth() noexcept   { return juce::roundToInt (pinSize * labelColumnFactor); }
    static int getPinY (int index) noexcept     { return pinTop + juce::roundToInt (pinSize * index * pinStepFactor); }

    juce::AudioProcessor* processor = nullptr;
    VmProcessorBase* engineProcessor = nullptr;
    AudioEngine::Router& router;
    const int nodeId;
    GraphView& canvas;

private:
    void arrangeVertical();

    juce::OwnedArray<IOpinComp> inputPins, outputPins;
    juce::ComponentDragger dragger;
    juce::Point<int> lastPosition;
    juce::String label;
    bool hasInputs = true, hasOutputs = true, selected = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NodeBase)
};
