#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "processors/vmProcessorListener.h"

class AudioCore;

/** Which side of the audio patch grid a label area or node belongs to. */
enum PatchGridSide
{
    patchGridDestinations = 0,  // columns: channels that receive audio
    patchGridSources      = 1   // rows: channels that send audio
};

/**
    One router node in a label area of the audio patch grid: a strip in the node's colour and one
    25-pixel label per audio channel, stacked downwards on the source side and across on the
    destination side. It highlights the channel under the grid's mouse and keeps a copy of its
    processor's buses layout, refreshed when the channels change.

    Message thread only.
*/
class PatchGridNode  : public juce::Component,
                       public vmProcessorListener
{
public:
    static constexpr int cellSize = 25;
    static constexpr int stripWidth = 18;

    PatchGridNode (int nodeId, int side, AudioCore* audioCore);

    virtual VmProcessorBase* getProcessor()                 { return nullptr; }
    virtual juce::String getChannelName (int channel, int busIndex, bool isInput) = 0;
    virtual juce::Colour getColour() = 0;
    virtual int getNumChannels() = 0;

    void processorChanged (VmProcessorBase*) override {}
    void processorChannelsChanged (VmProcessorBase*) override;
    void processorNameChanged (VmProcessorBase*) override;

    /** The node's length along its area's stacking direction: one cell per channel, at least one. */
    int getExtent()                                         { return cellSize * juce::jmax (1, getNumChannels()); }

    int getNodeId() const noexcept                          { return nodeId; }

    /** Pixel offset of the highlighted channel along the stacking direction, -1 for none; a paint
        clears it, so only the node that the area marks last shows a highlight. */
    void setHighlightOffset (int offset) noexcept           { highlightOffset = offset; }
    int getHighlightOffset() const noexcept                 { return highlightOffset; }

    const juce::AudioProcessor::BusesLayout& getBusesLayout() const noexcept  { return busesLayout; }

    void paint (juce::Graphics&) override;

protected:
    void layOutParent();

    const int nodeId;
    const int side;
    AudioCore* const audioCore;
    int highlightOffset = -1;
    juce::AudioProcessor::BusesLayout busesLayout;

private:
    void paintRows (juce::Graphics&);
    void paintColumns (juce::Graphics&);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PatchGridNode)
};
