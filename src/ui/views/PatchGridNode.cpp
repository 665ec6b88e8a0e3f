/*
 * Draws a label node and reacts to its processor's changes. A change in channels makes the parent
 * area stack its nodes again and refreshes the copied buses layout, from which the paint methods
 * take their labels; a change of name just repaints. Subclasses provide the texts, the colour and
 * the channel count.
 */
#include "ui/views/PatchGridNode.h"
#include "processors/VmProcessorBase.h"

namespace
{
    const juce::Colour nodeBackground (0xff3b3b3b);
    const juce::Colour highlightColour (0xff379bc0);
    const juce::Colour separatorColour (0xffd3d3d3);
}

PatchGridNode::PatchGridNode (int id, int nodeSide, AudioCore* core)
    : nodeId (id), side (nodeSide), audioCore (core)
{
    setSize (cellSize, cellSize);
    getProperties().set ("test-id", juce::String (side == patchGridSources ? "patch-row-" : "patch-column-") + juce::String (nodeId));
}

void PatchGridNode::processorChannelsChanged (VmProcessorBase*)
{
    // Stacking uses the live channel count and not the copied layout, so it can run before the
    // copy is renewed. The repaint then sees both.
    layOutParent();

    if (auto* processor = getProcessor())
        busesLayout = processor->getBusesLayout();

    repaint();
}

void PatchGridNode::processorNameChanged (VmProcessorBase*)
{
    repaint();
}

void PatchGridNode::layOutParent()
{
    // A node that has not been added to an area yet has no parent to lay out.
    if (auto* parent = getParentComponent())
        parent->resized();
}

void PatchGridNode::paint (juce::Graphics& g)
{
    g.fillAll (nodeBackground);
    g.setColour (juce::Colours::black);
    g.drawRect (getLocalBounds());

    if (side == patchGridSources)
        paintRows (g);
    else
        paintColumns (g);

    // Cleared last, because the row and column painting above still reads it.
    highlightOffset = -1;
}

void PatchGridNode::paintRows (juce::Graphics& g)
{
    const auto w = getWidth();

    if (highlightOffset >= 0)
    {
        g.setColour (highlightColour);
        // Filled before the strip, frames and texts so that they stay visible on top of it.
        g.fillRect (0, highlightOffset, w, cellSize);
    }

    g.setColour (getColour());
    g.fillRect (0, 0, stripWidth, getHeight() - 1);

    // The text inset is 5 pixels but shrinks in a very narrow node: a width of 20 leaves 2 beside
    // the strip, so the inset is 2.
    const auto margin = juce::jmin (w - stripWidth, 5);
    g.setFont (15.0f);
    int k = 0;

    for (int b = 0; b < busesLayout.outputBuses.size(); ++b)
    {
        // The channel c restarts with each bus while k runs on through all of them. With two
        // stereo buses, the second bus's channel 0 is drawn at k = 2, which is y 50.
        for (int c = 0; c < busesLayout.outputBuses.getReference (b).size(); ++c, ++k)
        {
            g.setColour (juce::Colours::black);
            g.drawRect (stripWidth, cellSize * k, w - stripWidth, cellSize);
            g.setColour (juce::Colours::white);
            g.drawText (getChannelName (c, b, false), stripWidth + margin, cellSize * k,
                        w - stripWidth - margin, cellSize, juce::Justification::centredLeft, true);
        }
    }

    g.setColour (separatorColour);
    g.fillRect (0, 0, w - 1, 1);
}

void PatchGridNode::paintColumns (juce::Graphics& g)
{
    const auto h = getHeight();

    if (highlightOffset >= 0)
    {
        g.setColour (highlightColour);
        g.fillRect (highlightOffset, 0, cellSize, h);
    }

    g.setColour (getColour());
    // Columns carry their colour strip along the bottom edge, where rows have it on the left.
    g.fillRect (1, h - stripWidth, getWidth() - 2, stripWidth);
    g.setColour (separatorColour);
    g.fillRect (0, 0, 1, h);

    const auto margin = juce::jmin (h - stripWidth, 5);
    g.setFont (15.0f);
    int k = 0;

    for (int b = 0; b < busesLayout.inputBuses.size(); ++b)
    {
        for (int c = 0; c < busesLayout.inputBuses.getReference (b).size(); ++c, ++k)
        {
            const auto x = cellSize * k;
            g.setColour (juce::Colours::black);
            g.drawRect (x, 0, cellSize, h - stripWidth);

            // A quarter turn clockwise: the text runs downwards from the column's top.
            juce::Graphics::ScopedSaveState state (g);
            g.addTransform (juce::AffineTransform::rotation (juce::MathConstants<float>::halfPi));
            g.setColour (juce::Colours::white);
            // After the turn a point (x, y) lands at (-y, x) on screen. For k = 2, x is 50 and the
            // box runs from y -75 to -50, which covers screen columns 50 to 75. The saved state
            // undoes the turn before the next label.
            g.drawText (getChannelName (c, b, true), margin, -x - cellSize, h - stripWidth - margin, cellSize,
                        juce::Justification::centredLeft, true);
        }
    }
}
