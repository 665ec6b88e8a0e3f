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

    /** The call-out box on the desktop, or null. */
    inline juce::CallOutBox* findCallOut()
    {
        auto& desktop = juce::Desktop::getInstance();

        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* box = dynamic_cast<juce::CallOutBox*> (desktop.getComponent (i)))
                return box;

        return nullptr;
    }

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

    /** A click at a point of an on-screen component, delivered through its window's peer as X11
        delivers it: the press puts the button into the current modifiers before it is dispatched, and
        the release takes it out again before it is dispatched, so that a handler called by the release
        sees the button gone. The keys are held throughout. */
    inline void x11Click (juce::Component& component, juce::Point<int> point, juce::ModifierKeys::Flags button,
                          juce::ModifierKeys keys = {})
    {
        auto* peer = component.getPeer();
        ASSERT_NE (peer, nullptr);

        // Each click stamped well after the last, so that no two of them make a double click.
        static juce::int64 lastTime = 0;
        auto time = lastTime = juce::jmax (juce::Time::currentTimeMillis(), lastTime + 2 * juce::MouseEvent::getDoubleClickTimeout() + 1);

        const auto position = peer->getComponent().getLocalPoint (&component, point.toFloat());
        const auto saved = juce::ModifierKeys::currentModifiers;
        const auto up = keys.withoutMouseButtons();

        for (auto mods : { up, up.withFlags (button), up })
        {
            juce::ModifierKeys::currentModifiers = mods;
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, mods,
                                    juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time++);
        }

        lastTime = time;
        juce::ModifierKeys::currentModifiers = saved;
        velmora::test::dispatchMessages();
    }

    /** The clicks on a toggle that has an exclusive form: a right click or a command-click asks for it,
        a plain click does not. */
    struct ExclusiveClickCase { const char* what; juce::ModifierKeys::Flags button; juce::ModifierKeys keys; bool exclusive; };

    inline const ExclusiveClickCase exclusiveClickCases[] =
    {
        { "left click",    juce::ModifierKeys::leftButtonModifier,  {}, false },
        { "right click",   juce::ModifierKeys::rightButtonModifier, {}, true },
        { "command-click", juce::ModifierKeys::leftButtonModifier,  juce::ModifierKeys::commandModifier, true },
    };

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
