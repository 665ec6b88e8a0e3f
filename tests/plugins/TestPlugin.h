#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/**
    What the test plug-ins share: their name, one program, the generic editor, and a state that holds
    the value of every parameter. Each plug-in adds its buses, parameters and processing, and keeps its
    output exactly predictable so that tests can check what a host did with it.
*/
class TestPlugin  : public juce::AudioProcessor
{
public:
    using juce::AudioProcessor::AudioProcessor;

    const juce::String getName() const override                 { return JucePlugin_Name; }
    bool acceptsMidi() const override                           { return JucePlugin_WantsMidiInput; }
    bool producesMidi() const override                          { return false; }
    double getTailLengthSeconds() const override                { return 0.0; }
    void releaseResources() override                            {}

    bool hasEditor() const override                             { return true; }
    juce::AudioProcessorEditor* createEditor() override;

    int getNumPrograms() override                               { return 1; }
    int getCurrentProgram() override                            { return 0; }
    void setCurrentProgram (int) override                       {}
    const juce::String getProgramName (int) override            { return {}; }
    void changeProgramName (int, const juce::String&) override  {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

protected:
    /** Adds a parameter "gain", a linear factor from 0 to 2. */
    juce::AudioParameterFloat* addGainParameter (float defaultValue);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TestPlugin)
};
