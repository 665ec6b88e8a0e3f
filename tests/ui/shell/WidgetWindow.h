#pragma once

#include "app/DispatchMessages.h"
#include "e2e/PointerGestures.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace widgettest
{
    /** A real window on the screen that shows one component, so that mouse events come through its
        peer as the user's do. */
    struct Window  : public juce::Component
    {
        explicit Window (juce::Component& content, juce::Rectangle<int> contentBounds, juce::Point<int> screenPosition = { 100, 100 })
        {
            setBounds (juce::Rectangle<int> (contentBounds.getRight() + 20, contentBounds.getBottom() + 20) + screenPosition);
            addToDesktop (0);
            setVisible (true);
            place (content, contentBounds);
            velmora::test::dispatchMessagesUntil ([this] { return isShowing() && getPeer() != nullptr; }, 10000);
        }

        ~Window() override   { removeAllChildren(); }

        void place (juce::Component& child, juce::Rectangle<int> bounds)
        {
            child.setBounds (bounds);
            addAndMakeVisible (child);
        }

        void paint (juce::Graphics& g) override   { g.fillAll (juce::Colours::darkgrey); }
    };

    using Gesture = vadozurev::e2e::PointerGestures::Gesture;

    /** Sends the gesture through the window's peer, then delivers what it left pending. */
    inline void perform (const Gesture& gesture)
    {
        EXPECT_EQ (vadozurev::e2e::PointerGestures::perform (gesture), juce::String());
        velmora::test::dispatchMessages();
    }

    inline void click (juce::Component& component, juce::Point<int> point,
                       juce::ModifierKeys::Flags button = juce::ModifierKeys::leftButtonModifier,
                       juce::ModifierKeys keys = {}, int clickCount = 1)
    {
        Gesture gesture;
        gesture.pressComponent = &component;
        gesture.pressPoint = point.toFloat();
        gesture.button = button;
        gesture.keys = keys;
        gesture.clickCount = clickCount;
        perform (gesture);
    }

    /** Presses at `from` on one component and moves in steps, with the button down, to `to` on
        another, where it releases: far enough for any drag to start. */
    inline void drag (juce::Component& fromComponent, juce::Point<int> from, juce::Component& toComponent, juce::Point<int> to)
    {
        Gesture gesture;
        gesture.pressComponent = &fromComponent;
        gesture.pressPoint = from.toFloat();

        const auto end = fromComponent.getLocalPoint (&toComponent, to).toFloat();
        const auto start = from.toFloat() + juce::Point<float> (8.0f, 8.0f);

        for (int step = 0; step <= 4; ++step)
            gesture.path.add (start + (end - start) * ((float) step / 4.0f));

        gesture.releaseComponent = &toComponent;
        gesture.releasePoint = to.toFloat();
        perform (gesture);
    }

    /** The pixel at a point of the component as it paints itself, children included. */
    inline juce::Colour pixelAt (juce::Component& component, juce::Point<int> point)
    {
        return component.createComponentSnapshot (component.getLocalBounds()).getPixelAt (point.x, point.y);
    }
}
