#pragma once

#include "engine/ProcessorWithoutExtras.h"
#include "processors/VmProcessorBase.h"

/**
    The common face of the engine's own processors (the listen bus, the audio-cue engine and the
    timecode reader): graph nodes of processor type 3 that have no editor, programs, state, tail or
    MIDI. Subclasses give their buses, routable audio sides and processing.
*/
class EngineProcessor  : public ProcessorWithoutExtras<VmProcessorBase>
{
public:
    EngineProcessor (DataModule&, const BusesProperties&);
    ~EngineProcessor() override;

    bool acceptsMidi() const override                       { return false; }
    bool producesMidi() const override                      { return false; }

    bool hasRoutableMidiInput() override                    { return false; }
    bool hasRoutableMidiOutput() override                   { return false; }
    int getProcessorType() override                         { return engineProcessor; }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EngineProcessor)
};
