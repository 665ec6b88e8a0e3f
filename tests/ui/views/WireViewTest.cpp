/*
 * Exercises the wire view inside the test process, from the layout of its boxes and pins to
 * zooming, dragging, menus and replaced plug-ins. A test either changes the model (router
 * connections, processors, MIDI devices) and then reads the boxes and wires, or sends mouse input
 * to the components and then reads the router. The router and the canvas are linked by change
 * messages, so the tests deliver pending messages between a change and the look at its result.
 * Gestures made with the widget helpers come after the view has been put in a window, whereas
 * events handed straight to a handler need none. Positions are canvas coordinates, which match
 * view pixels only at scale 1 and below the 24 px button strip.
 */
#include "ui/plugins/PluginWindowFixture.h"
#include "ui/panels/PanelTestKit.h"
#include "ui/shell/MenuAnswerer.h"
#include "ui/shell/WidgetWindow.h"
#include "ui/shell/WorkspaceFixture.h"
#include "ui/library/PluginMenuDriver.h"
#include "processors/TestPluginTypes.h"
#include "support/DescriptorShortage.h"

#include "app/AppGlobals.h"
#include "app/Project.h"
#include "app/ProjectIDs.h"
#include "app/ProjectManager.h"
#include "engine/AudioCore.h"
#include "engine/MidiHandler.h"
#include "engine/MidiInputDevice.h"
#include "engine/MidiInputDeviceList.h"
#include "engine/MidiOutputDevice.h"
#include "engine/Router.h"
#include "processors/ChainManager.h"
#include "processors/ProcessorChain.h"
#include "ui/views/ConnectorComponent.h"
#include "ui/views/GraphView.h"
#include "ui/views/IOpinComp.h"
#include "ui/views/NodeBase.h"
#include "ui/views/ProcessorView.h"
#include "ui/views/WireView.h"
#include "ui/library/MissingPluginsView.h"

#include <cmath>
#include <limits>

using Router = AudioEngine::Router;

namespace
{
    /** Counts a broadcaster's change messages. */
    struct WireViewChangeCounter  : public juce::ChangeListener
    {
        // Registers for the counter's whole lifetime, so the broadcaster must outlive it. Change
        // messages arrive asynchronously and several can be merged into one callback, so deliver
        // messages before reading the count and compare it with a minimum, not an exact number.
        explicit WireViewChangeCounter (juce::ChangeBroadcaster& b) : broadcaster (b)  { broadcaster.addChangeListener (this); }
        ~WireViewChangeCounter() override                                               { broadcaster.removeChangeListener (this); }
        void changeListenerCallback (juce::ChangeBroadcaster*) override        { ++count; }

        juce::ChangeBroadcaster& broadcaster;
        int count = 0;
    };

    struct WireViewTest  : public viewsettest::PluginWindowFixture
    {
        // Runs before the base fixture's destructor, while the main component and the data module
        // still exist. The window goes first because it was built around the view; chains and
        // plug-ins follow, so their boxes disappear from a view that is no longer on screen.
        ~WireViewTest() override
        {
            window.reset();
            processors().getChainManager().removeAllChains();

            // The list is read afresh on each turn because removing a processor shortens it;
            // taking the last one avoids holding an index or iterator across the removal.
            while (! processors().getPlugins().isEmpty())
                processors().removeProcessor (processors().getPlugins().getLast());

            // Messages posted by the removals are delivered here, while their receivers are still
            // alive, and do not reach into the next test.
            velmora::test::dispatchMessages();
        }

        WireView& view()        { return main->getWireView(); }
        GraphView& graph()      { return view().getGraphView(); }
        Router& router()        { return dataModule->getAudioCore().getRouter(); }

        // The id must belong to a box that is on the canvas now. Tests that expect a box to be
        // absent call findNode themselves and compare with nullptr.
        NodeBase& box (int nodeId)
        {
            auto* node = graph().findNode (nodeId);
            EXPECT_NE (node, nullptr) << nodeId;
            return *node;
        }

        // Keeps the canvas's own order, which the tests rely on: the five fixed boxes 1, 2, 160,
        // 159, 158 come first and newer boxes are added at the end.
        juce::Array<int> boxIds()
        {
            juce::Array<int> ids;

            for (auto* node : graph().getNodes())
                ids.add (node->getNodeId());

            return ids;
        }

        /** Audio channels of the hardware nodes, so that boxes 1 and 2 have pins to drag between. */
        void setHardwareChannels (int numInputs, int numOutputs)
        {
            // Call this before taking references to pins of boxes 1 and 2, since the number of
            // pins follows these counts. The messages are delivered before returning, so callers
            // can look up the new pins at once.
            router().setHardwareChannelCounts (numInputs, numOutputs);
            velmora::test::dispatchMessages();
        }

        // Needed before mouse gestures that travel through a window. Points used in such gestures
        // must lie within 1100 x 800, less the 24 px the buttons take at the top.
        void showOnScreen()
        {
            window = std::make_unique<widgettest::Window> (view(), juce::Rectangle<int> (0, 0, 1100, 800));
        }

        // The side matters as much as the channel: the hardware input box 1 carries output pins,
        // because it feeds the canvas, and the hardware output box 2 carries input pins. MIDI pins
        // are looked up with channel 4096.
        IOpinComp& pin (int nodeId, int channel, bool isInput)
        {
            auto* p = box (nodeId).findPin (channel, isInput);
            EXPECT_NE (p, nullptr) << nodeId << "/" << channel;
            return *p;
        }

        // Takes node and channel in pairs, the same order as the router's connection value. The
        // router's addConnection groups them differently, both nodes first and then both channels:
        // addConnection (1, 2, 0, 1, true) is found here as (1, 0, 2, 1).
        bool hasConnection (int src, int srcChannel, int dst, int dstChannel)
        {
            return router().getConnections().contains ({ src, srcChannel, dst, dstChannel });
        }

        // Gives nullptr when no wire matches, which tests use to show that a wire is gone. Look
        // the wire up again after its connection has been changed or removed rather than keeping
        // the old pointer.
        ConnectorComponent* wireFor (int src, int srcChannel, int dst, int dstChannel)
        {
            for (auto* wire : graph().getConnectors())
                if (wire->matches (src, srcChannel, dst, dstChannel))
                    return wire;

            return nullptr;
        }

        /** Two plug-in boxes where a user put them: the first, of that name, at (321, 456) and fed from
            the hardware input's first channel, the last at (40, 100). The first's uid. */
        int addBoxesToReplace (const juce::String& name)
        {
            // The order of creation counts: "Last" is made second, so its box ends the list, and a
            // box added afterwards is stacked below it at x 40. That place is far from (321, 456),
            // so a test can tell a kept box from a new one.
            setHardwareChannels (2, 2);
            const auto uid = (int) addPlugin (name)->getUid();
            const auto last = (int) addPlugin ("Last")->getUid();
            box (uid).setTopLeftPosition (321, 456);
            box (last).setTopLeftPosition (40, 100);
            EXPECT_TRUE (router().addConnection (1, uid, 0, 0, false));
            velmora::test::dispatchMessages();
            return uid;
        }

        /** A pin's centre in canvas coordinates. */
        juce::Point<int> centreOf (IOpinComp& p)
        {
            // A pin's bounds are relative to its box and the box's position is relative to the
            // canvas, so the two are added; this holds while pins are direct children of boxes.
            // With box 1 at (5, 5) and its first pin at (154, 17) sized 26 x 26, the centre is (5
            // + 167, 5 + 30) = (172, 35).
            return p.getParentComponent()->getPosition() + p.getBounds().getCentre();
        }

        /** A left-button event at a point of the component, as its mouse handlers receive it. */
        static juce::MouseEvent eventAt (juce::Component& component, juce::Point<int> point)
        {
            // The event's position is also its mouse-down position, the click count is 1 and it is
            // marked as not dragged. The point is relative to the given component, so a handler on
            // another component has to convert it.
            auto source = juce::Desktop::getInstance().getMainMouseSource();
            const auto now = juce::Time::getCurrentTime();

            return { source, point.toFloat(), juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                     juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &component, &component,
                     now, point.toFloat(), now, 1, false };
        }

        /** Delivers messages until a pop-up menu was seen and answered. */
        static bool waitForMenu (widgettest::MenuAnswerer& answerer)
        {
            return velmora::test::dispatchMessagesUntil ([&answerer] { return ! answerer.menus.isEmpty(); }, 10000);
        }

        /** Boxes 160, 159 and 158 at y 300, 100 and 200, selected in that order. */
        std::tuple<NodeBase&, NodeBase&, NodeBase&> selectScatteredGroup()
        {
            // The vertical order (159, 158, 160) differs from the order of selection (160, 159,
            // 158) on purpose of the check: an arrangement sorted by height would give another
            // result than one that follows the selection. The x positions differ too, which shows
            // whose column is taken over.
            auto& a = box (160);
            auto& b = box (159);
            auto& c = box (158);
            a.setTopLeftPosition (400, 300);
            b.setTopLeftPosition (250, 100);
            c.setTopLeftPosition (500, 200);

            auto& selection = graph().getSelection();
            selection.deselectAll();

            for (auto* node : { &a, &b, &c })
                selection.addToSelection (node);

            return { a, b, c };
        }

        // Stays null in tests that only read or paint components or call their handlers directly.
        std::unique_ptr<widgettest::Window> window;
    };

    /** The bounds a wire takes between two points: 4 px to spare on each side. */
    juce::Rectangle<int> wireBounds (juce::Point<int> a, juce::Point<int> b)
    {
        // The result does not depend on which point is the source. For (10, 20) and (110, 50) it
        // is x 6, y 16, width 108 and height 38, so the right edge is at 114, 4 px past the
        // further point.
        return { juce::jmin (a.x, b.x) - 4, juce::jmin (a.y, b.y) - 4, std::abs (a.x - b.x) + 8, std::abs (a.y - b.y) + 8 };
    }
}

//==============================================================================
TEST_F (WireViewTest, FrameLaysOutZoomButtonsAndViewport)
{
    // The expected numbers follow from this size: two 24 px buttons flush right start at 1000 - 48
    // = 952 and 1000 - 24 = 976, and the viewport takes the 700 - 24 = 676 px below them.
    view().setSize (1000, 700);

    auto* zoomIn = paneltest::findNamed (view(), "Zoom In Button");
    auto* zoomOut = paneltest::findNamed (view(), "Zoom Out Button");
    ASSERT_NE (zoomIn, nullptr);
    ASSERT_NE (zoomOut, nullptr);
    EXPECT_EQ (zoomIn->getBounds(), juce::Rectangle<int> (952, 0, 24, 24));
    EXPECT_EQ (zoomOut->getBounds(), juce::Rectangle<int> (976, 0, 24, 24));

    // Relies on the viewport being the view's first child, so adding another component in front of
    // it in the child list breaks this lookup.
    auto* viewport = dynamic_cast<juce::Viewport*> (view().getChildComponent (0));
    ASSERT_NE (viewport, nullptr);
    EXPECT_EQ (viewport->getBounds(), juce::Rectangle<int> (0, 24, 1000, 676));
    EXPECT_EQ (viewport->getViewedComponent()->getName(), "Container");
    // The canvas sits inside a container rather than directly in the viewport. The zoom scales the
    // canvas by a transform, and it is the container whose size then follows the scaled bounds.
    EXPECT_EQ (graph().getParentComponent(), viewport->getViewedComponent());

    EXPECT_TRUE (view().isOpaque());
    // This point is clear of the boxes: the left column ends at 5 + 180 = 185 and the right column
    // starts at 700.
    EXPECT_EQ (widgettest::pixelAt (view(), { 500, 400 }), juce::Colour (0xFF1C1C20));
}

TEST_F (WireViewTest, FixedBoxesStandInTheirPlaces)
{
    const auto ids = boxIds();
    ASSERT_GE (ids.size(), 5);
    EXPECT_EQ (ids.getFirst(), Router::hardwareInputNodeId);

    struct Expected { int id; const char* label; juce::Point<int> topLeft; };
    const auto& in = box (1);
    // The right-hand boxes have fixed places, while the left-hand ones hang below each other with
    // 5 px between them, so their y is derived from the box above. With box 1 at its least height
    // of 92 its bottom is 97 and box 159 starts at 102.
    const Expected table[] = { { 1, "Audio Hardware", { 5, 5 } },
                               { 2, "Audio Hardware", { 700, 5 } },
                               { 160, "LTC Timecode input", { 700, 200 } },
                               { 159, "From Audio Cues", { 5, in.getBottom() + 5 } },
                               { 158, "From the Listen Bus", { 5, box (159).getBottom() + 5 } } };

    for (size_t i = 0; i < std::size (table); ++i)
    {
        SCOPED_TRACE (table[i].id);
        EXPECT_EQ (ids[(int) i], table[i].id);
        EXPECT_EQ (box (table[i].id).getLabel(), table[i].label);
        EXPECT_EQ (box (table[i].id).getPosition(), table[i].topLeft);
        EXPECT_EQ (box (table[i].id).getWidth(), 180);
    }

    // Wherever the first box happened to land (its place is random until it is moved), the right-hand
    // boxes stand at their places.
    for (juce::int64 seed = 0; seed < 40; ++seed)
    {
        // The seed goes into the generator the whole process shares, before the view is built, so
        // a failing seed printed by the checks can be repeated. Indices 1 and 2 below are boxes 2
        // and 160, as the order checked above fixes.
        juce::Random::getSystemRandom().setSeed (seed);
        WireView fresh (*dataModule);
        const auto& nodes = fresh.getGraphView().getNodes();
        EXPECT_EQ (nodes[1]->getPosition(), juce::Point<int> (700, 5)) << seed;
        EXPECT_EQ (nodes[2]->getPosition(), juce::Point<int> (700, 200)) << seed;
    }
}

TEST_F (WireViewTest, BoxHeightAndPinsFollowTheChannelCount)
{
    struct Case { int channels; int height; };
    // Up to three channels the height stays at 92. From 8 to 16 channels it grows by 311 - 176 =
    // 135 px, which is eight pin steps of 26 * 0.65 = 16.9 px, about 135.2.
    const Case cases[] = { { 0, 92 }, { 2, 92 }, { 3, 92 }, { 8, 176 }, { 16, 311 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.channels);
        setHardwareChannels (c.channels, 2);

        // Looked up after the channel count has changed, and again in each round, so nothing is
        // assumed about a box surviving the change.
        auto& in = box (Router::hardwareInputNodeId);
        EXPECT_EQ (in.getHeight(), c.height);
        ASSERT_EQ (in.getOutputPins().size(), c.channels);

        for (int i = 0; i < c.channels; ++i)
        {
            auto* p = in.getOutputPins()[i];
            EXPECT_EQ (p->getChannel(), i);
            EXPECT_FALSE (p->isInputPin());
            // The pins are flush with the right edge (180 - 26 = 154) and overlap, since the step
            // of 16.9 px is smaller than their 26 px. The offset is rounded from the channel
            // number, not added up pin by pin, so errors do not grow: channels 0 to 3 start at 17,
            // 34, 51 and 68.
            EXPECT_EQ (p->getBounds(), juce::Rectangle<int> (154, 17 + juce::roundToInt (26 * i * 0.65f), 26, 26));
        }
    }
}

TEST_F (WireViewTest, BoxesAreDrawnInTheirColours)
{
    setHardwareChannels (2, 2);
    auto& out = box (Router::hardwareOutputNodeId);

    // Both points have y 85 so that they still lie inside a box of the least height, 92. The first
    // is on the fill in the middle, the second on the darker part near the left edge; the selected
    // state below must change both.
    EXPECT_EQ (widgettest::pixelAt (out, { 90, 85 }), juce::Colour (0xFFAFAFAF));
    EXPECT_EQ (widgettest::pixelAt (out, { 18, 85 }), juce::Colour (0xFF7D7D7D));

    const auto& inputPin = *out.getInputPins()[0];
    EXPECT_EQ (widgettest::pixelAt (out, inputPin.getBounds().getCentre()), juce::Colour (0xFF25A7FC));

    auto& in = box (Router::hardwareInputNodeId);
    const auto& outputPin = *in.getOutputPins()[0];
    EXPECT_EQ (widgettest::pixelAt (in, outputPin.getBounds().getCentre()), juce::Colour (0xFFFCA525));

    graph().getSelection().selectOnly (&out);
    // Delivered before the state and the colours are read, so that a box told of the selection by
    // a message has had it.
    velmora::test::dispatchMessages();
    EXPECT_TRUE (out.isSelected());
    EXPECT_FALSE (in.isSelected());
    EXPECT_EQ (widgettest::pixelAt (out, { 90, 85 }), juce::Colour (0xFFD4D4D4));
    EXPECT_EQ (widgettest::pixelAt (out, { 18, 85 }), juce::Colour (0xFF979797));
}

// Boxes 0 to 4 are the fixed ones, so the ten plug-ins start at index 5 and the first of them is
// placed relative to box 158, at the foot of the left column.
TEST_F (WireViewTest, NewBoxesStackAndStartNewColumns)
{
    for (int i = 0; i < 10; ++i)
        addPlugin ("Stacked " + juce::String (i));

    const auto& nodes = graph().getNodes();
    ASSERT_EQ (nodes.size(), 15);
    auto columns = 0;

    for (int i = 5; i < nodes.size(); ++i)
    {
        // Each place depends only on the box before it. After a box at x 5 whose bottom is at 800
        // the next goes to (5, 825); after one whose bottom is at 900, past the limit of 875, it
        // opens a column at (185 + 35, 5) = (220, 5).
        const auto previous = nodes[i - 1]->getBounds();
        const auto expected = previous.getBottom() > 875 ? juce::Point<int> (previous.getRight() + 35, 5)
                                                         : juce::Point<int> (previous.getX(), previous.getBottom() + 25);
        columns += previous.getBottom() > 875 ? 1 : 0;
        EXPECT_EQ (nodes[i]->getPosition(), expected) << i;
        EXPECT_NE (dynamic_cast<ProcessorView*> (nodes[i]), nullptr);
    }

    // Makes sure that the ten boxes reached the column change at least once; without it the loop
    // could pass with one branch untested.
    EXPECT_GE (columns, 1);

    // The canvas grows to its lowest and rightmost boxes.
    int right = 0, bottom = 0;

    for (auto* node : nodes)
    {
        right = juce::jmax (right, node->getRight());
        bottom = juce::jmax (bottom, node->getBottom());
    }

    // A lower bound only, because the canvas may keep a margin beyond its outermost boxes.
    EXPECT_GE (graph().getWidth(), right);
    EXPECT_GE (graph().getHeight(), bottom);

    // A removed processor takes its box with it.
    processors().removeProcessor (processors().getPlugins().getFirst());
    // Read without delivering messages first, so the box must already be gone when removeProcessor
    // returns. A box that stayed until the next message would refer to a removed processor.
    EXPECT_EQ (graph().getNodes().size(), 14);
}

// The zoom has no lower or upper limit of its own: the commands scale by 1.1 and 0.9 past 10 and below
// 0.1. Only what the numbers cannot hold is refused: factors that are not finite and positive, a scale
// so small that the transform has no inverse, a canvas zoomed past the int range; the view then still
// zooms back.
TEST_F (WireViewTest, ZoomHasNoLimitsOfItsOwnAndStaysUsable)
{
    // Read anew on each call, since the container is resized by the zoom. The checks below compare
    // it with the canvas's bounds after its transform, which is what the viewport must be able to
    // scroll over.
    const auto container = [this] { return graph().getParentComponent()->getBounds(); };
    const auto command = [this] (juce::CommandID id, int times)
    {
        for (int i = 0; i < times; ++i)
            main->perform (juce::ApplicationCommandTarget::InvocationInfo (id));
    };

    command (UiComponent::zoomInWireView, 5);
    EXPECT_NEAR (graph().getScale(), std::pow (1.1f, 5.0f), 1e-3);
    EXPECT_EQ (container().getWidth(), graph().getBoundsInParent().getRight());

    command (UiComponent::zoomOutWireView, 5);
    // The steps multiply, so equal numbers of steps in and out do not return to 1: five of each
    // give (1.1 * 0.9) to the fifth power, 0.99 to the fifth, or about 0.951.
    EXPECT_NEAR (graph().getScale(), 0.951, 1e-3);
    EXPECT_EQ (container().getWidth(), graph().getBoundsInParent().getRight());
    EXPECT_EQ (container().getHeight(), graph().getBoundsInParent().getBottom());

    const auto before = graph().getScale();

    // NaN needs a check of its own in the code under test, because comparisons such as factor <= 0
    // are false for it. The scale is compared after each factor, so a single accepted one is named
    // in the failure.
    for (auto factor : { 0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
    {
        graph().zoomBy (factor);
        EXPECT_FLOAT_EQ (graph().getScale(), before) << factor;
    }

    // Back to the identity, so that the powers below start from 1 and not from the 0.951 left by
    // the steps before.
    graph().setTransform ({});
    command (UiComponent::zoomInWireView, 40);
    EXPECT_NEAR (graph().getScale() / std::pow (1.1, 40.0), 1.0, 1e-4) << graph().getScale();
    EXPECT_EQ (container().getWidth(), graph().getBoundsInParent().getRight());

    command (UiComponent::zoomOutWireView, 80);
    // The quotient is compared with 1 to make the tolerance relative. Forty steps in reach about
    // 45.3 and eighty out lead to about 0.0099, where an absolute tolerance of 1e-4 would allow an
    // error of a whole percent.
    EXPECT_NEAR (graph().getScale() / (std::pow (1.1, 40.0) * std::pow (0.9, 80.0)), 1.0, 1e-4) << graph().getScale();

    // At the far ends the view stays usable and zooms back.
    // (The transform's own coefficient: the scale read from the determinant is imprecise down there.)
    command (UiComponent::zoomOutWireView, 1000);
    // A thousand factors of 0.9 come to about 1e-46, less than a float can hold, so some of these
    // steps have to be refused. The transform must keep an inverse, since mapping points back to
    // the canvas depends on it.
    EXPECT_FALSE (graph().getTransform().isSingularity());
    const auto smallest = graph().getTransform().mat00;
    EXPECT_GT (smallest, 0.0f);
    command (UiComponent::zoomInWireView, 1);
    EXPECT_NEAR (graph().getTransform().mat00 / smallest, 1.1, 1e-3);

    graph().setTransform ({});
    command (UiComponent::zoomInWireView, 400);
    EXPECT_TRUE (std::isfinite (graph().getScale()));
    // Four hundred steps would reach about 3.6e16, far past what int bounds can hold, so the zoom
    // must stop on the way. The lower bound shows that it stops because of the numbers and not at
    // some modest limit.
    EXPECT_GT (graph().getScale(), 1.0e5f);
    EXPECT_GT (container().getWidth(), 0);
    EXPECT_EQ (container().getWidth(), graph().getBoundsInParent().getRight());
    const auto largest = graph().getScale();
    command (UiComponent::zoomOutWireView, 1);
    EXPECT_NEAR (graph().getScale() / largest, 0.9, 1e-3);
}

TEST_F (WireViewTest, ZoomCommandsReachTheCanvas)
{
    main->perform (juce::ApplicationCommandTarget::InvocationInfo (UiComponent::zoomInWireView));
    EXPECT_NEAR (graph().getScale(), 1.1, 1e-4);
    main->perform (juce::ApplicationCommandTarget::InvocationInfo (UiComponent::zoomOutWireView));
    EXPECT_NEAR (graph().getScale(), 0.99, 1e-4);
}

// Covers both directions: the project writes one entry for each box in canvas order, and reading
// applies entries by id, whatever their order or number.
TEST_F (WireViewTest, ProjectStoresAndRestoresBoxPositions)
{
    auto plugin = addPlugin ("Stored");
    const auto uid = (int) plugin->getUid();
    box (uid).setTopLeftPosition (321, 456);
    box (Router::hardwareOutputNodeId).setTopLeftPosition (900, 40);

    juce::ValueTree root ("Project");
    dataModule->getProjectManager().getProject().writeToValueTree (root);
    const auto nodes = root.getChildWithName (ProjectIDs::wireView).getChildWithName ("Nodes");
    ASSERT_EQ (nodes.getNumChildren(), graph().getNodes().size());

    const int order[] = { 1, 2, 160, 159, 158 };

    for (int i = 0; i < 5; ++i)
        EXPECT_EQ ((int) nodes.getChild (i)["NodeId"], order[i]);

    // The plug-in's box is the newest one, so its entry is the last.
    const auto stored = nodes.getChild (nodes.getNumChildren() - 1);
    EXPECT_EQ (stored.getType().toString(), "WireViewNode");
    EXPECT_EQ ((int) stored["NodeId"], uid);
    EXPECT_EQ ((int) stored["XPos"], 321);
    EXPECT_EQ ((int) stored["YPos"], 456);

    // Reading moves the boxes back, keeps their size, skips unknown ids and clamps damaged values.
    box (uid).setTopLeftPosition (0, 0);
    // Local bounds start at (0, 0) and so hold just the size, which can be compared after the box
    // has moved.
    const auto size = box (uid).getLocalBounds();
    juce::ValueTree read ("Nodes");

    // The coordinates are passed as var so that numbers too large for an int reach the reader
    // unchanged, as they could from a damaged project file.
    const auto addEntry = [&read] (int id, juce::var x, juce::var y)
    {
        read.appendChild (juce::ValueTree ("WireViewNode", { { "NodeId", id }, { "XPos", x }, { "YPos", y } }), nullptr);
    };

    addEntry (uid, 321, 456);
    addEntry (99999, 10, 10);
    // 2 to the power of 40 has only zeros in its low 32 bits, so cutting it down to an int would
    // give 0. Expecting the limits shows that the clamping happens before the value is narrowed.
    addEntry (Router::hardwareOutputNodeId, (juce::int64) 1 << 40, -((juce::int64) 1 << 40));
    // Adding the box's width to the largest int would overflow, so this entry too has to be pulled
    // back to the limit.
    addEntry (Router::timecodeReaderNodeId, std::numeric_limits<int>::max(), 50);
    graph().readPositions (read);

    EXPECT_EQ (box (uid).getPosition(), juce::Point<int> (321, 456));
    EXPECT_EQ (box (uid).getLocalBounds(), size);
    EXPECT_EQ (box (Router::hardwareOutputNodeId).getPosition(),
               juce::Point<int> (GraphView::maxStoredPosition, -GraphView::maxStoredPosition));
    EXPECT_EQ (box (Router::timecodeReaderNodeId).getX(), GraphView::maxStoredPosition);
    // The rightmost box sets the width: the limit, plus the box's 180 px, plus a margin of 100 px.
    // The same read puts a box at the negative limit, which must not make the height negative.
    EXPECT_EQ (graph().getWidth(), GraphView::maxStoredPosition + 180 + 100);
    EXPECT_GT (graph().getHeight(), 0);
}

TEST_F (WireViewTest, WiresFollowTheRouter)
{
    setHardwareChannels (2, 2);
    const auto plugin = addPlugin ("Wired");
    const auto uid = (int) plugin->getUid();

    ASSERT_TRUE (router().addConnection (1, 2, 0, 1, true));
    // The router accepts this connection, yet the canvas draws no wire for it. The number of wires
    // can therefore be smaller than the number of connections once the listen bus is involved.
    ASSERT_TRUE (router().addConnection (1, Router::listenBusNodeId, 0, 0, true));
    velmora::test::dispatchMessages();

    auto* wire = wireFor (1, 0, 2, 1);
    ASSERT_NE (wire, nullptr);
    EXPECT_FALSE (wire->isMidi());
    EXPECT_TRUE (wire->isAlwaysOnTop());
    EXPECT_EQ (wireFor (1, 0, Router::listenBusNodeId, 0), nullptr);
    EXPECT_EQ (graph().getConnectors().size(), 1);

    // The wire spans its two pin centres with 4 px to spare.
    const auto from = box (1).getPosition() + box (1).findPin (0, false)->getBounds().getCentre();
    const auto to = box (2).getPosition() + box (2).findPin (1, true)->getBounds().getCentre();
    EXPECT_EQ (wire->getBounds(), juce::Rectangle<int>::leftTopRightBottom (juce::jmin (from.x, to.x) - 4, juce::jmin (from.y, to.y) - 4,
                                                                           juce::jmax (from.x, to.x) + 4, juce::jmax (from.y, to.y) + 4));

    // Moving a box moves its wires.
    box (2).setTopLeftPosition (600, 400);
    graph().updateAllWires();
    // The pointer taken before the move is still used: the wire is laid out anew, not replaced.
    // Its lower end is on a pin of a box that now starts at y 400, so its bottom edge cannot be
    // above that.
    EXPECT_GE (wire->getBottom(), 400);

    router().removeConnection ({ 1, 0, 2, 1 }, true);
    velmora::test::dispatchMessages();
    EXPECT_EQ (graph().getConnectors().size(), 0);

    // A processor that goes takes its wires along.
    ASSERT_TRUE (router().addConnection (1, uid, 0, 0, true));
    velmora::test::dispatchMessages();
    // Checked before the removal, so that the missing wire further down is a result of removing
    // the processor and not of a wire that never appeared.
    EXPECT_NE (wireFor (1, 0, uid, 0), nullptr);
    processors().removeProcessor (plugin);
    velmora::test::dispatchMessages();
    EXPECT_EQ (wireFor (1, 0, uid, 0), nullptr);
    EXPECT_EQ (graph().findNode (uid), nullptr);
}

// Uses real gestures through the window, and looks at both the router and the wires after each.
// (13, 13) is the centre of a 26 px pin.
TEST_F (WireViewTest, DraggingBetweenPinsConnectsWhatTheRouterAccepts)
{
    setHardwareChannels (2, 2);
    showOnScreen();

    // Output to input connects and draws a wire.
    widgettest::drag (pin (1, 0, false), { 13, 13 }, pin (2, 1, true), { 13, 13 });
    velmora::test::dispatchMessages();
    EXPECT_TRUE (hasConnection (1, 0, 2, 1));
    EXPECT_NE (wireFor (1, 0, 2, 1), nullptr);
    EXPECT_EQ (graph().getDraggingConnector(), nullptr);

    // Input to output connects the other way round.
    widgettest::drag (pin (2, 0, true), { 13, 13 }, pin (1, 1, false), { 13, 13 });
    velmora::test::dispatchMessages();
    // The stored connection still runs from box 1 to box 2: the output end becomes the source
    // whichever end the drag began at.
    EXPECT_TRUE (hasConnection (1, 1, 2, 0));

    // Output onto output, and a release on the canvas, add nothing.
    const auto before = router().getConnections().size();
    widgettest::drag (pin (1, 0, false), { 13, 13 }, pin (1, 1, false), { 13, 13 });
    widgettest::drag (pin (1, 0, false), { 13, 13 }, graph(), { 500, 550 });
    // A press and release without movement on a pin must also leave no loose wire behind, which
    // the check on the dragged connector below covers.
    widgettest::click (pin (1, 0, false), { 13, 13 });
    velmora::test::dispatchMessages();
    EXPECT_EQ (router().getConnections().size(), before);
    EXPECT_EQ (graph().getDraggingConnector(), nullptr);
    // The two counts can be compared here because both connections end at the hardware output box
    // and so have wires.
    EXPECT_EQ (graph().getConnectors().size(), before);
}

TEST_F (WireViewTest, GrabbedWireMovesOrDeletesItsConnection)
{
    setHardwareChannels (2, 2);
    box (2).setTopLeftPosition (600, 300);
    ASSERT_TRUE (router().addConnection (1, 2, 0, 0, true));
    velmora::test::dispatchMessages();
    showOnScreen();

    // A press next to a pin goes to the pin, not to the wire.
    auto* wire = wireFor (1, 0, 2, 0);
    ASSERT_NE (wire, nullptr);
    // Subtracting the wire's position turns the canvas point into the wire's own coordinates,
    // which hitTest expects. Wires stay on top of the boxes, so without this exception near the
    // ends they would take the presses meant for pins.
    const auto destCentre = box (2).getPosition() + box (2).findPin (0, true)->getBounds().getCentre() - wire->getPosition();
    EXPECT_FALSE (wire->hitTest (destCentre.x, destCentre.y));

    // Grabbed in its middle (nearer the destination) and dropped on the other input: the connection moves.
    const auto middle = wire->getLocalBounds().getCentre();
    ASSERT_TRUE (wire->hitTest (middle.x, middle.y));
    // The end that comes loose is the destination's; the source must stay at channel 0 of box 1,
    // as the two checks after the drop show.
    widgettest::drag (*wire, middle, pin (2, 1, true), { 13, 13 });
    velmora::test::dispatchMessages();
    EXPECT_FALSE (hasConnection (1, 0, 2, 0));
    EXPECT_TRUE (hasConnection (1, 0, 2, 1));
    EXPECT_EQ (graph().getConnectors().size(), 1);

    // Dropped on the empty canvas the connection goes, and the router tells its listeners.
    wire = wireFor (1, 0, 2, 1);
    ASSERT_NE (wire, nullptr);
    // Created after the earlier messages were delivered, so it counts only what the deletion
    // causes.
    WireViewChangeCounter routerChanges (router());
    widgettest::drag (*wire, wire->getLocalBounds().getCentre(), graph(), { 400, 700 });
    velmora::test::dispatchMessages();
    EXPECT_TRUE (router().getConnections().isEmpty());
    EXPECT_TRUE (graph().getConnectors().isEmpty());
    EXPECT_GE (routerChanges.count, 1);
}

TEST_F (WireViewTest, LassoSelectsOnlyWholeBoxes)
{
    showOnScreen();
    auto& in = box (1);
    auto& cues = box (159);

    // From the empty canvas right of box 1 to a point covering box 1 wholly and box 159 partly.
    const juce::Point<int> start (in.getRight() + 20, cues.getY() + cues.getHeight() / 2);
    // The lasso spans (2, 2) to x 205, since box 1 ends at 185, and reaches down to the middle of
    // box 159. Box 1 lies wholly inside from (5, 5); box 159 is cut in half and box 158 is below
    // it.
    widgettest::drag (graph(), start, graph(), { 2, 2 });
    velmora::test::dispatchMessages();

    EXPECT_TRUE (in.isSelected());
    EXPECT_FALSE (box (158).isSelected());
    EXPECT_FALSE (cues.isSelected());
    EXPECT_EQ (graph().getSelection().getNumSelected(), 1);

    // A press on the empty canvas clears the selection.
    widgettest::click (graph(), { 600, 550 });
    velmora::test::dispatchMessages();
    EXPECT_EQ (graph().getSelection().getNumSelected(), 0);
}

TEST_F (WireViewTest, ArrangeVerticalStacksTheSelection)
{
    auto [a, b, c] = selectScatteredGroup();
    // Calls the handler with the menu's result directly, without opening a menu; the positions are
    // checked straight away, so the boxes must move during the call.
    a.handleMenuResult (NodeBase::arrangeVerticalItem);

    // The stack takes its x from the first selected box and its top from the highest one: box 160
    // stays at x 400 but rises from 300 to 100, where box 159 was. The others follow in the order
    // of selection.
    EXPECT_EQ (a.getPosition(), juce::Point<int> (400, 100));
    EXPECT_EQ (b.getPosition(), juce::Point<int> (400, a.getBottom() + 5));
    EXPECT_EQ (c.getPosition(), juce::Point<int> (400, b.getBottom() + 5));
}

TEST_F (WireViewTest, LayoutOutputsPlacesFedBoxesToTheRight)
{
    setHardwareChannels (2, 2);
    auto& in = box (1);
    auto& out = box (2);
    auto& cues = box (159);
    // Moved well away first, so that the place expected below can only come from the layout.
    out.setTopLeftPosition (600, 600);
    ASSERT_TRUE (router().addConnection (1, 2, 0, 0, true));
    velmora::test::dispatchMessages();

    graph().getSelection().selectOnly (&in);
    in.handleMenuResult (NodeBase::layoutOutputsItem);

    // With box 1 at x 5 and 180 px wide this is 185 + 50 = 235.
    EXPECT_EQ (out.getX(), in.getRight() + 50);
    EXPECT_GE (out.getY(), in.getY());
    EXPECT_FALSE (out.getBounds().intersects (cues.getBounds()));

    for (auto* node : graph().getNodes())
        if (node != &out)
            EXPECT_FALSE (out.getBounds().intersects (node->getBounds())) << node->getNodeId();
}

TEST_F (WireViewTest, MidiDeviceBoxesFollowTheDeviceList)
{
    auto& midi = dataModule->getAudioCore().getMidiHandler();
    // Devices already there would bring boxes of their own, so the list starts empty.
    midi.removeAllInputDevices();
    auto device = midi.addInputDevice (-1, 20, "Keys", true);
    ASSERT_NE (device, nullptr);
    // Calls the listeners at once, so the box can be looked up without delivering messages first.
    midi.sendSynchronousChangeMessage();

    auto* node = graph().findNode (device->getId());
    ASSERT_NE (node, nullptr);
    EXPECT_EQ (node->getLabel(), "MIDI Input");
    ASSERT_EQ (node->getOutputPins().size(), 1);
    EXPECT_TRUE (node->getOutputPins()[0]->isMidiPin());
    EXPECT_EQ (widgettest::pixelAt (*node, node->getOutputPins()[0]->getBounds().getCentre()), juce::Colour (0xFFF53FD6));

    device->setEnabled (false);
    midi.sendSynchronousChangeMessage();
    // A disabled device stays in the handler's list but loses its box, and enabling it again
    // brings the box back under the same id.
    EXPECT_EQ (graph().findNode (device->getId()), nullptr);

    device->setEnabled (true);
    midi.sendSynchronousChangeMessage();
    EXPECT_NE (graph().findNode (device->getId()), nullptr);

    midi.removeInputDevice (device);
    // No change message is sent by hand here, unlike above: removing the device has to announce
    // itself.
    velmora::test::dispatchMessages();
    EXPECT_EQ (graph().findNode (20), nullptr);
}

TEST_F (WireViewTest, ProcessorBoxButtonsSwitchStates)
{
    auto plugin = addPlugin ("Buttons");
    auto& node = box ((int) plugin->getUid());

    auto* power = paneltest::findNamed (node, "powerButton");
    auto* bypass = paneltest::findNamed (node, "bypassButton");
    auto* view = paneltest::findNamed (node, "viewPluginButton");
    ASSERT_NE (power, nullptr);
    ASSERT_NE (bypass, nullptr);
    ASSERT_NE (view, nullptr);
    EXPECT_TRUE (view->isVisible());
    // The buttons are 23 px squares on a 24 px grid: from (42, 38) the cell one column right and
    // one row down starts at (66, 62).
    EXPECT_EQ (power->getBounds(), juce::Rectangle<int> (42, 38, 23, 23));
    EXPECT_EQ (view->getBounds(), juce::Rectangle<int> (66, 62, 23, 23));

    const std::pair<const char*, juce::uint32> toggledColours[] = { { "powerButton", 0xFF99EB3F }, { "bypassButton", 0xFFFF097A },
                                                                    { "audioMuteButton", 0xFFFF097A }, { "midiMuteButton", 0xFFFF097A },
                                                                    { "isolateButton", 0xFFFF097A } };

    for (const auto& [name, colour] : toggledColours)
    {
        auto* button = paneltest::findNamed (node, name);
        ASSERT_NE (button, nullptr) << name;
        EXPECT_EQ (button->findColour (IconButton::backgroundOnColourId), juce::Colour (colour)) << name;
    }

    const std::pair<const char*, const char*> tooltips[] =
    {
        { "powerButton", "Toggle processing of this plugin.\nWhen processing is turned off, the plugin's DSP code is not executed, saving CPU" },
        { "bypassButton", "Toggle audio bypass.\nWhen bypass is on the audio inputs are routed directly to the outputs" },
        { "audioMuteButton", "Mute the audio output of this plugin" },
        { "midiMuteButton", "Toggle Midi Mute for this plugin.\nWhen MIDI Mute is on no new notes or controllers are sent to the plugin" },
        { "optionsButton", "Show options menu" },
        { "viewPluginButton", "View / Hide the plugins editor window" },
        { "isolateButton", "Exclude plugin from all automation" }
    };

    for (const auto& [name, tooltip] : tooltips)
    {
        auto* button = dynamic_cast<IconButton*> (paneltest::findNamed (node, name));
        ASSERT_NE (button, nullptr) << name;
        EXPECT_EQ (button->getTooltip(), tooltip) << name;
        EXPECT_EQ (button->getProperties()["test-id"].toString(), name);
    }

    // The state before the click is remembered and the check asks only for a change, so the test
    // does not depend on whether a new plug-in starts enabled.
    const auto wasEnabled = plugin->isProcessingEnabled();
    dynamic_cast<juce::Button*> (power)->triggerClick();
    // triggerClick posts the click as a message, so nothing has happened until messages are
    // delivered.
    velmora::test::dispatchMessages();
    EXPECT_NE (plugin->isProcessingEnabled(), wasEnabled);
    EXPECT_EQ (dynamic_cast<juce::Button*> (power)->getToggleState(), plugin->isProcessingEnabled());

    dynamic_cast<juce::Button*> (bypass)->triggerClick();
    velmora::test::dispatchMessages();
    EXPECT_TRUE (plugin->isBypassed());
    EXPECT_TRUE (dynamic_cast<juce::Button*> (bypass)->getToggleState());

    // Chains have no editor window to show.
    auto chain = processors().getChainManager().addChain ("Chain", false, {}, false, nullptr);
    ASSERT_NE (chain, nullptr);
    auto& chainBox = box ((int) chain->getUid());
    auto* chainView = paneltest::findNamed (chainBox, "viewPluginButton");
    ASSERT_NE (chainView, nullptr);
    EXPECT_FALSE (chainView->isVisible());
    // The isolate button moves into the cell that the view button takes on a plug-in's box, so no
    // gap is left.
    EXPECT_EQ (paneltest::findNamed (chainBox, "isolateButton")->getBounds(), juce::Rectangle<int> (66, 62, 23, 23));
}

using WireViewCommandsTest = workspacetest::WorkspaceFixture;

// Uses the workspace fixture because it has the command manager the buttons look up their
// descriptions in and send their commands through.
TEST_F (WireViewCommandsTest, ZoomButtonsTriggerTheirCommandsAndTakeTheirTooltipsFromThem)
{
    const std::pair<const char*, int> buttons[] = { { "Zoom In Button", UiComponent::zoomInWireView },
                                                    { "Zoom Out Button", UiComponent::zoomOutWireView } };
    auto& canvas = main->getWireView().getGraphView();

    for (const auto& [name, command] : buttons)
    {
        auto* button = dynamic_cast<juce::Button*> (paneltest::findNamed (main->getWireView(), name));
        ASSERT_NE (button, nullptr) << name;
        EXPECT_EQ (button->getCommandID(), command) << name;
        // Only the beginning is compared, because JUCE appends the command's key presses to a
        // tooltip it takes from a command.
        EXPECT_TRUE (button->getTooltip().startsWith (commandManager->getDescriptionOfCommand (command))) << button->getTooltip();

        const auto scale = canvas.getScale();
        button->triggerClick();
        velmora::test::dispatchMessages();
        // Measured against the scale just before the click, as the rounds build on each other: the
        // first goes from 1 to 1.1, the second from 1.1 to 0.99.
        EXPECT_NEAR (canvas.getScale(), scale * (command == UiComponent::zoomInWireView ? 1.1f : 0.9f), 1e-4) << name;
    }
}

TEST_F (WireViewTest, DraggedWireSnapsOnlyToPinsTheRouterAccepts)
{
    setHardwareChannels (2, 2);
    const auto first = (int) addPlugin ("First")->getUid();
    const auto second = (int) addPlugin ("Second")->getUid();
    // This connection is what makes the fourth case below a loop: with the first plug-in feeding
    // the second, the way back must be refused.
    ASSERT_TRUE (router().addConnection (first, second, 0, 0, true));

    auto& midi = dataModule->getAudioCore().getMidiHandler();
    midi.removeAllInputDevices();
    midi.removeAllOutputDevices();
    const auto keys = midi.addInputDevice (-1, 20, "Keys", true)->getId();
    const auto synth = midi.addOutputDevice (-1, 70, "Synth", true)->getId();
    midi.sendSynchronousChangeMessage();
    velmora::test::dispatchMessages();

    // The source is an output pin in each case; overInput tells which side the pin under the mouse
    // is on. Channel 4096 selects a MIDI pin, so the rows that mix it with a small channel number
    // pair MIDI with audio.
    struct Case { const char* what; int fromNode, fromChannel, overNode, overChannel; bool overInput, accepted; };
    const Case cases[] = {
        { "output to another box's input", 1, 0, 2, 1, true, true },
        { "output onto an output", 1, 0, 1, 1, false, false },
        { "output to the same box's input", second, 0, second, 1, true, false },
        { "a connection that closes a loop", second, 0, first, 0, true, false },
        { "MIDI to an audio input", keys, 4096, 2, 0, true, false },
        { "audio to a MIDI input", 1, 0, synth, 4096, true, false },
        { "MIDI to a MIDI input", keys, 4096, synth, 4096, true, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto& from = pin (c.fromNode, c.fromChannel, false);
        auto& over = pin (c.overNode, c.overChannel, c.overInput);
        const auto connectionsBefore = router().getConnections().size();

        graph().beginConnectorDrag (c.fromNode, c.fromChannel, 0, c.fromChannel, eventAt (from, { 13, 13 }));
        // The drag ends at (8, 8) of the pin, 5 px short of its centre in both directions. That
        // offset is what lets the next check tell a snapped end from one that merely follows the
        // mouse.
        graph().dragConnector (eventAt (over, { 8, 8 }));
        ASSERT_NE (graph().getDraggingConnector(), nullptr);

        // An accepted pin pulls the loose end to its centre; otherwise it stays under the mouse.
        const auto looseEnd = c.accepted ? centreOf (over) : centreOf (over) - juce::Point<int> (5, 5);
        EXPECT_EQ (graph().getDraggingConnector()->getBounds(), wireBounds (centreOf (from), looseEnd));

        graph().endDraggingConnector (eventAt (over, { 8, 8 }));
        EXPECT_EQ (graph().getDraggingConnector(), nullptr);
        // Accepted connections stay in the router for the following cases, so the count is
        // compared with the one taken at the start of the round.
        EXPECT_EQ (router().getConnections().size(), connectionsBefore + (c.accepted ? 1 : 0));
        EXPECT_EQ (hasConnection (c.fromNode, c.fromChannel, c.overNode, c.overChannel), c.accepted);
    }
}

TEST_F (WireViewTest, WiresAreDrawnInTheirColoursWithTheArrowAtTheMiddle)
{
    setHardwareChannels (2, 2);
    // The boxes are moved apart so that both wires run at a slant and their middles fall on empty
    // canvas, away from box fills and pins.
    box (2).setTopLeftPosition (500, 300);

    auto& midi = dataModule->getAudioCore().getMidiHandler();
    midi.removeAllInputDevices();
    midi.removeAllOutputDevices();
    const auto keys = midi.addInputDevice (-1, 20, "Keys", true)->getId();
    const auto synth = midi.addOutputDevice (-1, 70, "Synth", true)->getId();
    midi.sendSynchronousChangeMessage();
    box (keys).setTopLeftPosition (250, 650);
    box (synth).setTopLeftPosition (650, 800);

    ASSERT_TRUE (router().addConnection (1, 2, 0, 0, true));
    ASSERT_TRUE (router().addConnection (keys, synth, 4096, 4096, true));
    velmora::test::dispatchMessages();

    struct Case { int src, srcChannel, dst, dstChannel; juce::uint32 colour; };
    const Case cases[] = { { 1, 0, 2, 0, 0xFF65D7E7 }, { keys, 4096, synth, 4096, 0xFFF53FD6 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.src);
        auto* wire = wireFor (c.src, c.srcChannel, c.dst, c.dstChannel);
        ASSERT_NE (wire, nullptr);
        EXPECT_EQ (wire->isMidi(), c.srcChannel == 4096);

        const auto from = centreOf (pin (c.src, c.srcChannel, false));
        const auto to = centreOf (pin (c.dst, c.dstChannel, true));
        const auto middle = (from + to) / 2;

        // The arrowhead sits on the middle, 10 px wide at its back: a little behind the middle it fills
        // beside the 2.5 px line too.
        const auto along = (to - from).toFloat() / from.toFloat().getDistanceFrom (to.toFloat());
        const juce::Point<float> across (-along.y, along.x);
        const auto back = middle.toFloat() - along * 3.0f;

        for (auto p : { middle, (back + across * 2.5f).roundToInt(), (back - across * 2.5f).roundToInt() })
            EXPECT_EQ (widgettest::pixelAt (graph(), p), juce::Colour (c.colour)) << p.toString();
    }
}

TEST_F (WireViewTest, ProcessorBoxesShowTheProgramSelectionAndDoubleClickOpensPluginWindows)
{
    auto plugin = addPlugin ("Framed");
    auto chain = addChain();
    auto& pluginBox = box ((int) plugin->getUid());
    auto& chainBox = box ((int) chain->getUid());
    showOnScreen();

    // On the box's frame, which has the fill's colour while the processor is not selected.
    const juce::Point<int> topEdge (90, 3);
    EXPECT_EQ (widgettest::pixelAt (pluginBox, topEdge), juce::Colour (0xFFAFAFAF));

    // A click on a processor box selects the processor program-wide, which draws its frame.
    widgettest::click (pluginBox, { 90, 10 });
    velmora::test::dispatchMessages();
    EXPECT_TRUE (windows().getSelection().isSelected (plugin->getUid()));
    EXPECT_EQ (widgettest::pixelAt (pluginBox, topEdge), juce::Colour (0xFF379BC0));
    EXPECT_EQ (widgettest::pixelAt (chainBox, topEdge), juce::Colour (0xFFAFAFAF));

    const auto windowOpen = [&plugin] { return plugin->isPluginWindowOpen(); };
    widgettest::click (pluginBox, { 90, 10 }, juce::ModifierKeys::leftButtonModifier, {}, 2);
    EXPECT_TRUE (velmora::test::dispatchMessagesUntil (windowOpen, 10000));

    // Further double-clicks go straight to the boxes: the real pointer's click count runs on from the
    // clicks before within the double-click time.
    pluginBox.mouseDoubleClick (eventAt (pluginBox, { 90, 10 }));
    // The same gesture closes the window again, so a double-click acts as a switch.
    EXPECT_TRUE (velmora::test::dispatchMessagesUntil ([&] { return ! windowOpen(); }, 10000));
    velmora::test::deliverPendingMessages();

    // A chain has no window: double-clicking its box opens nothing.
    widgettest::click (chainBox, { 90, 10 });
    // Waits for the click's effect first, so that a window opened by the click would already be in
    // the count taken next.
    ASSERT_TRUE (velmora::test::dispatchMessagesUntil ([&] { return windows().getSelection().isSelected (chain->getUid()); }, 10000));
    const auto desktopWindows = juce::Desktop::getInstance().getNumComponents();
    chainBox.mouseDoubleClick (eventAt (chainBox, { 90, 10 }));
    velmora::test::dispatchMessages();
    // Fewer windows are allowed, since one left from before may still close; only an additional
    // one would mean that the chain opened something.
    EXPECT_LE (juce::Desktop::getInstance().getNumComponents(), desktopWindows);
    EXPECT_TRUE (windows().getSelection().isSelected (chain->getUid()));
}

TEST_F (WireViewTest, RightClickOnTheCanvasOffersToAddAPlugin)
{
    showOnScreen();
    // Something must be selected beforehand for the check on the cleared selection to mean
    // anything.
    graph().getSelection().selectOnly (&box (159));
    const auto boxesBefore = graph().getNodes().size();

    {
        // Dismissed: the selection was cleared and nothing was added.
        widgettest::MenuAnswerer answerer ({});
        widgettest::click (graph(), { 600, 550 }, juce::ModifierKeys::rightButtonModifier);
        ASSERT_TRUE (waitForMenu (answerer));
        EXPECT_EQ (answerer.menus[0], "Add new plugin");
        velmora::test::dispatchMessages();
        EXPECT_EQ (graph().getSelection().getNumSelected(), 0);
        EXPECT_EQ (graph().getNodes().size(), boxesBefore);
        EXPECT_EQ (pluginmenutest::findMenuBox(), nullptr);
    }
    {
        // Chosen: the plug-in menu opens at the pressed point.
        widgettest::MenuAnswerer answerer ("Add new plugin");
        widgettest::click (graph(), { 600, 550 }, juce::ModifierKeys::rightButtonModifier);
        ASSERT_TRUE (waitForMenu (answerer));
        ASSERT_TRUE (velmora::test::dispatchMessagesUntil ([] { return pluginmenutest::findMenuBox() != nullptr; }, 10000));

        auto* menuBox = pluginmenutest::findMenuBox();
        // The menu need not start exactly at the pressed point, as it may be shifted to fit the
        // screen; 40 px of room on each side allow for that.
        EXPECT_TRUE (menuBox->getScreenBounds().expanded (40).contains (graph().localPointToGlobal (juce::Point<int> (600, 550))));
        menuBox->dismiss();
        velmora::test::dispatchMessagesUntil ([] { return pluginmenutest::findMenuBox() == nullptr; }, 10000);
        EXPECT_EQ (graph().getNodes().size(), boxesBefore);
    }
}

TEST_F (WireViewTest, RightClickOnASelectedBoxArrangesTheWholeGroup)
{
    auto [a, b, c] = selectScatteredGroup();
    auto& selection = graph().getSelection();
    showOnScreen();
    velmora::test::dispatchMessages();

    widgettest::MenuAnswerer answerer ("Arrange Vertical");
    // The click is on the second selected box, yet the stack still starts from the first one: the
    // order of selection decides, not the box whose menu was used.
    widgettest::click (b, { 90, 10 }, juce::ModifierKeys::rightButtonModifier);
    ASSERT_TRUE (waitForMenu (answerer));
    EXPECT_EQ (answerer.menus[0], "Arrange Vertical, Layout outputs");
    // The pointer is captured by an initialiser because a name from a structured binding cannot be
    // captured directly in C++17. Box 160 starts at y 300, so reaching 100 shows that the menu's
    // choice has been carried out.
    ASSERT_TRUE (velmora::test::dispatchMessagesUntil ([first = &a] { return first->getY() == 100; }, 10000));

    EXPECT_EQ (selection.getNumSelected(), 3);
    EXPECT_EQ (a.getPosition(), juce::Point<int> (400, 100));
    EXPECT_EQ (b.getPosition(), juce::Point<int> (400, a.getBottom() + 5));
    EXPECT_EQ (c.getPosition(), juce::Point<int> (400, b.getBottom() + 5));

    // A box outside the group takes the selection alone.
    widgettest::click (box (1), { 90, 10 });
    velmora::test::dispatchMessages();
    EXPECT_EQ (selection.getNumSelected(), 1);
    EXPECT_TRUE (box (1).isSelected());
}

TEST_F (WireViewTest, APluginChosenFromTheCanvasMenuLandsAtThePressedPoint)
{
    const auto gainType = processortest::addKnownTestPlugin (*dataModule, "VelmoraTestGain");

    if (gainType == nullptr)
        GTEST_SKIP() << "the test plug-ins were not built (target velmora_test_plugins)";

    // Added to the known types so that the menu offers it, though nothing can be loaded for it.
    auto missing = PluginWindowFixture::placeholderType ("Missing");
    dataModule->getPluginTypeManager().getKnownPlugins().addType (missing);
    showOnScreen();

    // With shortOfFiles the program can open no file from the moment the plug-in menu shows until
    // the choice has been handled.
    const auto chooseFromCanvasMenu = [this] (juce::Point<int> point, const juce::PluginDescription& type, bool shortOfFiles)
    {
        widgettest::MenuAnswerer answerer ("Add new plugin");
        widgettest::click (graph(), point, juce::ModifierKeys::rightButtonModifier);
        ASSERT_TRUE (waitForMenu (answerer));
        ASSERT_TRUE (velmora::test::dispatchMessagesUntil ([] { return pluginmenutest::findOpenMenu() != nullptr; }, 10000));

        // Fewer free than a plug-in needs; a few stay for the test process's own use.
        velmora::test::DescriptorShortage shortage (0, 3);

        if (shortOfFiles)
            ASSERT_TRUE (shortage.apply());

        // The choice is handled once a plug-in is made or the attempt's error has changed.
        const auto errorBefore = processors().getLastError();
        ASSERT_TRUE (pluginmenutest::chooseType (type)) << type.name;
        ASSERT_TRUE (velmora::test::dispatchMessagesUntil ([&] { return processors().getLastError() != errorBefore
                                                                      || ! processors().getPlugins().isEmpty(); }, 10000));
        velmora::test::dispatchMessages();
    };

    // A type that cannot be loaded leaves the canvas as it was and shows nothing; one that cannot be
    // loaded because the program ran out of open files shows the error box, which says so.
    const juce::String errorTitle ("Error loading plugin");
    const auto boxesBefore = graph().getNodes().size();
    chooseFromCanvasMenu ({ 400, 450 }, missing, false);
    EXPECT_EQ (graph().getNodes().size(), boxesBefore);
    EXPECT_EQ (pluginmenutest::findAlert (errorTitle), nullptr);

    chooseFromCanvasMenu ({ 400, 450 }, *gainType, true);
    EXPECT_EQ (graph().getNodes().size(), boxesBefore);
    EXPECT_TRUE (processors().getPlugins().isEmpty());
    ASSERT_NE (pluginmenutest::waitForAlert (errorTitle), nullptr);
    EXPECT_EQ (pluginmenutest::findAlert (errorTitle)->getDescription(), errorTitle + ". " + processors().getLoadErrorMessage (*gainType));
    EXPECT_TRUE (processors().getLastError().contains ("Too many open files: the program has reached its limit of open files"))
        << processors().getLastError();
    pluginmenutest::closeAlert (errorTitle);

    // The same type and the same point as in the failed attempt, so the only difference is that
    // files can be opened again.
    chooseFromCanvasMenu ({ 400, 450 }, *gainType, false);
    ASSERT_EQ (processors().getPlugins().size(), 1);
    const auto uid = (int) processors().getPlugins().getFirst()->getUid();
    // The pressed point replaces the usual place below the last box, while the order in the list
    // stays that of any new box.
    EXPECT_EQ (box (uid).getPosition(), juce::Point<int> (400, 450));
    EXPECT_EQ (graph().getNodes().getLast()->getNodeId(), uid);
}

TEST_F (WireViewTest, TheWheelScrollsAndZoomsOnlyWithAlt)
{
    struct Case { float deltaX, deltaY; bool alt; double scale; };
    // Only the sign of the movement counts: half a unit gives the full step of 1.1 or 0.9. With
    // Alt a positive horizontal movement zooms out, the opposite of a positive vertical one.
    const Case cases[] = { { 0.0f, 0.5f, false, 1.0 }, { 0.0f, 0.5f, true, 1.1 }, { 0.0f, -0.5f, true, 0.9 }, { 0.5f, 0.0f, true, 0.9 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.deltaX) + ", " + juce::String (c.deltaY) + (c.alt ? " with Alt" : ""));
        graph().setTransform ({});
        const auto event = eventAt (graph(), { 300, 300 });

        const auto mods = c.alt ? juce::ModifierKeys (juce::ModifierKeys::altModifier) : juce::ModifierKeys();
        // Built anew because eventAt marks the left button as held; here the modifiers must be Alt
        // alone or nothing.
        const juce::MouseEvent wheelEvent (event.source, event.position, mods, event.pressure, 0.0f, 0.0f, 0.0f, 0.0f,
                                           &graph(), &graph(), event.eventTime, event.mouseDownPosition, event.mouseDownTime, 1, false);
        juce::MouseWheelDetails wheel { c.deltaX, c.deltaY, false, false, false };
        graph().mouseWheelMove (wheelEvent, wheel);
        EXPECT_NEAR (graph().getScale(), c.scale, 1e-4);
    }

    // A pinch scales by its own factor; a broken one changes nothing.
    graph().setTransform ({});
    graph().mouseMagnify (eventAt (graph(), { 300, 300 }), 1.5f);
    EXPECT_NEAR (graph().getScale(), 1.5, 1e-4);
    graph().mouseMagnify (eventAt (graph(), { 300, 300 }), std::numeric_limits<float>::quiet_NaN());
    EXPECT_NEAR (graph().getScale(), 1.5, 1e-4);
}

// A right click or a command-click on a box's MIDI mute mutes exclusively, also when it arrives as X11
// sends it: the click comes with the release, which no longer carries the button.
TEST_F (WireViewTest, RightOrCommandClickOnABoxsMidiMuteIsExclusive)
{
    auto clicked = addPlugin ("Clicked");
    auto other = addPlugin ("Other");
    showOnScreen();

    auto& node = box ((int) clicked->getUid());
    // Moved clear of the stacked boxes, so that no other box covers the button; the check below
    // confirms that it lies inside the window, where clicks can reach it.
    node.setTopLeftPosition (300, 300);
    auto* midiMute = paneltest::findNamed (node, "midiMuteButton");
    ASSERT_NE (midiMute, nullptr);
    ASSERT_TRUE (window->getScreenBounds().contains (midiMute->getScreenBounds()));

    for (const auto& c : widgettest::exclusiveClickCases)
    {
        // Each case starts with the clicked plug-in sounding and the other one muted. Both kinds
        // of click mute the first; only an exclusive one also unmutes the other, which is what
        // tells them apart.
        clicked->setMidiMuted (false, false, false);
        other->setMidiMuted (true, false, false);

        widgettest::x11Click (*midiMute, { 5, 5 }, c.button, c.keys);
        EXPECT_TRUE (clicked->isMidiMuted()) << c.what;
        EXPECT_EQ (other->isMidiMuted(), ! c.exclusive) << c.what;
    }
}

// A missing plug-in replaced from the "Missing Plugins" dialog stays the same plug-in: its box stays
// where the user put it (a new box would stack below the others), with its wires.
TEST_F (WireViewTest, AReplacedMissingPluginsBoxKeepsItsPlaceAndItsWires)
{
    const auto gainType = processortest::addKnownTestPlugin (*dataModule, "VelmoraTestGain");

    if (gainType == nullptr)
        GTEST_SKIP() << "the test plug-ins were not built (target velmora_test_plugins)";

    const auto uid = addBoxesToReplace ("Gone");
    // The helper adds its connection with false as the last argument, so a change message is sent
    // here for the canvas to draw the wire before the replacement begins.
    router().sendChangeMessage();
    velmora::test::dispatchMessages();
    ASSERT_NE (wireFor (1, 0, uid, 0), nullptr);
    const auto boxesBefore = graph().getNodes().size();

    ProjectLoadLogger::MissingPluginInfo missing;
    missing.description = PluginWindowFixture::placeholderType ("Gone");
    // The uid ties the logged entry to the plug-in already in the project, and the checks below
    // look for box, place and wire under that same uid.
    missing.pluginUid = (juce::uint32) uid;
    dataModule->getProjectManager().getProject().getLoadLogger().addMissingPlugin (missing);

    ASSERT_EQ (MissingPluginsView::resolveMissingPlugin (*dataModule, missing, *gainType), 1);
    velmora::test::dispatchMessages();

    ASSERT_EQ (processors().getPluginById ((juce::uint32) uid)->getMissingPluginFlag(), 0);
    EXPECT_EQ (box (uid).getPosition(), juce::Point<int> (321, 456));
    // Together with the position this rules out a second box: a new one would have been stacked
    // below "Last", at x 40.
    EXPECT_EQ (graph().getNodes().size(), boxesBefore);
    EXPECT_NE (wireFor (1, 0, uid, 0), nullptr);
}

// "Replace plugin" from a plug-in's menu makes a new plug-in: its box goes, and the new one's is added
// as any new box is, after the last one, with the wires of the connections it keeps.
TEST_F (WireViewTest, APluginReplacedFromItsMenuGetsANewBoxAfterTheOthers)
{
    const auto gainType = processortest::addKnownTestPlugin (*dataModule, "VelmoraTestGain");

    if (gainType == nullptr)
        GTEST_SKIP() << "the test plug-ins were not built (target velmora_test_plugins)";

    const auto uid = addBoxesToReplace ("Old");
    const auto last = boxIds().getLast();

    // What choosing a type in the menu that "Replace plugin" opens does.
    ASSERT_TRUE (processors().replacePlugin ((juce::uint32) uid, *gainType));
    velmora::test::dispatchMessages();

    // The replacement takes over the uid and the name, so only the box's place in the list and on
    // the canvas shows that it is a new one.
    ASSERT_EQ (processors().getPluginById ((juce::uint32) uid)->getName(), "Old");
    EXPECT_EQ (boxIds().getLast(), uid);
    // indexOf gives the first match, so finding the uid at the last index proves that no older box
    // with it remains further up.
    EXPECT_EQ (boxIds().indexOf (uid), boxIds().size() - 1) << "one box for the uid";
    // "Last" was put at (40, 100); were it 92 px high, the new box would start at 192 + 25 = 217.
    // The old place, (321, 456), is given up.
    EXPECT_EQ (box (uid).getPosition(), juce::Point<int> (40, box (last).getBottom() + 25)) << "below the last box";
    EXPECT_NE (wireFor (1, 0, uid, 0), nullptr);
}
