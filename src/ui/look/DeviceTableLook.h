#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class tableEditLabel;

/** How the audio channel and MIDI device tables of the options pages paint their rows and cells. */
namespace DeviceTableLook
{
    constexpr float fontHeight = 13.0f;
    constexpr int tickSize = 13;

    /** Black on a selected row, else white. */
    juce::Colour textColourFor (bool rowIsSelected);

    /** Fills the row (0xffa9b3c2 when selected, else 0xff212125) with a black line along its bottom
        edge, and leaves the colour white. */
    void paintRowBackground (juce::Graphics&, int width, int height, bool rowIsSelected);

    /** The green tick of a "Use" cell: tickSize pixels square with its top-left corner at (x, y), on a
        transparent background. */
    void drawUseTick (juce::Graphics&, float x, float y);

    /** The label of a user-label cell: the existing component when it is a tableEditLabel, else a new
        one (the existing component deleted) that reports its edits to the listener; it records the
        cell and takes the row's text colour. */
    tableEditLabel* prepareLabelCell (juce::Component* existingComponent, juce::Label::Listener& listener,
                                      int row, int column, bool rowIsSelected);
}
