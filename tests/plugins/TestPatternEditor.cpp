/*
 * Paints a fixed checkerboard over the whole editor, which is why it can declare itself opaque.
 */
#include "TestPatternEditor.h"

TestPatternEditor::TestPatternEditor (juce::AudioProcessor& owner, int width, int height)
    : juce::AudioProcessorEditor (owner)
{
    setOpaque (true);
    setSize (width, height);
}

void TestPatternEditor::paint (juce::Graphics& g)
{
    // Squares that start inside the edge are drawn and clipped: a height of 50 takes three rows,
    // the last half visible.
    for (int row = 0; row * squareSize < getHeight(); ++row)
    {
        for (int column = 0; column * squareSize < getWidth(); ++column)
        {
            g.setColour (juce::Colour ((column + row) % 2 == 0 ? evenColour : oddColour));
            g.fillRect (column * squareSize, row * squareSize, squareSize, squareSize);
        }
    }
}
