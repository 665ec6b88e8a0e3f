#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    A label for the cells of tables and lists whose text is edited by a double click. A single click
    goes to the parent, so that it selects the row instead of opening the editor.

    The table model that creates it remembers the cell in row and column, and listens to the label to
    receive the edited text.
*/
class tableEditLabel  : public juce::Label
{
public:
    tableEditLabel();

    void mouseDown (const juce::MouseEvent&) override;

    int row = 0;
    int column = 0;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (tableEditLabel)
};
