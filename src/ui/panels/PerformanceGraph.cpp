/*
 * Samples the tracker's load on a timer into a ring buffer that paint unrolls into a closed shape,
 * so the write position is all that tells old values from new.
 */
#include "ui/panels/PerformanceGraph.h"
#include "engine/ProcessingTimeTracker.h"

PerformanceGraph::PerformanceGraph (ProcessingTimeTracker& t)
    : tracker (t)
{
    startTimer (sampleIntervalMs);
}

void PerformanceGraph::timerCallback()
{
    takeSample();
}

void PerformanceGraph::takeSample()
{
    history[(size_t) writeIndex] = tracker.load;
    writeIndex = (writeIndex + 1) % historySize;
    repaint();
}

void PerformanceGraph::clearHistory()
{
    history.fill (0.0);
}

void PerformanceGraph::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (backgroundColour));

    // In unit coordinates: along the bottom, then from the newest value at the right back to the oldest.
    juce::Path curve;
    curve.startNewSubPath (0.0f, 1.0f);
    curve.lineTo (1.0f, 1.0f);

    for (int n = historySize; n >= 1; --n)
    {
        // Steps back from the newest slot; adding historySize keeps the index from being negative.
        // With writeIndex 0, n = 500 gives -1 and so slot 499, the newest, and n = 1 gives slot 0,
        // the oldest.
        const auto index = ((writeIndex - 1 - (historySize - n)) % historySize + historySize) % historySize;
        curve.lineTo ((float) n / (float) historySize, 1.0f - (float) history[(size_t) index]);
    }

    curve.lineTo (0.0f, 1.0f);
    curve.applyTransform (juce::AffineTransform::scale ((float) getWidth(), (float) (getHeight() - 2)));

    g.setColour (juce::Colour (areaColour));
    g.fillPath (curve);
    g.setColour (juce::Colours::black);
    g.strokePath (curve, juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}
