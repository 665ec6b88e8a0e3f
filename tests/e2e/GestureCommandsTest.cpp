#include "e2e/CentreLink.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

using vadozurev::e2e::test::CentreLink;
using Reply = velmora::test::DriverConnection::Reply;

namespace
{
    /** Logs the mouse events it receives, with their positions in its own coordinates. */
    struct GestureCommandsRecorder  : public juce::Component
    {
        void mouseEnter (const juce::MouseEvent&) override   { log.add ("enter"); }
        void mouseExit (const juce::MouseEvent&) override    { log.add ("exit"); }
        void mouseDown (const juce::MouseEvent& e) override  { add ("down", e); }
        void mouseDrag (const juce::MouseEvent& e) override  { add ("drag", e); }
        void mouseUp (const juce::MouseEvent& e) override    { add ("up", e); }

        void add (const char* what, const juce::MouseEvent& e)
        {
            log.add (what + (" " + e.getPosition().toString()));
        }

        juce::StringArray log;
    };

    /** Deletes the window it sits in when pressed, as a close button does. */
    struct Closer  : public juce::Component
    {
        std::function<void()> onPress;
        void mouseDown (const juce::MouseEvent&) override    { onPress(); }
    };

    struct GestureCommandsWindow  : public juce::Component
    {
        GestureCommandsWindow (const char* windowId, juce::Rectangle<int> bounds)
        {
            getProperties().set ("window-id", windowId);
            setBounds (bounds);
            addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
            setVisible (true);
        }

        void place (juce::Component& child, const char* testId, juce::Rectangle<int> bounds)
        {
            child.getProperties().set ("test-id", testId);
            child.setBounds (bounds);
            addAndMakeVisible (child);
        }
    };

    /** Starts a drag as soon as it is pressed, as a cue list's toolbar item does. */
    struct PressDragSource  : public juce::Component
    {
        void mouseDown (const juce::MouseEvent&) override
        {
            if (auto* container = juce::DragAndDropContainer::findParentDragContainerFor (this))
                container->startDragging ("item", this, juce::ScaledImage(), false);
        }
    };

    struct DropCounter  : public juce::Component,
                          public juce::DragAndDropTarget
    {
        bool isInterestedInDragSource (const SourceDetails&) override    { return true; }
        void itemDropped (const SourceDetails&) override                 { ++drops; }

        int drops = 0;
    };

    struct DragWindow  : public GestureCommandsWindow,
                         public juce::DragAndDropContainer
    {
        DragWindow()  : GestureCommandsWindow ("drags", { 100, 300, 300, 100 })
        {
            place (source, "source", { 10, 10, 40, 40 });
            place (target, "target", { 150, 10, 100, 80 });
        }

        PressDragSource source;
        DropCounter target;
    };

    class E2eGestureCommands  : public ::testing::Test
    {
    protected:
        E2eGestureCommands()
        {
            window.place (recorder, "recorder", { 10, 10, 100, 100 });
            window.place (other, "other", { 150, 10, 100, 100 });
            closing->place (closer, "closer", { 0, 0, 50, 50 });
            closer.onPress = [this] { closing.reset(); };

            CentreLink::dispatchUntil ([this] { return window.isShowing() && closing->isShowing(); });
        }

        Reply send (const juce::String& type, const juce::NamedValueSet& args)
        {
            return link.send (type, CentreLink::args (args));
        }

        static juce::var points (std::initializer_list<juce::Point<int>> list)
        {
            juce::Array<juce::var> array;

            for (auto p : list)
                array.add (juce::Array<juce::var> { juce::var (p.x), juce::var (p.y) });

            return array;
        }

        CentreLink link;
        GestureCommandsWindow window { "window", { 100, 100, 300, 150 } };
        GestureCommandsRecorder recorder, other;
        Closer closer;
        std::unique_ptr<GestureCommandsWindow> closing = std::make_unique<GestureCommandsWindow> ("closing", juce::Rectangle<int> { 500, 100, 50, 50 });
    };
}

TEST_F (E2eGestureCommands, AGestureMovesThroughItsPathInTheComponentsCoordinatesAndReleasesOnItsTarget)
{
    ASSERT_TRUE (send ("mouse-gesture", { { "component-id", "recorder" }, { "point", points ({ { 5, 6 } })[0] },
                                          { "path", points ({ { 20, 30 }, { 120, 40 } }) },
                                          { "release", CentreLink::args ({ { "component-id", "other" }, { "point", points ({ { 7, 8 } })[0] } }) } }).ok());
    CentreLink::dispatchUntil ([this] { return ! other.log.isEmpty(); });

    // The pressed component keeps the mouse to the end, as JUCE gives it a user's drag: the release
    // lies at "other"'s (7, 8), which is (147, 8) in the pressed one's coordinates. Then the pointer
    // is over "other".
    EXPECT_EQ (recorder.log.joinIntoString (" | "), "enter | down 5, 6 | drag 20, 30 | drag 120, 40 | drag 147, 8 | up 147, 8 | exit");
    EXPECT_EQ (other.log.joinIntoString (" | "), "enter");
}

TEST_F (E2eGestureCommands, HoveringEntersAndLeavesAsThePointerMoves)
{
    // From a bare spot of the window (named by its id alone), where the pointer may have been left.
    ASSERT_TRUE (send ("hover", { { "window-id", "window" }, { "point", points ({ { 290, 140 } })[0] } }).ok());
    recorder.log.clear();
    other.log.clear();

    ASSERT_TRUE (send ("hover", { { "component-id", "recorder" } }).ok());
    EXPECT_EQ (recorder.log.joinIntoString (" | "), "enter");

    ASSERT_TRUE (send ("hover", { { "component-id", "other" }, { "point", points ({ { 1, 1 } })[0] } }).ok());
    EXPECT_EQ (recorder.log.joinIntoString (" | "), "enter | exit");
    EXPECT_EQ (other.log.joinIntoString (" | "), "enter");
}

TEST_F (E2eGestureCommands, APressThatClosesTheWindowEndsTheGestureSafely)
{
    // The first press deletes the window: the second press, the path and the release are not sent.
    ASSERT_TRUE (send ("mouse-gesture", { { "window-id", "closing" }, { "component-id", "closer" },
                                          { "click-count", 2 }, { "path", points ({ { 10, 10 } }) } }).ok());

    EXPECT_TRUE (CentreLink::dispatchUntil ([this] { return closing == nullptr; }));
    EXPECT_EQ (send ("mouse-gesture", { { "window-id", "closing" }, { "component-id", "closer" } }).error, "Window not found: closing");
}

TEST_F (E2eGestureCommands, ADragStraightAfterADropFromTheSameSourceIsMadeToo)
{
    // The framework ends a dropped drag a moment after the release and refuses a new one from the same
    // source until then: the next command waits for that end, as a hand takes longer than that.
    DragWindow drags;
    ASSERT_TRUE (CentreLink::dispatchUntil ([&] { return drags.isShowing(); }));

    for (int drag = 0; drag < 2; ++drag)
        ASSERT_TRUE (send ("mouse-gesture", { { "window-id", "drags" }, { "component-id", "source" }, { "path", points ({ { 60, 20 } }) },
                                              { "release", CentreLink::args ({ { "window-id", "drags" }, { "component-id", "target" } }) } }).ok());

    EXPECT_TRUE (CentreLink::dispatchUntil ([&] { return drags.target.drops == 2; })) << drags.target.drops;
}
