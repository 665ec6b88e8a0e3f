#pragma once

#include "processors/VmProcessorBase.h"

/**
    The common face of the engine's own processors (the listen bus, the audio-cue engine and the
    timecode reader): graph nodes of processor type 3 that have no editor, programs, state, tail or
    MIDI. Subclasses give their buses, routable audio sides and processing.
*/
class EngineProcessor  : public VmProcessorBase
{
public:
    EngineProcessor (DataModule&, const BusesProperties&);
    ~EngineProcessor() override;

    void releaseResources() override {}
    double getTailLengthSeconds() const override            { return 0.0; }
    bool acceptsMidi() const override                       { return false; }
    bool producesMidi() const override                      { return false; }
    juce::AudioProcessorEditor* createEditor() override     { return nullptr; }
    bool hasEditor() const override                         { return false; }
    int getNumPrograms() override                           { return 0; }
    int getCurrentProgram() override                        { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override        { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    bool hasRoutableMidiInput() override                    { return false; }
    bool hasRoutableMidiOutput() override                   { return false; }
    int getProcessorType() override                         { return engineProcessor; }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EngineProcessor)
};
