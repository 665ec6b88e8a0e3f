#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class GraphView;
namespace AudioEngine { class Router; }

/**
    One router connection drawn as a curve with an arrowhead between two pins of the wire view. Dragged
    by its middle it leaves the router and the end nearer the mouse comes loose (see GraphView).
*/
class ConnectorComponent  : public juce::Component
{
public:
    ConnectorComponent (AudioEngine::Router&, GraphView&);

    void setInput (int nodeId, int channel);
    void setOutput (int nodeId, int channel);

    int getSourceNode() const noexcept      { return sourceNode; }
    int getDestNode() const noexcept        { return destNode; }
    int getSourceChannel() const noexcept   { return sourceChannel; }
    int getDestChannel() const noexcept     { return destChannel; }

    bool isMidi() const noexcept;
    bool matches (int srcNode, int srcChannel, int dstNode, int dstChannel) const noexcept;

    /** The loose end's point in canvas coordinates, used while no pin holds it. */
    void setLooseEnd (juce::Point<float> canvasPoint);

    void update();
    void resizeToFit();

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    bool hitTest (int x, int y) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    /** A press this close to a pin centre goes to the pin. */
    static constexpr float pinGrabDistance = 7.0f;

private:
    juce::Point<float> getPinCentre (bool sourceEnd) const;
    void updateTestId();

    int sourceNode = 0, destNode = 0, sourceChannel = 0, destChannel = 0;
    AudioEngine::Router& router;
    juce::Point<float> sourceEnd, destEnd;
    juce::Path linePath, hitPath;
    bool dragging = false;
    GraphView& canvas;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ConnectorComponent)
};
