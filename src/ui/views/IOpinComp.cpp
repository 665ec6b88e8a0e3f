/*
 * Draws one pin and passes its mouse events to the canvas, which owns the wire being dragged; the
 * pin keeps no drag state itself.
 */
#include "ui/views/IOpinComp.h"

#include "ui/views/GraphView.h"

IOpinComp::IOpinComp (GraphView& g, int node, int ch, int idx, bool input)
    : canvas (g), channel (ch), nodeId (node), index (idx), isInput (input)
{
    // Channels count from zero, so input channel 0 is named "In 1".
    setName (juce::String (isInput ? "In " : "Out ") + (isMidiPin() ? juce::String ("M") : juce::String (channel + 1)));
    getProperties().set ("test-id", "wire-pin-" + juce::String (nodeId) + (isInput ? "-in-" : "-out-") + juce::String (channel));
}

void IOpinComp::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    const juce::Rectangle<float> circle (w / 4.0f, h / 4.0f, w / 2.0f, h / 2.0f);

    g.setColour (juce::Colour (isMidiPin() ? 0xFFF53FD6 : (isInput ? 0xFF25A7FC : 0xFFFCA525)));
    g.fillEllipse (circle);
    g.setColour (juce::Colours::black);
    g.drawEllipse (circle, 1.0f);
}

void IOpinComp::mouseDown (const juce::MouseEvent& e)
{
    // The pressed pin fixes one end: an input pin is the wire's destination, an output pin its
    // source. The loose end starts with the same channel number.
    if (isInput)
        canvas.beginConnectorDrag (0, channel, nodeId, channel, e);
    else
        canvas.beginConnectorDrag (nodeId, channel, 0, channel, e);
}

void IOpinComp::mouseDrag (const juce::MouseEvent& e)
{
    canvas.dragConnector (e);
}

void IOpinComp::mouseUp (const juce::MouseEvent& e)
{
    canvas.endDraggingConnector (e);
}
