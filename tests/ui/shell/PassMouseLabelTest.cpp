/*
 * Drives a label with simulated pointer input and checks which ancestor receives the mouse events,
 * and in whose coordinates. Recorder components stand as parent and grandparent and log what
 * reaches them, so a test compares the whole sequence as text. The components have to be in a
 * window before the pointer moves.
 */
#include "ui/shell/PassMouseLabel.h"

#include "WidgetWindow.h"

#include <gtest/gtest.h>

namespace
{
    /** Logs the mouse events handed to it, with their positions in its own coordinates. */
    struct Recorder  : public juce::Component
    {
        void mouseMove (const juce::MouseEvent& e) override        { add ("move", e); }
        void mouseDown (const juce::MouseEvent& e) override        { add ("down", e); }
        void mouseDrag (const juce::MouseEvent& e) override        { add ("drag", e); }
        void mouseUp (const juce::MouseEvent& e) override          { add ("up", e); }
        void mouseDoubleClick (const juce::MouseEvent& e) override { add ("double", e); }

        void add (const char* what, const juce::MouseEvent& e)
        {
            // An entry reads like "down 35, 25", so that position and order are compared in one
            // string.
            log.add (what + (" " + e.getPosition().toString()));
        }

        juce::StringArray log;
    };
}

TEST (PassMouseLabel, HandsMovePressDragAndReleaseToItsParentOrGrandparent)
{
    for (bool toGrandParent : { true, false })
    {
        // The grandparent at the window's origin, the parent at (20, 10) inside it, the label at (5, 5).
        Recorder grandParent, parent;
        PassMouseLabel label ("label", "text");
        label.passToGrandParent = toGrandParent;
        grandParent.addAndMakeVisible (parent);
        parent.setBounds (20, 10, 150, 60);
        parent.addAndMakeVisible (label);
        label.setBounds (5, 5, 100, 30);
        widgettest::Window window (grandParent, { 0, 0, 200, 100 });

        // The pointer comes to rest on the label, moves on it, then presses, drags and releases.
        vadozurev::e2e::PointerGestures::hover (label, { 3.0f, 3.0f });
        // The first hover only brings the pointer onto the label; what it logged is dropped so
        // that the expected sequence starts with the next move.
        grandParent.log.clear();
        parent.log.clear();
        vadozurev::e2e::PointerGestures::hover (label, { 6.0f, 6.0f });

        widgettest::Gesture gesture;
        gesture.pressComponent = &label;
        gesture.pressPoint = { 10.0f, 10.0f };
        gesture.path.add ({ 30.0f, 12.0f });
        widgettest::perform (gesture);

        // The label's place in the receiver: (5, 5) in the parent, and (20 + 5, 10 + 5) in the
        // grandparent. A press at (10, 10) on the label is thus "down 35, 25" for the grandparent
        // and "down 15, 15" for the parent.
        const auto offset = toGrandParent ? juce::Point<int> (25, 15) : juce::Point<int> (5, 5);
        const auto at = [offset] (const char* what, int x, int y)
        {
            return what + (" " + (juce::Point<int> (x, y) + offset).toString());
        };

        auto& target = toGrandParent ? grandParent : parent;
        auto& other = toGrandParent ? parent : grandParent;
        EXPECT_EQ (target.log.joinIntoString (", "),
                   at ("move", 6, 6) + ", " + at ("move", 10, 10) + ", " + at ("down", 10, 10) + ", " + at ("drag", 30, 12) + ", " + at ("up", 30, 12));
        EXPECT_TRUE (other.log.isEmpty()) << other.log.joinIntoString (", ");

        // The double click also sends presses and releases, so this part looks only for a "double"
        // entry and not at the whole log.
        target.log.clear();
        widgettest::click (label, { 10, 10 }, juce::ModifierKeys::leftButtonModifier, {}, 2);
        EXPECT_FALSE (target.log.joinIntoString (", ").contains ("double")) << "a double click stays the label's";
    }
}

TEST (PassMouseLabel, WithoutAGrandparentDropsTheEvents)
{
    // Straight in a window, the label's parent is the window and it has no grandparent.
    PassMouseLabel label ("label", "text");
    widgettest::Window window (label, { 0, 0, 100, 20 });

    widgettest::Gesture gesture;
    gesture.pressComponent = &label;
    gesture.pressPoint = { 10.0f, 10.0f };
    gesture.path.add ({ 30.0f, 12.0f });
    widgettest::perform (gesture);

    // Getting here with the label still showing is the check: the gesture found no receiver and
    // did no harm.
    EXPECT_TRUE (label.isShowing());
}
