#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

//==============================================================================
/**
    A stereo processor for the framework's graph in the graph benchmark. As it stands it passes its
    input through untouched; subclasses do the benchmark's work in processBlock().
*/
class BenchProcessor : public juce::AudioProcessor
{
public:
    BenchProcessor();

    const juce::String getName() const override                    { return "Bench"; }
    void prepareToPlay (double, int) override                        {}
    void releaseResources() override                                 {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override                     { return 0.0; }
    bool acceptsMidi() const override                                { return false; }
    bool producesMidi() const override                               { return false; }
    juce::AudioProcessorEditor* createEditor() override              { return nullptr; }
    bool hasEditor() const override                                  { return false; }
    int getNumPrograms() override                                    { return 1; }
    int getCurrentProgram() override                                 { return 0; }
    void setCurrentProgram (int) override                            {}
    const juce::String getProgramName (int) override                 { return {}; }
    void changeProgramName (int, const juce::String&) override       {}
    void getStateInformation (juce::MemoryBlock&) override           {}
    void setStateInformation (const void*, int) override             {}
};
