#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    A list-box row component that selects and reports clicks as the list box's own rows do, and that
    can be dragged, also to other windows of the program, with a picture of itself.

    The list-box model creates the row and sets owner, row and the three states every time it
    refreshes it. Subclasses give the row's text and what a drag of it carries.
*/
class DraggableListBoxItem  : public juce::Component,
                              public juce::DragAndDropContainer
{
public:
    DraggableListBoxItem();
    ~DraggableListBoxItem() override;

    virtual juce::String getRowText() = 0;
    virtual juce::String getDragDescription() = 0;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    juce::ListBox* owner = nullptr;
    bool isSelected = false;
    bool isActive = false;
    bool isWarning = false;
    int row = 0;

private:
    juce::ListBoxModel* getModel() const;

    bool selectOnMouseUp = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DraggableListBoxItem)
};
