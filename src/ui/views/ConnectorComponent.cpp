/*
 * Draws a wire between two pins on the graph canvas and lets the mouse pull one end loose. Each
 * end is a node id and a channel, and id 0 marks a loose end that sits at a stored point. When a
 * pin has moved, update() leads through resizeToFit() to resized(), which rebuilds the paths that
 * painting and hit testing share. A drag first removes the connection from the router, then hands
 * the gesture to the canvas.
 */
#include "ui/views/ConnectorComponent.h"

#include "engine/Router.h"
#include "ui/views/GraphView.h"
#include "ui/views/IOpinComp.h"
#include "ui/views/NodeBase.h"

ConnectorComponent::ConnectorComponent (AudioEngine::Router& r, GraphView& g)
    : router (r), canvas (g)
{
    setAlwaysOnTop (true);
}

void ConnectorComponent::setInput (int nodeId, int channel)
{
    if (nodeId != sourceNode || channel != sourceChannel)
    {
        sourceNode = nodeId;
        sourceChannel = channel;
        updateTestId();
        update();
    }
}

void ConnectorComponent::setOutput (int nodeId, int channel)
{
    if (nodeId != destNode || channel != destChannel)
    {
        destNode = nodeId;
        destChannel = channel;
        updateTestId();
        update();
    }
}

void ConnectorComponent::updateTestId()
{
    getProperties().set ("test-id", "wire-" + juce::String (sourceNode) + "-" + juce::String (sourceChannel)
                                        + "-" + juce::String (destNode) + "-" + juce::String (destChannel));
}

// One MIDI end is enough, so a wire that is still loose at the other end already gets the MIDI
// colour.
bool ConnectorComponent::isMidi() const noexcept
{
    return sourceChannel == AudioEngine::Router::midiChannelIndex || destChannel == AudioEngine::Router::midiChannelIndex;
}

bool ConnectorComponent::matches (int srcNode, int srcChannel, int dstNode, int dstChannel) const noexcept
{
    return sourceNode == srcNode && sourceChannel == srcChannel && destNode == dstNode && destChannel == dstChannel;
}

// Only stores the point. update() cannot notice it, because getPinCentre() returns this same value
// for a loose end, so resizeToFit() must follow to redraw the wire. If both ids are 0, the source
// end moves.
void ConnectorComponent::setLooseEnd (juce::Point<float> canvasPoint)
{
    if (sourceNode == 0)
        sourceEnd = canvasPoint;
    else
        destEnd = canvasPoint;
}

juce::Point<float> ConnectorComponent::getPinCentre (bool atSource) const
{
    const auto nodeId = atSource ? sourceNode : destNode;

    if (nodeId != 0)
        if (auto* node = canvas.findNode (nodeId))
            if (auto* pin = node->findPin (atSource ? sourceChannel : destChannel, ! atSource))
                return (node->getPosition() + pin->getPosition()).toFloat()
                         + juce::Point<float> ((float) pin->getWidth() / 2.0f, (float) pin->getHeight() / 2.0f);

    // A loose end, or one whose node or pin is not found, stays at its last stored point.
    return atSource ? sourceEnd : destEnd;
}

void ConnectorComponent::update()
{
    if (getPinCentre (true) != sourceEnd || getPinCentre (false) != destEnd)
        resizeToFit();
}

void ConnectorComponent::resizeToFit()
{
    const auto p1 = getPinCentre (true), p2 = getPinCentre (false);
    // The 4-pixel margin keeps a straight wire from collapsing to zero width: from (100, 50) to
    // (100, 150) the bounds are 96, 46, 8, 108.
    const juce::Rectangle<int> newBounds ((int) juce::jmin (p1.x, p2.x) - 4, (int) juce::jmin (p1.y, p2.y) - 4,
                                          (int) std::abs (p1.x - p2.x) + 8, (int) std::abs (p1.y - p2.y) + 8);

    // Setting equal bounds would not trigger resized(), yet the ends can swap sides within the
    // same box, so the paths are then rebuilt directly.
    if (newBounds != getBounds())
        setBounds (newBounds);
    else
        resized();

    repaint();
}

void ConnectorComponent::resized()
{
    sourceEnd = getPinCentre (true);
    destEnd = getPinCentre (false);

    const auto origin = getPosition().toFloat();
    const auto p1 = sourceEnd - origin, p2 = destEnd - origin;

    juce::Path curve;
    curve.startNewSubPath (p1);
    // The control points lie straight below the start and straight above the end of a downward
    // wire, so it leaves and arrives vertically. From (4, 4) to (104, 204) they are (4, 70) and
    // (104, 136).
    curve.cubicTo (p1.x, p1.y + 0.33f * (p2.y - p1.y), p2.x, p1.y + 0.66f * (p2.y - p1.y), p2.x, p2.y);

    hitPath.clear();
    // Wider than the 2.5-pixel line that is drawn, so the wire is easier to grab.
    juce::PathStrokeType (8.0f).createStrokedPath (hitPath, curve);

    linePath.clear();
    juce::PathStrokeType (2.5f).createStrokedPath (linePath, curve);

    juce::Path arrow;
    arrow.addTriangle (-4.0f, 5.0f, -4.0f, -5.0f, 4.0f, 0.0f);
    // The arrow is modelled pointing right. A wire straight down gives atan2 (0, dy) = 0 and a
    // quarter turn, which points it down; a wire to the right gives angle 0.
    const auto angle = juce::MathConstants<float>::halfPi - std::atan2 (p2.x - p1.x, p2.y - p1.y);
    arrow.applyTransform (juce::AffineTransform::rotation (angle).translated ((p1 + p2) / 2.0f));
    linePath.addPath (arrow);
    linePath.setUsingNonZeroWinding (true);
}

void ConnectorComponent::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (isMidi() ? 0xFFF53FD6 : 0xFF65D7E7));
    g.fillPath (linePath);
}

bool ConnectorComponent::hitTest (int x, int y)
{
    const auto point = getPosition() + juce::Point<int> (x, y);

    // A wire leaving a pin passes over its neighbours; a press on any pin belongs to that pin, or a
    // drag meant to start a wire there would pull this one off its pin and delete its connection.
    return hitPath.contains ((float) x, (float) y)
        && point.toFloat().getDistanceFrom (getPinCentre (true)) > pinGrabDistance
        && point.toFloat().getDistanceFrom (getPinCentre (false)) > pinGrabDistance
        && canvas.findPinAt (point) == nullptr;
}

//==============================================================================
void ConnectorComponent::mouseDown (const juce::MouseEvent&)
{
    dragging = false;
}

void ConnectorComponent::mouseDrag (const juce::MouseEvent& e)
{
    if (dragging)
    {
        canvas.dragConnector (e);
        return;
    }

    if (! e.mouseWasDraggedSinceMouseDown())
        return;

    // The connection goes only once the mouse has really moved, so a plain click leaves it alone.
    dragging = true;
    router.removeConnection ({ sourceNode, sourceChannel, destNode, destChannel }, false);

    const auto pos = e.getEventRelativeTo (&canvas).position;
    const auto toSource = pos.getDistanceFrom (getPinCentre (true));
    const auto toDest = pos.getDistanceFrom (getPinCentre (false));

    // The end nearer the mouse comes loose and the other keeps its node. At 20 pixels from the
    // source and 90 from the destination, the source id becomes 0; a tie frees the destination.
    if (toDest > toSource)
        canvas.beginConnectorDrag (0, sourceChannel, destNode, destChannel, e);
    else
        canvas.beginConnectorDrag (sourceNode, sourceChannel, 0, destChannel, e);
}

void ConnectorComponent::mouseUp (const juce::MouseEvent& e)
{
    if (dragging)
        canvas.endDraggingConnector (e);
}
