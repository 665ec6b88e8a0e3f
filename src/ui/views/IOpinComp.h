#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class GraphView;

/**
    One pin of a wire-view box: an input or output channel of its node, or the node's MIDI stream
    (channel 4096). Pressing it starts a wire with the other end loose.
*/
class IOpinComp  : public juce::Component
{
public:
    IOpinComp (GraphView&, int nodeId, int channel, int index, bool isInput);

    int getNodeId() const noexcept      { return nodeId; }
    int getChannel() const noexcept     { return channel; }
    bool isInputPin() const noexcept    { return isInput; }
    bool isMidiPin() const noexcept     { return index == midiIndex; }

    static constexpr int midiIndex = 4096;

    void paint (juce::Graphics&) override;
    void resized() override {}
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    GraphView& canvas;
    const int channel, nodeId, index;
    const bool isInput;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IOpinComp)
};
