#pragma once

#include "TestPlugin.h"

/**
    An instrument that turns MIDI into a level: from the sample of a note-on, every output sample on
    every channel is that note's velocity (0 to 1), until the next note-on, or until a note-off or
    all-notes-off, after which the output is 0. Stereo output, no audio input.
*/
class NoteLevelPlugin  : public TestPlugin
{
public:
    NoteLevelPlugin();

    bool isBusesLayoutSupported (const BusesLayout& layout) const override;
    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void reset() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

private:
    float level = 0.0f;
};
