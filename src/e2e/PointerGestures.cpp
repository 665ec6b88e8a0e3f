#include "e2e/PointerGestures.h"

#include "e2e/XTestPointer.h"

#include <algorithm>
#include <optional>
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
        // Within a gesture the clock is not read: a machine too busy to run the program for a while
        // between two events would otherwise turn a click into a long press and a double click into two.
        static juce::int64 lastTime = 0;

        if (startsGesture)
            lastTime = juce::jmax (juce::Time::currentTimeMillis(), lastTime + 2 * juce::MouseEvent::getDoubleClickTimeout() + 1);
        else
            ++lastTime;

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

    /** A small window of the program's own, in a corner of the screen, where the X server's pointer
        rests between gestures: the program sees it arrive there, so once it has, every event the pointer
        made on its way has been read. Resting outside the other windows, the pointer sends no crossing
        events into the gestures that follow, which are delivered through the peers, when windows appear
        or go under it (a drag image fading out).
    */
    class PointerRest  : public juce::Component
    {
    public:
        PointerRest()
        {
            setOpaque (true);
            setAlwaysOnTop (true);
            setBounds (findCorner());
            addToDesktop (juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowIgnoresKeyPresses);
            setVisible (true);
        }

        juce::Point<float> getRestingPoint() const   { return getScreenBounds().getCentre().toFloat(); }

        void paint (juce::Graphics& g) override     { g.fillAll (juce::Colours::black); }

    private:
        /** A corner of the screen that no window of the program covers, if one is free. */
        static juce::Rectangle<int> findCorner()
        {
            auto& desktop = juce::Desktop::getInstance();
            auto area = desktop.getDisplays().getTotalBounds (true);
            const auto right = area.getRight() - 2, bottom = area.getBottom() - 2;
            const juce::Rectangle<int> corners[] = { { right, bottom, 2, 2 }, { area.getX(), bottom, 2, 2 },
                                                     { right, area.getY(), 2, 2 }, { area.getX(), area.getY(), 2, 2 } };

            for (auto corner : corners)
            {
                bool covered = false;

                for (int i = desktop.getNumComponents(); --i >= 0 && ! covered;)
                    covered = desktop.getComponent (i)->getScreenBounds().intersects (corner);

                if (! covered)
                    return corner;
            }

            return corners[0];
        }
    };

    /** What each kind of gesture step that outlasts its command shares: one runs at a time, and the
        callbacks waiting for its end are called, each in a message of its own, when it is deleted.
    */
    template <typename Kind>
    class RunsAlone
    {
    public:
        static bool isRunning() noexcept    { return running != nullptr; }

        static void callWhenDone (std::function<void()> callback)
        {
            jassert (isRunning());
            running->whenDone.push_back (std::move (callback));
        }

    protected:
        RunsAlone() = default;

        ~RunsAlone()
        {
            running = nullptr;

            for (auto& callback : whenDone)
                juce::MessageManager::callAsync (std::move (callback));
        }

        static inline RunsAlone* running = nullptr;

    private:
        std::vector<std::function<void()>> whenDone;
    };

    /** The drag and drop that a gesture made goes on for a moment after the release: the framework ends
        it only when the drag image's own timer sees the button up, and until then refuses a new drag from
        the same source (the next cue dragged from a list's toolbar would be lost). A hand takes longer
        than that to come back; what follows a gesture waits for that end. Deletes itself when the drag
        has ended, its container has gone or a limit has passed, or at shut-down.
    */
    class EndingDrag  : public RunsAlone<EndingDrag>,
                        private juce::Timer,
                        private juce::DeletedAtShutdown
    {
    public:
        /** Watches the first container around the pressed component that has a drag under way. */
        static void watch (juce::Component* pressed)
        {
            if (running != nullptr)
                return;

            for (auto* c = pressed; c != nullptr; c = c->getParentComponent())
            {
                if (auto* container = dynamic_cast<juce::DragAndDropContainer*> (c); container != nullptr && container->isDragAndDropActive())
                {
                    running = new EndingDrag (*c);
                    return;
                }
            }
        }

    private:
        // The framework's drag image looks at the button every 200 ms.
        static constexpr int checkIntervalMs = 10, limitMs = 2000;

        explicit EndingDrag (juce::Component& containerComponent)
            : container (&containerComponent), startedAt (juce::Time::getMillisecondCounter())
        {
            startTimer (checkIntervalMs);
        }

        void timerCallback() override
        {
            auto* watched = dynamic_cast<juce::DragAndDropContainer*> (container.getComponent());

            if (watched == nullptr || ! watched->isDragAndDropActive() || juce::Time::getMillisecondCounter() >= startedAt + limitMs)
                delete this;
        }

        juce::Component::SafePointer<juce::Component> container;
        const juce::uint32 startedAt;
    };

    /** A gesture made with the X server's pointer, one step at a time: each step waits until the
        program has read the event it makes. Sent at once, the events would be read after the server had
        already released the button, and the framework, which checks the real button state as it reads a
        move, would take the drag's moves for plain ones. The framework's own idea of the pointer is the
        server's live one, so what the program has read is taken from the mouse events its windows
        receive; not from the desktop's listeners, to which the framework also sends moves of its own
        made from the live pointer, before the program has read them (the release would then follow
        while the drag's last moves wait unread, and the framework, reading them with the button
        already up, would end the drag short of its target). The gesture ends with the pointer at rest
        (PointerRest). Deletes itself when done, or at shut-down when the program quits in the middle
        of it.
    */
    class XTestGesture  : public RunsAlone<XTestGesture>,
                          private juce::Timer,
                          private juce::MouseListener,
                          private juce::DeletedAtShutdown
    {
    public:
        static juce::String start (const PointerGestures::Gesture& gesture)
        {
            std::unique_ptr<XTestGesture> made (new XTestGesture (gesture));

            if (! made->pointer.isOpen())
                return "The X test extension is not available on this display";

            made->startTimer (stepCheckIntervalMs);
            running = made.release();
            return {};
        }

        ~XTestGesture() override
        {
            for (auto& window : listenedWindows)
                if (window != nullptr)
                    window->removeMouseListener (this);
        }

    private:
        struct Step
        {
            std::function<void()> send;
            std::function<bool()> isSeen;
        };

        static constexpr int stepCheckIntervalMs = 5, wakeIntervalMs = 20, stepTimeoutMs = 5000;

        explicit XTestGesture (const PointerGestures::Gesture& gesture)
            : pressComponent (gesture.pressComponent)
        {
            auto& pressComponent = *gesture.pressComponent;
            auto press = toScreen (pressComponent, gesture.pressPoint);
            auto keys = gesture.keys;

            // A pixel aside first: a pointer already at the press point would send no move to see.
            steps.push_back ({ [this, keys, press]
                               {
                                   pointer.setKeys (keys, true);
                                   pointer.moveTo (press + juce::Point<float> (1.0f, 0.0f));
                                   pointer.moveTo (press);
                               },
                               [this, press] { return hasSeenPointerAt (press); } });
            lastPoint = press;

            for (int click = 1; click <= gesture.clickCount; ++click)
            {
                addButton (gesture.button, true);

                if (click == gesture.clickCount)
                {
                    for (auto point : gesture.path)
                        addMove (toScreen (pressComponent, point));

                    addMove (toScreen (*gesture.releaseComponent, gesture.releasePoint));
                }

                addButton (gesture.button, false);
            }

            steps.push_back ({ [this, keys]
                               {
                                   pointer.setKeys (keys, false);
                                   rest = std::make_unique<PointerRest>();
                                   pointer.moveTo (rest->getRestingPoint());
                               },
                               [this] { return hasSeenPointerAt (rest->getRestingPoint()); } });
        }

        static juce::MouseInputSource mouse()   { return juce::Desktop::getInstance().getMainMouseSource(); }

        /** Listens to every window of the program, including those a step has just opened (the pointer's
            rest), before the program reads the events the step makes. */
        void listenToWindows()
        {
            auto& desktop = juce::Desktop::getInstance();

            for (int i = desktop.getNumComponents(); --i >= 0;)
            {
                auto* window = desktop.getComponent (i);

                if (std::find (listenedWindows.begin(), listenedWindows.end(), window) == listenedWindows.end())
                {
                    window->addMouseListener (this, true);
                    listenedWindows.emplace_back (window);
                }
            }
        }

        bool hasSeenPointerAt (juce::Point<float> screenPoint) const
        {
            return seenPosition == screenPoint.roundToInt();
        }

        void addMove (juce::Point<float> screenPoint)
        {
            // The server sends no event for a move that goes nowhere.
            if (screenPoint.roundToInt() == lastPoint.roundToInt())
                return;

            lastPoint = screenPoint;
            steps.push_back ({ [this, screenPoint] { pointer.moveTo (screenPoint); },
                               [this, screenPoint] { return hasSeenPointerAt (screenPoint); } });
        }

        void addButton (juce::ModifierKeys::Flags button, bool down)
        {
            // The mouse source's button state is the one its events have brought.
            steps.push_back ({ [this, button, down] { pointer.setButton (button, down); },
                               [down] { return mouse().isDragging() == down; } });
        }

        /** The event's screen position as it came. A handler may have moved the event's window before
            this listener hears of it (a dragged panel follows the pointer), so the point is placed against
            where the window stood when the event came: where the window's last event left it.
        */
        void seen (const juce::MouseEvent& e)
        {
            auto* window = e.eventComponent->getTopLevelComponent();
            const auto origin = window == lastWindow.getComponent() ? lastWindowOrigin : window->getScreenPosition();
            seenPosition = (origin.toFloat() + window->getLocalPoint (e.eventComponent, e.position)).roundToInt();
            lastWindow = window;
            lastWindowOrigin = window->getScreenPosition();
        }

        void mouseMove (const juce::MouseEvent& e) override     { seen (e); }
        void mouseEnter (const juce::MouseEvent& e) override    { seen (e); }
        void mouseExit (const juce::MouseEvent& e) override     { seen (e); }
        void mouseDown (const juce::MouseEvent& e) override     { seen (e); }
        void mouseDrag (const juce::MouseEvent& e) override     { seen (e); }
        void mouseUp (const juce::MouseEvent& e) override       { seen (e); }

        /** Asks the program to read again, now and then, while a step waits: reading, it also sends
            what it has queued. */
        void wakeWhileWaiting (juce::uint32 now)
        {
            if (now >= wokenAt + wakeIntervalMs)
            {
                pointer.wakeProgram();
                wokenAt = now;
            }
        }

        void timerCallback() override
        {
            auto now = juce::Time::getMillisecondCounter();
            const auto mayWait = next > 0 && now < stepSentAt + stepTimeoutMs;

            // A step the program never reads (a window closed under the pointer) does not stop the rest,
            // so that the button is always released.
            if (mayWait && ! steps[next - 1].isSeen())
            {
                wakeWhileWaiting (now);
                return;
            }

            if (next == steps.size())
            {
                EndingDrag::watch (pressComponent);
                delete this;
                return;
            }

            // A window the last step moved (a dragged panel) is where the program put it before the
            // pointer goes on, or the program would read the next event against the wrong place.
            if (mayWait && ! pointer.hasPlacedProgramWindows())
            {
                wakeWhileWaiting (now);
                return;
            }

            seenPosition.reset();
            steps[next++].send();
            listenToWindows();
            pointer.flush();
            stepSentAt = wokenAt = now;
        }

        juce::Component::SafePointer<juce::Component> pressComponent;
        XTestPointer pointer;
        std::vector<Step> steps;
        size_t next = 0;
        juce::uint32 stepSentAt = 0, wokenAt = 0;
        juce::Point<float> lastPoint;
        std::optional<juce::Point<int>> seenPosition;
        juce::Component::SafePointer<juce::Component> lastWindow;
        juce::Point<int> lastWindowOrigin;
        std::unique_ptr<PointerRest> rest;
        std::vector<juce::Component::SafePointer<juce::Component>> listenedWindows;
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
    EndingDrag::watch (gesture.pressComponent);
    return {};
}

bool PointerGestures::isMakingGesture()
{
    JUCE_ASSERT_MESSAGE_THREAD
    return XTestGesture::isRunning() || EndingDrag::isRunning();
}

void PointerGestures::callWhenGestureEnds (std::function<void()> callback)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (XTestGesture::isRunning())
        XTestGesture::callWhenDone (std::move (callback));
    else if (EndingDrag::isRunning())
        EndingDrag::callWhenDone (std::move (callback));
    else
        juce::MessageManager::callAsync (std::move (callback));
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
