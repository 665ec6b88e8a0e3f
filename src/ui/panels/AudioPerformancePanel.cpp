/*
 * Fills a side panel with the performance overview, fed by the processing-time tracker of the data
 * module's audio core.
 */
#include "ui/panels/AudioPerformancePanel.h"
#include "app/DataModule.h"
#include "engine/AudioCore.h"

AudioPerformancePanel::AudioPerformancePanel (DataModule& dm)
    : PropertiesPanelBase (dm),
      overview (dm.getAudioCore().getProcessingTimeTracker())
{
    addAndMakeVisible (overview);
    setSize (defaultWidth, defaultHeight);
}

void AudioPerformancePanel::resized()
{
    overview.setBounds (0, 0, getWidth(), getHeight());
}
