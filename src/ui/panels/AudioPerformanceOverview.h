#pragma once

#include "ui/panels/PerformanceGraph.h"

/**
    The contents of the audio performance panel: the load graph, the dropouts the device and the engine
    counted since the last reset (refreshed every three seconds) and a "Reset" button that clears both.
*/
class AudioPerformanceOverview  : public juce::Component,
                                  private juce::Button::Listener,
                                  private juce::Timer
{
public:
    explicit AudioPerformanceOverview (ProcessingTimeTracker&);
    ~AudioPerformanceOverview() override;

    void resized() override;

    /** What the three-second timer does: shows the tracker's dropouts since the reset. */
    void showDropouts();

    PerformanceGraph& getGraph() noexcept                   { return graph; }

    static constexpr int dropoutIntervalMs = 3000;

private:
    void buttonClicked (juce::Button*) override;
    void timerCallback() override;

    ProcessingTimeTracker& tracker;
    PerformanceGraph graph;
    juce::Label processingLabel, dropoutLabel;
    juce::TextButton resetButton { "Reset" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioPerformanceOverview)
};
