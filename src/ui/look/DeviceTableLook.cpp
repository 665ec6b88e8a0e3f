/*
 * Supplies the shared drawing and cell handling for table rows: colours that follow the selection,
 * the tick, and an editable label that is reused from refresh to refresh. The painting functions
 * keep no state; prepareLabelCell passes ownership of the label it returns to the caller.
 */
#include "ui/look/DeviceTableLook.h"
#include "ui/shell/tableEditLabel.h"

namespace DeviceTableLook
{
    juce::Colour textColourFor (bool rowIsSelected)
    {
        return rowIsSelected ? juce::Colours::black : juce::Colours::white;
    }

    void paintRowBackground (juce::Graphics& g, int width, int height, bool rowIsSelected)
    {
        g.fillAll (juce::Colour (rowIsSelected ? 0xffa9b3c2 : 0xff212125));
        g.setColour (juce::Colours::black);
        g.drawLine (0.0f, (float) height, (float) width, (float) height);
        g.setColour (juce::Colours::white);
    }

    void drawUseTick (juce::Graphics& g, float x, float y)
    {
        const auto size = (float) tickSize;
        juce::Path tick;
        // With a size of 13 the stroke runs from (1.95, 7.15) down to (5.2, 10.4) and up to
        // (11.05, 2.6), relative to x and y.
        tick.startNewSubPath (x + size * 0.15f, y + size * 0.55f);
        tick.lineTo (x + size * 0.4f, y + size * 0.8f);
        tick.lineTo (x + size * 0.85f, y + size * 0.2f);
        g.setColour (juce::Colour (0xff99eb3f));
        g.strokePath (tick, juce::PathStrokeType (2.0f));
    }

    tableEditLabel* prepareLabelCell (juce::Component* existingComponent, juce::Label::Listener& listener,
                                      int row, int column, bool rowIsSelected)
    {
        auto* label = dynamic_cast<tableEditLabel*> (existingComponent);

        if (label == nullptr)
        {
            delete existingComponent;
            label = new tableEditLabel();
            label->addListener (&listener);
        }

        // Set on every call, since a reused label may have served another cell or selection state
        // before.
        label->row = row;
        label->column = column;
        label->setColour (juce::Label::textColourId, textColourFor (rowIsSelected));
        return label;
    }
}
