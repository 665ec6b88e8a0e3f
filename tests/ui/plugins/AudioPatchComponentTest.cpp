/*
 * Exercises the patch editor, which shows a processor's input and output channels as rows and
 * turns menu choices into connections. The editor works on one of two stores: the live router, or
 * a PatchContainer given as the second argument of setProcessor(). The fixture supplies hardware
 * channels and two chains to connect, and texts() reads the rows after delivering pending
 * messages, because router edits reach them that way. Item ids are built from a node's position in
 * the router, while connections use node ids and zero-based channels; the rows show one-based
 * numbers. A processor or stored patch must be taken out of the editor before it goes, except
 * where a test checks that very case.
 */
#include "PluginWindowFixture.h"

#include "engine/AudioCore.h"
#include "engine/LTCreader.h"
#include "engine/PatchContainer.h"
#include "engine/Router.h"
#include "engine/RoutingMenus.h"
#include "processors/FakePlugin.h"
#include "ui/plugins/AudioPatchComponent.h"
#include "ui/shell/MenuAnswerer.h"
#include "ui/shell/WidgetWindow.h"
#include "ui/shell/XUserKeys.h"

using namespace viewsettest;
using AudioEngine::Router;

namespace
{
    /** Four hardware channels each way with labels, two stereo chains "A" and "B", and a patch editor. */
    struct AudioPatchTest  : public PluginWindowFixture
    {
        AudioPatchTest()
        {
            auto& core = dataModule->getAudioCore();
            core.inputChannelNames = { "In 1", "In 2", "In 3", "In 4" };
            core.outputChannelNames = { "Out 1", "Out 2", "Out 3", "Out 4" };
            router().setHardwareChannelCounts (4, 4);

            a = addChain();
            a->setName ("A", false);
            b = addChain();
            b->setName ("B", false);
            // Flushes what adding and naming the chains has posted, so a test begins without
            // leftover messages.
            velmora::test::dispatchMessages();
        }

        // The editor lets go of its processor before the chains are removed from the manager, so
        // it isn't left showing one that is being destroyed.
        ~AudioPatchTest() override
        {
            patch.setProcessor (nullptr, nullptr);

            for (auto& chain : { a, b })
                processors().getChainManager().removeChain (chain);
        }

        Router& router()        { return dataModule->getAudioCore().getRouter(); }

        // The id encodes the node's index in the router's list, not its node id. The index can
        // shift when nodes are added or removed, so work the id out right before use.
        int itemId (int nodeId, int channel)
        {
            return AudioEngine::RoutingMenus::getAudioItemId (router().getNodes().indexOf (router().getNodeForId (nodeId)), channel);
        }

        // Uids are unsigned, the router's node ids are int.
        static int uid (VmProcessorBase& p)     { return (int) p.getUid(); }

        // Takes node and channel in pairs, whereas the router wants both nodes first and then both
        // channels. A refused connection fails the test here.
        void connect (int src, int srcChannel, int dst, int dstChannel)
        {
            ASSERT_TRUE (router().addConnection (src, dst, srcChannel, dstChannel, true));
        }

        /** The row texts of one side, after the pending change messages. */
        juce::StringArray texts (bool inputs)
        {
            // Without this the rows could still show the state before the last router edit.
            velmora::test::deliverPendingMessages();
            auto& side = inputs ? patch.getInputsPatch() : patch.getOutputsPatch();
            juce::StringArray result;

            for (int i = 0; i < side.getNumRows(); ++i)
                result.add (side.getRow (i)->getText());

            return result;
        }

        /** The sources of the chain's input channel, or destinations of its output channel. */
        juce::Array<Router::Connection> links (int nodeId, int channel, bool inputs)
        {
            // Reads the live router, so edits to a stored patch don't appear here. The result
            // keeps the router's order, which some expectations rely on, and includes links to the
            // listen bus.
            juce::Array<Router::Connection> found;

            for (const auto& c : router().getConnections())
                if (inputs ? (c.destNodeId == nodeId && c.destChannel == channel)
                           : (c.sourceNodeId == nodeId && c.sourceChannel == channel))
                    found.add (c);

            return found;
        }

        // Declared before the editor, so they are destroyed after it.
        std::shared_ptr<ProcessorChain> a, b;
        AudioPatchComponent patch { *dataModule };
    };

    /** A free plug-in with two stereo input buses ("In", "Side") and a stereo and a quadraphonic output
        bus, as a router node of its own. */
    std::shared_ptr<PluginContainer> addTwoBusPlugin (DataModule& dataModule)
    {
        auto container = std::make_shared<PluginContainer> (dataModule, containertest::FakePlugin::withSideAndAuxBuses());
        // The uid doubles as the node id in the next line, so it has to be set first.
        container->setUid (4242421);
        // The router shares ownership of the container. The fixture's destructor removes chains
        // only, so each test that calls this removes the node itself.
        dataModule.getAudioCore().getRouter().addNode (container.get(), container, (int) container->getUid());
        return container;
    }
}

TEST_F (AudioPatchTest, StartsEmptyAndLaysOutBandsAndRowsForTheProcessor)
{
    EXPECT_EQ (patch.getBounds(), juce::Rectangle<int> (0, 0, 600, 110));
    EXPECT_EQ (patch.getInputsBand().titleLabel.getText(), "Inputs");
    EXPECT_EQ (patch.getOutputsBand().titleLabel.getText(), "Outputs");
    EXPECT_EQ (patch.getInputsBand().bandColour, juce::Colour (0xff25a7fc));
    EXPECT_EQ (patch.getOutputsBand().bandColour, juce::Colour (0xfffca525));
    EXPECT_EQ (patch.getInputsBand().titleLabel.getBounds(), juce::Rectangle<int> (6, 0, 150, 16));
    EXPECT_EQ (patch.getInputsPatch().getName(), "inputPatchComponent");
    EXPECT_EQ (patch.getOutputsPatch().getName(), "outputPatchComponent");

    // A null second argument makes the editor work on the live router.
    patch.setProcessor (a.get(), nullptr);
    EXPECT_EQ (texts (true), juce::StringArray ("01 - Not Connected", "02 - Not Connected"));
    EXPECT_EQ (texts (false), juce::StringArray ("01 - Not Connected", "02 - Not Connected"));
    EXPECT_EQ (patch.getInputsPatch().getRow (1)->getName(), "input1");
    // Output rows carry the same name prefix as input rows, so a name identifies a row within its
    // own side. The component ID is the zero-based channel.
    EXPECT_EQ (patch.getOutputsPatch().getRow (1)->getName(), "input1");
    EXPECT_EQ (patch.getOutputsPatch().getRow (1)->getComponentID(), "1");

    // One bus of two rows: 1 x 14 + 2 x 16 - 14 = 32 high.
    EXPECT_EQ (patch.getInputsPatch().getBounds(), juce::Rectangle<int> (5, 19, 590, 32));
    // The input rows end at 19 + 32 = 51 and the outputs band follows 5 below, at 56. It is 16
    // high, so the output rows start another 5 below, at 77, and end at 109; a margin of 10 gives
    // the height of 119.
    EXPECT_EQ (patch.getOutputsBand().getBounds(), juce::Rectangle<int> (0, 56, 600, 16));
    EXPECT_EQ (patch.getOutputsPatch().getBounds(), juce::Rectangle<int> (5, 77, 590, 32));
    EXPECT_EQ (patch.getHeight(), 119);

    // Nothing shown: all hidden, the height kept.
    patch.setProcessor (nullptr, nullptr);
    EXPECT_EQ (patch.getHeight(), 119);
    EXPECT_EQ (patch.getInputsPatch().getNumRows(), 0);

    for (auto* child : patch.getChildren())
        EXPECT_FALSE (child->isVisible());
}

// A row's text is 15-point plain and shows whole: the underscores of a channel's name are not cut off at
// the row's bottom.
TEST_F (AudioPatchTest, RowsShowTheirFifteenPointTextWholeWithItsUnderscores)
{
    patch.setProcessor (a.get(), nullptr);
    auto& row = *patch.getInputsPatch().getRow (0);
    EXPECT_EQ (row.getFont().getHeight(), 15.0f);
    EXPECT_FALSE (row.getFont().isBold() || row.getFont().isItalic());

    // Underscores alone: whatever the row shows of them lies in its bottom part.
    row.setText ("__________", juce::dontSendNotification);
    const auto image = row.createComponentSnapshot (row.getLocalBounds());
    // Counts pixel lines with at least one clearly opaque pixel; alpha above 128 leaves out faint
    // antialiased edges. One line is enough, as an underscore can be a single pixel thick.
    int litRows = 0;

    for (int y = 0; y < image.getHeight(); ++y)
    {
        auto lit = false;

        for (int x = 0; x < image.getWidth() && ! lit; ++x)
            lit = image.getPixelAt (x, y).getAlpha() > 128;

        litRows += lit ? 1 : 0;
    }

    EXPECT_GE (litRows, 1) << "the underscores were cut off in a row " << row.getHeight() << " pixels high";
}

TEST_F (AudioPatchTest, SecondInputBusGetsItsNameAboveItsRowsAndOutputsHaveGapsOnly)
{
    auto plugin = addTwoBusPlugin (*dataModule);
    patch.setProcessor (plugin.get(), nullptr);

    auto& inputs = patch.getInputsPatch();
    // Stops the test here if the count is wrong, since the rows and the label are indexed below.
    ASSERT_EQ (inputs.getNumRows(), 4);
    // The first bus, "In", gets no label; the second one does.
    ASSERT_EQ (inputs.getNumBusLabels(), 1);
    EXPECT_EQ (inputs.getBusLabel (0)->getText(), "Side");

    // Rows 01 and 02, a 14 pixel gap holding the label, rows 03 and 04.
    const int rowTops[] = { 0, 16, 46, 62 };

    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (inputs.getRow (i)->getY(), rowTops[i]) << i;

    // Row 02 ends at 32 and row 03 starts at 46: the label begins 2 pixels into that gap and fills
    // the remaining 12.
    EXPECT_EQ (inputs.getBusLabel (0)->getBounds(), juce::Rectangle<int> (3, 34, inputs.getWidth() - 3, 12));
    // The gap is counted once per bus and taken off once, as none follows the last bus: 28 + 64 -
    // 14 = 78, which is where row 04 ends (62 + 16).
    EXPECT_EQ (inputs.getHeight(), 2 * 14 + 4 * 16 - 14);

    auto& outputs = patch.getOutputsPatch();
    // Two stereo channels and four quadraphonic ones. The quadraphonic bus begins at row 2, after
    // the same 14 pixel gap as on the input side but without a label.
    EXPECT_EQ (outputs.getNumRows(), 6);
    EXPECT_EQ (outputs.getNumBusLabels(), 0);
    EXPECT_EQ (outputs.getRow (2)->getY(), 46);
    EXPECT_EQ (texts (true)[3], "04 - Not Connected");

    // The editor is cleared while the plug-in still exists; then the router gives up its share,
    // and the local pointer holds the last one known to this test.
    patch.setProcessor (nullptr, nullptr);
    router().removeNode ((int) plugin->getUid());
}

TEST_F (AudioPatchTest, TimecodeReaderShowsItsInputOnlyAndEndsBelowTheHiddenOutputs)
{
    auto& reader = dataModule->getAudioCore().getLtcReader();
    // Channel index 2 is the third hardware input, shown as "In 3".
    connect (Router::hardwareInputNodeId, 2, Router::timecodeReaderNodeId, 0);

    patch.setProcessor (&reader, nullptr);
    EXPECT_EQ (texts (true), juce::StringArray ("01 - In 3"));
    EXPECT_TRUE (patch.getInputsPatch().isVisible());
    EXPECT_FALSE (patch.getOutputsBand().isVisible());
    EXPECT_FALSE (patch.getOutputsPatch().isVisible());
    // The outputs are hidden but still laid out, and the editor's height is measured from their
    // bottom edge.
    EXPECT_EQ (patch.getHeight(), patch.getOutputsPatch().getBottom() + 10);
    EXPECT_EQ (patch.getOutputsPatch().getHeight(), 10);
}

TEST_F (AudioPatchTest, RowTextsNameTheSourcesAndDestinationsButNotTheListenBus)
{
    const auto shown = uid (*a);
    connect (Router::hardwareInputNodeId, 2, shown, 0);
    connect (uid (*b), 1, shown, 1);

    // Output 0 goes to the listen bus alone and so reads "Not Connected". Output 1 goes there and
    // to a hardware output, and reads "Out 4" instead of a split to 2.
    connect (shown, 0, Router::listenBusNodeId, 0);
    connect (shown, 1, Router::listenBusNodeId, 1);
    connect (shown, 1, Router::hardwareOutputNodeId, 3);

    patch.setProcessor (a.get(), nullptr);
    EXPECT_EQ (texts (true), juce::StringArray ("01 - In 3", "02 - B Out 02"));
    EXPECT_EQ (texts (false), juce::StringArray ("01 - Not Connected", "02 - Out 4"));

    // A router edit made elsewhere reaches the rows through the router's change message.
    connect (Router::hardwareInputNodeId, 0, shown, 1);
    EXPECT_EQ (texts (true)[1], "02 - Summed from 2 sources");

    // With 0 as the source node the call clears the channel: both sources of input 1 are gone
    // afterwards, while input 0 keeps its own.
    router().addConnection (0, shown, 0, 1, true);
    EXPECT_EQ (texts (true), juce::StringArray ("01 - In 3", "02 - Not Connected"));

    // Output 0 now has two links and output 1 has three, but each has one to the listen bus, which
    // isn't counted: one name for the first, "2 destinations" for the second.
    connect (shown, 0, uid (*b), 0);
    connect (shown, 1, uid (*b), 1);
    EXPECT_EQ (texts (false), juce::StringArray ("01 - B In 01", "02 - Split to 2 destinations"));
}

TEST_F (AudioPatchTest, ChoicesReplaceAddToggleAndDisconnectOnTheLiveRouter)
{
    const auto shown = uid (*a);
    patch.setProcessor (a.get(), nullptr);
    auto& inputs = patch.getInputsPatch();
    auto& outputs = patch.getOutputsPatch();

    // Writes each source as a short code: "hw2" is hardware channel index 2, "B0" the first output
    // of B. The codes follow the router's order, so a newly added source comes last.
    auto sourcesOf = [&] (int channel)
    {
        juce::StringArray names;

        for (auto& c : links (shown, channel, true))
            names.add (juce::String (c.sourceNodeId == Router::hardwareInputNodeId ? "hw" : "B") + juce::String (c.sourceChannel));

        return names;
    };

    // The steps build on each other: expected lists all sources of input 0 after the step, and the
    // next one starts from there.
    struct Step { const char* what; int sourceNode; int sourceChannel; bool modifier; const char* expected; };
    const int hw = Router::hardwareInputNodeId, other = uid (*b);

    // A plain choice depends on how many sources there are. With "hw0" alone, choosing hw1
    // replaces it. With "hw1 B0", choosing hw2 adds it, and choosing hw1 then removes it. With the
    // modifier, a choice toggles in the cases below: B0 is added first and removed at the end.
    const Step steps[] =
    {
        { "plain choice connects",              hw,    0, false, "hw0" },
        { "plain choice replaces",              hw,    1, false, "hw1" },
        { "the same again keeps it",            hw,    1, false, "hw1" },
        { "modifier adds",                      other, 0, true,  "hw1 B0" },
        { "two sources: plain choice toggles",  hw,    2, false, "hw1 B0 hw2" },
        { "toggling off an existing source",    hw,    1, false, "B0 hw2" },
        { "modifier removes an existing one",   other, 0, true,  "hw2" },
    };

    for (const auto& step : steps)
    {
        // The router is edited at once, so its connections can be read without dispatching
        // messages.
        inputs.chooseConnection (0, itemId (step.sourceNode, step.sourceChannel), step.modifier);
        EXPECT_EQ (sourcesOf (0).joinIntoString (" "), step.expected) << step.what;
    }

    EXPECT_EQ (texts (true)[0], "01 - In 3");

    // "Not Connected" on the outputs side takes the listen bus's connection too.
    connect (shown, 1, Router::listenBusNodeId, 1);
    outputs.chooseConnection (1, itemId (Router::hardwareOutputNodeId, 2), false);
    // links() counts the listen bus too, unlike the row texts, so a size of 1 shows that its
    // connection was replaced and not merely hidden.
    EXPECT_EQ (links (shown, 1, false).size(), 1);
    EXPECT_EQ (texts (false)[1], "02 - Out 3");

    // The channel has two links again, Out 3 and the listen bus, and the choice has to clear both.
    connect (shown, 1, Router::listenBusNodeId, 1);
    outputs.chooseConnection (1, AudioEngine::RoutingMenus::notConnectedItemId, false);
    EXPECT_TRUE (links (shown, 1, false).isEmpty());

    inputs.chooseConnection (0, AudioEngine::RoutingMenus::notConnectedItemId, false);
    EXPECT_TRUE (links (shown, 0, true).isEmpty());
    EXPECT_EQ (texts (true)[0], "01 - Not Connected");
}

// Shift counts only when held as the entry is chosen, through the X server as a user's keys and
// pointer come: held at the click on the row and let go before the choice, the choice replaces; pressed
// after the click, while the menu is open, it adds.
TEST_F (AudioPatchTest, ShiftCountsWhenHeldAsTheEntryIsChosenNotAtTheClickOnTheRow)
{
    // The keys go through the X server, so the test can't run without the extension that sends
    // them and is skipped then.
    widgettest::XUserKeys user;

    if (! user.isOpen())
        GTEST_SKIP() << "the X server has no XTEST extension";

    const auto shown = uid (*a);
    // B's first output feeds the channel at the start, so a replacement and an addition give
    // different results.
    connect (uid (*b), 0, shown, 0);
    patch.setProcessor (a.get(), nullptr);
    widgettest::Window window (patch, patch.getBounds());
    auto& row = *patch.getInputsPatch().getRow (0);
    const auto menuShows = [] { return widgettest::XUserKeys::isMenuOnDesktop(); };

    const auto sources = [&]
    {
        juce::Array<int> channels;

        for (auto& c : links (shown, 0, true))
            channels.add (c.sourceChannel);

        return channels;
    };

    // The channels of B that feed A's first input.
    struct Case { const char* what; bool shiftAtClick, shiftAtChoice; const char* entry; juce::Array<int> expected; };
    // The second case builds on the first. From channel 0, choosing "B Output 02" replaces it and
    // leaves { 1 }; "B Output 01" with Shift is then added behind it, giving { 1, 0 }.
    const Case cases[] = {
        { "Shift at the click only: replaces", true,  false, "B Output 02", { 1 } },
        { "Shift at the choice only: adds",     false, true,  "B Output 01", { 1, 0 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);

        if (c.shiftAtClick)
            ASSERT_TRUE (user.setKeys (juce::ModifierKeys::shiftModifier, true, row));

        ASSERT_TRUE (user.click (row));
        ASSERT_TRUE (velmora::test::dispatchMessagesUntil (menuShows, 10000)) << "the menu came up";

        // Changes the key while the menu is open: released in the first case, pressed in the
        // second.
        if (c.shiftAtClick != c.shiftAtChoice)
            ASSERT_TRUE (user.setKeys (juce::ModifierKeys::shiftModifier, c.shiftAtChoice, row));

        // The path goes through the submenu "B" to the entry in it.
        ASSERT_TRUE (widgettest::XUserKeys::choose ({ "B", c.entry }));
        EXPECT_TRUE (velmora::test::dispatchMessagesUntil ([&] { return sources() == c.expected; }, 10000)) << sources().size();

        // Shift is let go again, so it isn't left held down for whatever runs next.
        if (c.shiftAtChoice)
            ASSERT_TRUE (user.setKeys (juce::ModifierKeys::shiftModifier, false, row));

        // The next case waits for a menu to show, and one that is still closing would satisfy that
        // wait too early.
        ASSERT_TRUE (velmora::test::dispatchMessagesUntil ([&] { return ! menuShows(); }, 10000));
    }
}

TEST_F (AudioPatchTest, ReplacementThatTheRouterRefusesKeepsTheOldConnection)
{
    // A feeds B, so B cannot feed A: a replacement by B's output would close a loop.
    connect (uid (*a), 0, uid (*b), 0);
    connect (Router::hardwareInputNodeId, 3, uid (*a), 0);
    patch.setProcessor (a.get(), nullptr);
    EXPECT_EQ (texts (true)[0], "01 - In 4");

    // Created after texts() has delivered the set-up's messages, so it counts what the refused
    // choice causes.
    velmora::test::ChangeCounter changes (router());
    patch.getInputsPatch().chooseConnection (0, itemId (uid (*b), 0), false);

    // Checked before the first element is read.
    ASSERT_EQ (links (uid (*a), 0, true).size(), 1);
    EXPECT_EQ (links (uid (*a), 0, true)[0].sourceNodeId, Router::hardwareInputNodeId);
    EXPECT_GE (changes.take(), 1);      // the rows are refreshed all the same
    EXPECT_EQ (texts (true)[0], "01 - In 4");

    // A node index beyond the router's nodes names no peer: nothing changes.
    patch.getInputsPatch().chooseConnection (0, AudioEngine::RoutingMenus::getAudioItemId (999, 0), false);
    EXPECT_EQ (links (uid (*a), 0, true).size(), 1);
}

TEST_F (AudioPatchTest, StoredPatchIsEditedWithoutTouchingTheRouterAndItsRowsFollowIt)
{
    const auto shown = (juce::uint32) uid (*a);
    const auto other = (juce::uint32) uid (*b);
    connect (Router::hardwareInputNodeId, 0, (int) shown, 0);
    // A copy for comparison at the end: none of the edits to the stored patch may show up in the
    // router.
    const auto routerBefore = router().getConnections();

    PatchContainer stored;
    // Takes source, channel, destination, channel, so not in the router's order. Node 1 is the
    // hardware input, as the check after the first choice below confirms.
    stored.addConnection (1, 1, shown, 0);
    stored.addConnection (other, 0, shown, 0);
    stored.addConnection (shown, 1, 2, 0);
    stored.addConnection (shown, 1, other, 1);

    // With a stored patch given, the rows read it instead of the router: input 0 has one source in
    // the router but shows the two stored ones.
    patch.setProcessor (a.get(), &stored);
    EXPECT_EQ (texts (true), juce::StringArray ("01 - Summed from 2 sources", "02 - Not Connected"));
    EXPECT_EQ (texts (false), juce::StringArray ("01 - Not Connected", "02 - Split to 2 destinations"));

    // A plain choice replaces every point into the channel, not just the first, and the rows follow.
    auto& inputs = patch.getInputsPatch();
    inputs.chooseConnection (0, itemId (Router::hardwareInputNodeId, 2), false);
    EXPECT_EQ (stored.countConnectionsTo (shown, 0), 1);
    EXPECT_TRUE (stored.containsConnection (1, 2, shown, 0));
    EXPECT_EQ (texts (true)[0], "01 - In 3");

    // With a modifier a point is added; choosing an existing one again leaves the patch as it is.
    inputs.chooseConnection (0, itemId ((int) other, 1), true);
    inputs.chooseConnection (0, itemId ((int) other, 1), true);
    // Differs from the live router, where choosing an existing source with the modifier removes
    // it. Here the count stays at 2 after the second identical choice.
    EXPECT_EQ (stored.countConnectionsTo (shown, 0), 2);

    inputs.chooseConnection (0, AudioEngine::RoutingMenus::notConnectedItemId, false);
    EXPECT_EQ (stored.countConnectionsTo (shown, 0), 0);
    EXPECT_EQ (texts (true)[0], "01 - Not Connected");

    // Outputs: a plain choice drops the channel's whole output, "Not Connected" too.
    auto& outputs = patch.getOutputsPatch();
    outputs.chooseConnection (1, itemId (Router::hardwareOutputNodeId, 3), false);
    ASSERT_NE (stored.findOutput (shown, 1), nullptr);
    // The channel had two points, so the plain choice has replaced both.
    EXPECT_EQ (stored.findOutput (shown, 1)->points.size(), 1);
    EXPECT_EQ (texts (false)[1], "02 - Out 4");

    outputs.chooseConnection (1, AudioEngine::RoutingMenus::notConnectedItemId, false);
    // The whole output entry is gone, not left behind with an empty list of points.
    EXPECT_EQ (stored.findOutput (shown, 1), nullptr);
    EXPECT_EQ (texts (false)[1], "02 - Not Connected");

    EXPECT_EQ (router().getConnections(), routerBefore);
    patch.setProcessor (nullptr, nullptr);      // the patch editor lets the stored patch go first
}

TEST_F (AudioPatchTest, DismissedMenuChangesNothingAndRowsOfADeletedProcessorShowTheirNumbers)
{
    auto plugin = addTwoBusPlugin (*dataModule);
    connect (Router::hardwareInputNodeId, 0, (int) plugin->getUid(), 0);
    patch.setProcessor (plugin.get(), nullptr);
    const auto before = router().getConnections();

    // A menu opens only next to a row on the screen.
    patch.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    patch.setVisible (true);

    auto& row = *patch.getInputsPatch().getRow (0);
    auto& desktop = juce::Desktop::getInstance();
    // Taken with the editor already on the desktop, so a return to this count means that the menu
    // windows are gone.
    const auto windowsBefore = desktop.getNumComponents();
    {
        // Without an entry to choose it dismisses the menu, and it records the entries it saw.
        widgettest::MenuAnswerer dismisser ({});
        patch.getInputsPatch().mouseDown (widgettest::rightClickOn (row));
        ASSERT_TRUE (velmora::test::dispatchMessagesUntil ([&] { return ! dismisser.menus.isEmpty(); }, 10000));
        EXPECT_TRUE (dismisser.menus[0].startsWith ("Not Connected")) << dismisser.menus[0];
        EXPECT_TRUE (dismisser.menus[0].endsWith ("A, B")) << dismisser.menus[0];
        // A choice that took effect late would arrive here, before the connections are compared.
        velmora::test::deliverPendingMessages();
        EXPECT_EQ (router().getConnections(), before);
    }

    // Choosing "Not Connected" in the real menu disconnects the channel, once the first menu is gone.
    ASSERT_TRUE (velmora::test::dispatchMessagesUntil ([&] { return desktop.getNumComponents() == windowsBefore; }, 10000));

    {
        widgettest::MenuAnswerer answerer ("Not Connected");
        // The event is handed to the side's component; the row it came from tells which channel is
        // meant.
        patch.getInputsPatch().mouseDown (widgettest::rightClickOn (row));
        EXPECT_TRUE (velmora::test::dispatchMessagesUntil ([&] { return links ((int) plugin->getUid(), 0, true).isEmpty(); }, 10000));
    }

    ASSERT_TRUE (velmora::test::dispatchMessagesUntil ([&] { return desktop.getNumComponents() == windowsBefore; }, 10000));

    // Becomes null when the container is really destroyed, which may be later than the release of
    // the two references below.
    juce::WeakReference<VmProcessorBase> watched (plugin.get());
    // Both known owners let go: the router here, the local pointer next. The editor isn't cleared
    // beforehand, as the test is about rows whose processor has gone.
    router().removeNode ((int) plugin->getUid());
    plugin.reset();
    ASSERT_TRUE (velmora::test::dispatchMessagesUntil ([&] { return watched == nullptr; }, 10000));
    // Asks for new texts directly, as a check that updating copes with the missing processor.
    patch.getInputsPatch().updateRowTexts();
    // The number stands alone, without "Not Connected", since there is no processor left to look
    // up.
    EXPECT_EQ (texts (true), juce::StringArray ("01", "02", "03", "04"));

    // Clicks on the rows of a processor that is gone open nothing.
    widgettest::MenuAnswerer answerer ({});
    patch.getInputsPatch().mouseDown (widgettest::rightClickOn (*patch.getInputsPatch().getRow (0)));
    // Gives a menu opened by the click time to appear before the answerer's list is checked.
    velmora::test::deliverPendingMessages();
    velmora::test::dispatchMessages();
    EXPECT_TRUE (answerer.menus.isEmpty());
    patch.removeFromDesktop();
}
