#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vadozurev::e2e
{

/** Mouse gestures delivered to components as the user's mouse would deliver them: presses, moves with
    a button down, releases and hovering, with buttons, keyboard modifiers and click counts.

    A gesture within one window goes through that window's peer as mouse events, so that JUCE's own
    machinery (drag and drop, pop-up triggers, double clicks) sees what a user would make. A gesture
    that ends over another window moves the X server's real pointer (XTestPointer), since that is the
    only pointer that crosses windows as the user's does. Use on the message thread only.
*/
class PointerGestures
{
public:
    /** A press, optionally a path moved through with the button down, and a release. Points are in
        the coordinates of their component.
    */
    struct Gesture
    {
        juce::Component::SafePointer<juce::Component> pressComponent;
        juce::Point<float> pressPoint;

        /** One of the mouse button flags of ModifierKeys. */
        juce::ModifierKeys::Flags button = juce::ModifierKeys::leftButtonModifier;

        /** Shift, ctrl and alt, held during the whole gesture. */
        juce::ModifierKeys keys;

        /** 2 presses twice at the press point, the second press making the double click. */
        int clickCount = 1;

        /** Moved through, after the last press, in the press component's coordinates. */
        juce::Array<juce::Point<float>> path;

        /** Where the button is released; no component means at the last point of the path (or the
            press point).
        */
        juce::Component::SafePointer<juce::Component> releaseComponent;
        juce::Point<float> releasePoint;
    };

    /** Why the gesture could not be made now (an empty text when it could): a component that is not
        on the screen, or a release over another window without the X test extension.
    */
    static juce::String whyImpossible (const Gesture& gesture);

    /** Performs the gesture, or returns why it could not be made (an empty text when it was). */
    static juce::String perform (const Gesture& gesture);

    /** True while a gesture made with the X server's pointer is still under way (it goes on after
        perform() has returned, one event at a time), and while a drag and drop that a gesture made is
        still ending after its release.
    */
    static bool isMakingGesture();

    /** Calls back, in a message of its own, once no gesture is under way. */
    static void callWhenGestureEnds (std::function<void()> callback);

    /** Moves the pointer over that point of the component and leaves it there. */
    static void hover (juce::Component& component, juce::Point<float> point);

    /** Hovers over the centre of a component that is hidden while its parent shows, as the user
        would to find a control that appears only under the pointer.
    */
    static void hoverToReveal (juce::Component& component);
};

} // namespace vadozurev::e2e
