#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vadozurev::e2e
{

/** A window of known components on which the kit's gestures are tried end to end; never part of the
    program's own user interface. Each component reports what reached it in its text (read with
    get-component-text):

    | test-id       | what it is                                   | its text                           |
    |---------------|----------------------------------------------|------------------------------------|
    | menu-target   | a label whose pop-up menu (right button) holds "First", "Sub" > "Item", "Other", and a disabled "Disabled" | the path of the item chosen, "Sub/Item" |
    | combo         | a combo box of "Alpha" and "Beta"            | the item chosen                    |
    | click-counter | a label that logs the presses of one gesture | "left 1, left 2, double" for a double click; modifiers first: "shift+right 1" |
    | drag-source   | a label that starts a drag of "<window-id>/drag-source", also to other windows | "Dragging" until the drag has ended, as JUCE keeps it for a moment after the drop, else "Drag me" |
    | drop-target   | a label that takes drops                     | "dropped <description>"            |
    | hover-panel   | a panel whose button shows only under the pointer | -                            |
    | hover-button  | that button                                  | "Clicked N"                        |
    | hidden-child  | a button inside a hidden panel               | -                                  |
    | range-slider  | a two-value slider from 0 to 100, at 20 to 80 | -                                 |
    | value-slider  | an ordinary slider, of one value             | -                                  |

    Its "window-id" is the one it was opened with.
*/
class GestureTestWindow  : public juce::Component,
                           public juce::DragAndDropContainer
{
public:
    /** Opens the window on the desktop with its top left at that point of the screen. */
    GestureTestWindow (const juce::String& windowId, juce::Point<int> position);
    ~GestureTestWindow() override;

    juce::String getWindowId() const;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void dragOperationStarted (const juce::DragAndDropTarget::SourceDetails&) override;
    void dragOperationEnded (const juce::DragAndDropTarget::SourceDetails&) override;
    void showDragState (const juce::DragAndDropTarget::SourceDetails&, const juce::String& text);

    juce::OwnedArray<juce::Component> parts;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GestureTestWindow)
};

} // namespace vadozurev::e2e
