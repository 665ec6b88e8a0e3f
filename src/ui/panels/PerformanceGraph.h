#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

class ProcessingTimeTracker;

/**
    The processing load of the last 500 seconds as a filled curve: once a second it takes the tracker's
    current load (0 idle, 1 the whole buffer period) into a ring of 500 values and repaints, the newest
    value at the right edge. Message thread only.
*/
class PerformanceGraph  : public juce::Component,
                          private juce::Timer
{
public:
    explicit PerformanceGraph (ProcessingTimeTracker&);

    void paint (juce::Graphics&) override;
    void resized() override {}

    /** One sample of the tracker's load, as the one-second timer takes it. */
    void takeSample();

    /** Every value back to 0; the write position stays. */
    void clearHistory();

    static constexpr int historySize = 500;
    static constexpr int sampleIntervalMs = 1000;

    static constexpr juce::uint32 backgroundColour = 0x18bababa;
    static constexpr juce::uint32 areaColour = 0xffa3e963;

private:
    void timerCallback() override;

    ProcessingTimeTracker& tracker;
    int writeIndex = 0;
    std::array<double, historySize> history {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PerformanceGraph)
};
