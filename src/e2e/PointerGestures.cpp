#include "e2e/PointerGestures.h"

#include "e2e/XTestPointer.h"

#include <vector>

namespace vadozurev::e2e
{

namespace
{
    /** The time stamp of the next synthetic mouse event. JUCE counts clicks from the events' own time
        stamps, so a gesture's presses are stamped a millisecond apart (a double click, however busy the
        machine), and a new gesture starts beyond the reach of the last one's presses (JUCE joins a third
        click within twice the double-click time), so that it starts a new count however fast it comes.
    */
    juce::int64 nextEventTime (bool startsGesture)
    {
        static juce::int64 lastTime = 0;
        auto earliest = lastTime + (startsGesture ? 2 * juce::MouseEvent::getDoubleClickTimeout() + 1 : 1);
        lastTime = juce::jmax (juce::Time::currentTimeMillis(), earliest);
        return lastTime;
    }

    /** Sends mouse events to one peer, holding the gesture's keyboard modifiers meanwhile (JUCE takes
        them from the global modifier state, not from the event).
    */
    class PeerMouse
    {
    public:
        PeerMouse (juce::ComponentPeer& peerToUse, juce::ModifierKeys keys)
            : peer (&peerToUse), savedModifiers (juce::ModifierKeys::currentModifiers)
        {
            juce::ModifierKeys::currentModifiers = keys;
        }

        ~PeerMouse()
        {
            juce::ModifierKeys::currentModifiers = savedModifiers;
        }

        juce::Point<float> toPeer (juce::Component& component, juce::Point<float> point) const
        {
            return peer->getComponent().getLocalPoint (&component, point);
        }

        /** False once the peer has gone, for example closed by the previous event. */
        bool send (juce::Point<float> positionInPeer, juce::ModifierKeys buttons, bool startsGesture = false)
        {
            if (! juce::ComponentPeer::isValidPeer (peer))
                return false;

            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, positionInPeer,
                                    juce::ModifierKeys::currentModifiers.withoutMouseButtons().withFlags (buttons.getRawFlags()),
                                    juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                    nextEventTime (startsGesture));
            return true;
        }

    private:
        juce::ComponentPeer* peer;
        juce::ModifierKeys savedModifiers;
    };

    juce::Point<float> toScreen (juce::Component& component, juce::Point<float> point)
    {
        return component.localPointToGlobal (point);
    }

    void performThroughPeer (const PointerGestures::Gesture& gesture, juce::ComponentPeer& peer)
    {
        PeerMouse mouse (peer, gesture.keys);
        auto& pressComponent = *gesture.pressComponent;
        auto press = mouse.toPeer (pressComponent, gesture.pressPoint);

        juce::Array<juce::Point<float>> path;

        for (auto point : gesture.path)
            path.add (mouse.toPeer (pressComponent, point));

        auto release = gesture.releaseComponent != nullptr ? mouse.toPeer (*gesture.releaseComponent, gesture.releasePoint)
                                                          : (path.isEmpty() ? press : path.getLast());
        juce::ModifierKeys down (gesture.button), up;

        // The pointer arrives before it presses, as the user's does.
        if (! mouse.send (press, up, true))
            return;

        for (int click = 1; click <= gesture.clickCount; ++click)
        {
            if (! mouse.send (press, down))
                return;

            if (click < gesture.clickCount)
            {
                if (! mouse.send (press, up))
                    return;

                continue;
            }

            // JUCE releases where the last move left the pointer, so the pointer moves to the release
            // point with the button still down, as the user's hand does.
            path.add (release);

            for (auto point : path)
                if (! mouse.send (point, down))
                    return;

            mouse.send (release, up);
        }
    }

    /** A gesture made with the X server's pointer, one step at a time: each step waits until the
        program has read the event of the one before. Sent at once, the events would be read after the
        server had already released the button, and the framework, which checks the real button state
        as it reads a move, would take the drag's moves for plain ones. Deletes itself when done, or at
        shut-down when the program quits in the middle of it.
    */
    class XTestGesture  : private juce::Timer,
                          private juce::DeletedAtShutdown
    {
    public:
        static juce::String start (const PointerGestures::Gesture& gesture)
        {
            std::unique_ptr<XTestGesture> made (new XTestGesture (gesture));

            if (! made->pointer.isOpen())
                return "The X test extension is not available on this display";

            made.release()->startTimer (stepCheckIntervalMs);
            return {};
        }

    private:
        struct Step
        {
            std::function<void (XTestPointer&)> send;
            std::function<bool()> isSeen;
        };

        static constexpr int stepCheckIntervalMs = 5, stepTimeoutMs = 3000;

        explicit XTestGesture (const PointerGestures::Gesture& gesture)
        {
            auto& pressComponent = *gesture.pressComponent;
            auto press = toScreen (pressComponent, gesture.pressPoint);
            auto keys = gesture.keys;
            auto button = gesture.button;

            // A pixel aside first: a pointer already at the press point would send no move to see, while
            // the program's idea of it may lie elsewhere, after gestures delivered through a peer.
            addMove (press, [keys, press] (XTestPointer& p)
            {
                p.setKeys (keys, true);
                p.moveTo (press + juce::Point<float> (1.0f, 0.0f));
            });

            for (int click = 1; click <= gesture.clickCount; ++click)
            {
                addButton (button, true);

                if (click == gesture.clickCount)
                {
                    for (auto point : gesture.path)
                        addMove (toScreen (pressComponent, point));

                    addMove (toScreen (*gesture.releaseComponent, gesture.releasePoint));
                }

                addButton (button, false);
            }

            steps.push_back ({ [keys] (XTestPointer& p) { p.setKeys (keys, false); }, [] { return true; } });
        }

        static juce::MouseInputSource mouse()   { return juce::Desktop::getInstance().getMainMouseSource(); }

        void addMove (juce::Point<float> screenPoint, std::function<void (XTestPointer&)> before = {})
        {
            steps.push_back ({ [screenPoint, before] (XTestPointer& p)
                               {
                                   if (before != nullptr)
                                       before (p);

                                   p.moveTo (screenPoint);
                               },
                               [screenPoint] { return mouse().getScreenPosition().roundToInt() == screenPoint.roundToInt(); } });
        }

        void addButton (juce::ModifierKeys::Flags button, bool down)
        {
            steps.push_back ({ [button, down] (XTestPointer& p) { p.setButton (button, down); },
                               [down] { return mouse().isDragging() == down; } });
        }

        void timerCallback() override
        {
            auto now = juce::Time::getMillisecondCounter();

            // A step the program never reads (a window closed under the pointer) does not stop the rest,
            // so that the button is always released.
            if (next > 0 && ! steps[next - 1].isSeen() && now < stepSentAt + stepTimeoutMs)
                return;

            if (next == steps.size())
            {
                delete this;
                return;
            }

            steps[next++].send (pointer);
            pointer.flush();
            stepSentAt = now;
        }

        XTestPointer pointer;
        std::vector<Step> steps;
        size_t next = 0;
        juce::uint32 stepSentAt = 0;
    };
}

namespace
{
    // A peer's mouse cannot leave its window: a release over another window is the X server's to make.
    bool crossesWindows (const PointerGestures::Gesture& gesture)
    {
        return gesture.releaseComponent != nullptr && gesture.releaseComponent->getPeer() != gesture.pressComponent->getPeer();
    }
}

juce::String PointerGestures::whyImpossible (const Gesture& gesture)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (gesture.pressComponent == nullptr)
        return "The component went away";

    if (gesture.pressComponent->getPeer() == nullptr)
        return "The component is not on the screen";

    if (crossesWindows (gesture) && ! XTestPointer().isOpen())
        return "The X test extension is not available on this display";

    return {};
}

juce::String PointerGestures::perform (const Gesture& gesture)
{
    JUCE_ASSERT_MESSAGE_THREAD
    jassert (gesture.clickCount >= 1);

    if (gesture.pressComponent == nullptr || gesture.pressComponent->getPeer() == nullptr)
        return whyImpossible (gesture);

    if (crossesWindows (gesture))
        return XTestGesture::start (gesture);

    performThroughPeer (gesture, *gesture.pressComponent->getPeer());
    return {};
}

void PointerGestures::hover (juce::Component& component, juce::Point<float> point)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (auto* peer = component.getPeer())
    {
        PeerMouse mouse (*peer, juce::ModifierKeys::currentModifiers.withoutMouseButtons());
        mouse.send (mouse.toPeer (component, point), {});
    }
}

void PointerGestures::hoverToReveal (juce::Component& component)
{
    auto* parent = component.getParentComponent();

    if (! component.isShowing() && parent != nullptr && parent->isShowing())
        hover (component, component.getLocalBounds().getCentre().toFloat());
}

} // namespace vadozurev::e2e
