#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class DockablePanelComponent;

/**
    One of the two dock areas beside the centre: a column of docked side panels, top first, in a
    viewport that scrolls vertically. Panels are dropped here from the other area (appended) or from this
    one (re-ordered by the drop point). Its expand button contracts it to a strip of 55 x 55 icons.

    Its state (panel order and expansion) is written into and read from a workspace's area tree.
*/
class DockAreaComponent  : public juce::Component,
                           public juce::DragAndDropTarget,
                           public juce::DragAndDropContainer,
                           public juce::Button::Listener,
                           public juce::ComponentListener
{
public:
    /** Side 0 is the left area, 1 the right one. */
    explicit DockAreaComponent (int side);

    static constexpr int expandedWidth = 224;
    static constexpr int contractedWidth = 55;
    static constexpr int emptyWidth = 5;
    static constexpr int stripHeight = 20;
    static constexpr int scrollBarThickness = 15;
    static constexpr int gap = 2;

    /** Docks the panel at the end of this area; a panel already here keeps its place. */
    void addPanel (DockablePanelComponent*);

    /** Takes the panel out and floats it with its top-left corner at the mouse. */
    void undockPanel (DockablePanelComponent*);

    /** Moves the panel up past the panels whose middle lies below the point, or down past the panels
        whose top lies above it; the point is in this area's coordinates. The caller lays out. */
    void movePanel (DockablePanelComponent*, juce::Point<int> point);

    void setExpanded (bool shouldBeExpanded);

    /** The pointer's screen position as the program's mouse events last reported it (the position the
        drag or release ended at). */
    static juce::Point<int> getMousePosition();
    void layoutPanels();

    /** Appends a "PanelOrder" tree and the expanded flag to a valid area tree. */
    void writeState (juce::ValueTree& areaTree) const;

    /** Re-orders the panels already here as the tree's "PanelOrder" says and expands or contracts. */
    void readState (const juce::ValueTree& areaTree);

    int getSide() const noexcept                                    { return side; }
    bool isExpanded() const noexcept                                { return expanded; }
    bool isDragHovering() const noexcept                            { return dragHover; }
    const juce::Array<DockablePanelComponent*>& getPanels() const noexcept { return panels; }
    juce::Viewport& getViewport() noexcept                          { return viewport; }
    juce::Component& getColumn() noexcept                           { return column; }

    void paint (juce::Graphics&) override;
    void resized() override;

    bool isInterestedInDragSource (const SourceDetails&) override;
    void itemDragEnter (const SourceDetails&) override;
    void itemDragMove (const SourceDetails&) override;
    void itemDragExit (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override;

    void buttonClicked (juce::Button*) override;
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;
    void componentBeingDeleted (juce::Component&) override;

private:
    void layoutManager();
    void setColumnBounds (int total);

    const int side;
    juce::Array<DockablePanelComponent*> panels;
    juce::Component column;
    juce::Viewport viewport { "ViewPort" };
    juce::DrawableButton expandButton { "expandButton", juce::DrawableButton::ImageOnButtonBackground };
    bool dragHover = false;
    bool expanded = true;
    bool layingOut = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DockAreaComponent)
};
