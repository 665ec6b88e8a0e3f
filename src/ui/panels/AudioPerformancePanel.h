#pragma once

#include "ui/panels/AudioPerformanceOverview.h"
#include "ui/panels/PropertiesPanelBase.h"

/**
    The "Audio Performance" side panel: how heavily audio processing loads the audio callback over the
    last 500 seconds, and the dropouts since the last reset, from the engine's ProcessingTimeTracker.
    Its timers run for the whole life of the panel.
*/
class AudioPerformancePanel  : public PropertiesPanelBase
{
public:
    explicit AudioPerformancePanel (DataModule&);

    void resized() override;

    AudioPerformanceOverview& getOverview() noexcept        { return overview; }

    static constexpr int defaultWidth = 222, defaultHeight = 120;

private:
    AudioPerformanceOverview overview;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioPerformancePanel)
};
