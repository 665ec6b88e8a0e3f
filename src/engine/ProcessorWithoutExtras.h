#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/**
    The parts of a processor that the engine's internal nodes never have: no editor, no programs, no
    stored state and no tail. Base is juce::AudioProcessor or one of its subclasses; its constructors
    are inherited.
*/
template <typename Base>
class ProcessorWithoutExtras  : public Base
{
public:
    using Base::Base;

    void releaseResources() override                                {}
    double getTailLengthSeconds() const override                    { return 0.0; }
    juce::AudioProcessorEditor* createEditor() override             { return nullptr; }
    bool hasEditor() const override                                 { return false; }
    int getNumPrograms() override                                   { return 0; }
    int getCurrentProgram() override                                { return 0; }
    void setCurrentProgram (int) override                           {}
    const juce::String getProgramName (int) override                { return {}; }
    void changeProgramName (int, const juce::String&) override      {}
    void getStateInformation (juce::MemoryBlock&) override          {}
    void setStateInformation (const void*, int) override            {}
};
