#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/**
    An editor of a given size that paints a checkerboard of 20-pixel squares, green (0xff00c000) where
    (column + row) is even and magenta (0xffc000c0) where it is odd, starting green at the top-left.
*/
class TestPatternEditor  : public juce::AudioProcessorEditor
{
public:
    TestPatternEditor (juce::AudioProcessor& owner, int width, int height);

    void paint (juce::Graphics&) override;

    static constexpr int squareSize = 20;
    static constexpr juce::uint32 evenColour = 0xff00c000, oddColour = 0xffc000c0;
};
