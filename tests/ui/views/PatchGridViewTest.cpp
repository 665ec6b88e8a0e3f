/*
 * Exercises the patch grid view against a live router: layout, names, sorting, clicks and drags,
 * hiding of groups, and scrolling. Rows are source channels and columns are destination channels,
 * so a cell stands for one possible connection. Gestures change the router, whose messages bring
 * the view up to date, and the tests check both sides. Many expected indices come from the
 * fixture's device: 2 hardware inputs, 16 audio-cue and 2 listen bus channels put the first chain
 * at row 20, while 2 hardware outputs and the timecode column put it at column 3.
 */
#include "PatchGridFixture.h"

#include "app/AlertAnswerer.h"
#include "processors/PluginContainer.h"
#include "ui/views/PatchGirdProcessorNode.h"
#include "processors/ChainTestInstance.h"
#include "app/UniqueId.h"

using velmora::test::PatchGridFixture;
using velmora::test::deliverPendingMessages;

namespace
{
    using Router = AudioEngine::Router;

    // Cells are told apart by these exact colours: connected, about to be toggled by a drag, and
    // unconnected.
    const juce::Colour patchGridViewLit (0xff99eb3f), preview (0xffccf59f), empty (0xff3b3b3b);

    struct PatchGridViewTest  : public PatchGridFixture {};

    // Lists the names bus by bus. The direction must be given, since the layout of a chain's node
    // holds both inputs and outputs in either area.
    juce::StringArray namesOf (PatchGridNode& node, bool isInput)
    {
        juce::StringArray names;
        const auto& layout = node.getBusesLayout();
        const auto& buses = isInput ? layout.inputBuses : layout.outputBuses;

        for (int b = 0; b < buses.size(); ++b)
            for (int c = 0; c < buses.getReference (b).size(); ++c)
                names.add (node.getChannelName (c, b, isInput));

        return names;
    }
}

// Positions are worked out from the view's size, so a change to the fixture's size or to the label
// width has to be followed here.
TEST_F (PatchGridViewTest, FramesTheRowsColumnsAndGridWithTheFiveButtonsBesideThem)
{
    makeView();
    // The width and height repeat those of makeView. The left pane is 150 pixels of labels plus an
    // 18 pixel scroll bar, so the grid starts at x = 168.
    const int w = 1000, h = 700, l = 150 + 18;

    // With these numbers showChainInputsButton stands at x = 168 - 38 = 130 and y = 700 - 38 =
    // 662.
    const std::pair<const char*, juce::Rectangle<int>> expected[] =
    {
        { "showHwInputsButton",        { 0,      h - 148, 37, 37 } },
        { "showChainOutputsButton",    { 38,     h - 148, 37, 37 } },
        { "showAudiocueOutputsButton", { 76,     h - 148, 37, 37 } },
        { "showChainInputsButton",     { l - 38, h - 38,  37, 37 } },
        { "showHwOutputsButton",       { l - 38, h - 76,  37, 37 } },
    };

    const std::pair<const char*, const char*> tooltips[] =
    {
        { "showHwInputsButton", "Show the hardware inputs" },       { "showHwOutputsButton", "Show the hardware outputs" },
        { "showChainInputsButton", "Show the inputs of chains" },   { "showChainOutputsButton", "Show the outputs of chains" },
        { "showAudiocueOutputsButton", "Show the outputs from audio cues" },
    };

    // Yields null both for an unknown name and for a child of another type.
    auto find = [this] (const juce::String& name) -> IconButton*
    {
        for (auto* child : view->getChildren())
            if (child->getName() == name)
                return dynamic_cast<IconButton*> (child);

        return nullptr;
    };

    // An untoggled button means that its group is shown.
    for (auto& [name, bounds] : expected)
    {
        auto* button = find (name);
        ASSERT_NE (button, nullptr) << name;
        EXPECT_EQ (button->getBounds(), bounds) << name;
        EXPECT_EQ (button->findColour (IconButton::backgroundOnColourId), juce::Colour (0xff3b3b3b)) << name;
        EXPECT_FALSE (button->getToggleState()) << name;
    }

    // The loop above has already asserted that these same five buttons exist, so the result is
    // used without a check.
    for (auto& [name, tip] : tooltips)
        EXPECT_EQ (find (name)->getTooltip(), tip) << name;

    // The panes: rows, grid and columns around the corner at (L, H - 150).
    EXPECT_EQ (sources().getParentComponent()->getParentComponent()->getBounds(), juce::Rectangle<int> (0, 0, l, h - 150));
    // A viewport keeps its content inside a holder component, so two parents up is the viewport
    // itself. The grid's pane is 1000 - 168 = 832 wide and 700 - 150 = 550 high.
    EXPECT_EQ (grid().getParentComponent()->getParentComponent()->getBounds(), juce::Rectangle<int> (l, 0, w - l, h - 150));
    EXPECT_EQ (destinations().getParentComponent()->getParentComponent()->getBounds(), juce::Rectangle<int> (l, h - 150, w - l, 150));
    // The labels take 150 of the pane's 168 pixels; the rest is the scroll bar.
    EXPECT_EQ (sources().getWidth(), 150);
    EXPECT_EQ (destinations().getHeight(), 150);
    // The point (50, 650) lies in the corner but on none of the buttons, so it shows the view's
    // background.
    EXPECT_EQ (pixelAt (*view, 50, h - 50), juce::Colour (0xff1c1c20));
}

// Uses chains of different widths to fix where each node's channels begin. The lookup, the sizes
// of the areas and the names must all agree on the same count.
TEST_F (PatchGridViewTest, ListsSourcesAndDestinationsChannelByChannelInDisplayOrder)
{
    makeView();
    auto drums = addChain ("Drums", 2, 2);
    auto surround = addChain ("Surround", 6, 6);
    auto mono = addChain ("Click", 1, 0);

    // Rows: 2 hardware inputs, 16 audio-cue channels, the listen bus, then the chains by view order;
    // a chain without outputs still takes one row.
    const std::tuple<int, int, int> rows[] =
    {
        { 0, Router::hardwareInputNodeId, 0 }, { 1, Router::hardwareInputNodeId, 1 },
        { 2, Router::audioCueEngineNodeId, 0 }, { 17, Router::audioCueEngineNodeId, 15 },
        { 18, Router::listenBusNodeId, 0 }, { 19, Router::listenBusNodeId, 1 },
        { 20, (int) drums->getUid(), 0 }, { 21, (int) drums->getUid(), 1 },
        { 22, (int) surround->getUid(), 0 }, { 27, (int) surround->getUid(), 5 },
        { 28, (int) mono->getUid(), 0 }, { 29, 0, -1 },
    };

    // Row 29 is the first past the end and gives { 0, -1 }.
    for (auto& [row, node, channel] : rows)
        EXPECT_EQ (at (sources(), row), std::make_pair (node, channel)) << "row " << row;

    // Two hardware outputs, one timecode column, then 2, 6 and 1 chain inputs make 12 columns, so
    // column 12 names nothing.
    const std::tuple<int, int, int> columns[] =
    {
        { 0, Router::hardwareOutputNodeId, 0 }, { 1, Router::hardwareOutputNodeId, 1 },
        { 2, Router::timecodeReaderNodeId, 0 },
        { 3, (int) drums->getUid(), 0 }, { 4, (int) drums->getUid(), 1 },
        { 5, (int) surround->getUid(), 0 }, { 10, (int) surround->getUid(), 5 },
        { 11, (int) mono->getUid(), 0 }, { 12, 0, -1 },
    };

    for (auto& [column, node, channel] : columns)
        EXPECT_EQ (at (destinations(), column), std::make_pair (node, channel)) << "column " << column;

    // The rows add up to 2 + 16 + 2 + 2 + 6 + 1 = 29, the last being the one kept for the chain
    // without outputs.
    EXPECT_EQ (sources().getHeight(), 29 * cell);
    EXPECT_EQ (destinations().getWidth(), 12 * cell);
    EXPECT_EQ (grid().getBounds().getWidth(), 12 * cell);
    EXPECT_EQ (grid().getBounds().getHeight(), 29 * cell);

    // A stereo bus gets letters, a wider one two-digit numbers from 01, and a single channel the
    // bare name.
    EXPECT_EQ (namesOf (*sources().findNode ((int) drums->getUid()), false), juce::StringArray ({ "Drums L", "Drums R" }));
    EXPECT_EQ (namesOf (*sources().findNode ((int) surround->getUid()), false),
               juce::StringArray ({ "Surround 01", "Surround 02", "Surround 03", "Surround 04", "Surround 05", "Surround 06" }));
    EXPECT_EQ (namesOf (*destinations().findNode ((int) mono->getUid()), true), juce::StringArray ({ "Click" }));
    // The row of this chain has a node but no channel, so there is no name to list.
    EXPECT_EQ (namesOf (*sources().findNode ((int) mono->getUid()), false), juce::StringArray());

    // The hardware nodes paint their strips, the chains theirs in the chain's colour.
    EXPECT_EQ (pixelAt (*sources().getHardwareNode(), 5, 10), juce::Colour (0xff25a7fc));
    // The strip is looked for near the lower end of the 150 pixel high columns, but near the left
    // edge of the rows.
    EXPECT_EQ (pixelAt (*destinations().getHardwareNode(), 10, 140), juce::Colour (0xfffca525));
    EXPECT_EQ (pixelAt (*sources().findNode ((int) drums->getUid()), 5, 10), juce::Colour (0xff8844aa));
}

// A stereo row gets " L" or " R" unless the text already ends in that letter; a name ending in a
// capital L keeps the bare name on both rows. Only capitals count.
TEST_F (PatchGridViewTest, AStereoProcessorWhoseNameEndsInLOrRIsNotGivenTheLetterAgain)
{
    makeView();

    const std::pair<const char*, juce::StringArray> cases[] =
    {
        { "FooL",    { "FooL", "FooL" } },
        { "Bass L",  { "Bass L", "Bass L" } },
        { "FooR",    { "FooR L", "FooR" } },
        { "Vox",     { "Vox L", "Vox R" } },
        { "Pool",    { "Pool L", "Pool R" } },
    };

    for (auto& [name, labels] : cases)
    {
        // The chains pile up over the loop; looking each one up by its uid makes the rows of
        // earlier ones irrelevant.
        auto chain = addChain (name, 2, 2);
        EXPECT_EQ (namesOf (*sources().findNode ((int) chain->getUid()), false), labels) << name;
        EXPECT_EQ (namesOf (*destinations().findNode ((int) chain->getUid()), true), labels) << name;
    }
}

// Sorting may be repeated at any time, so nodes with equal keys must not change places. The test
// compares whole id lists and then checks that a real change of view order is still followed.
TEST_F (PatchGridViewTest, NodesThatCompareEqualKeepTheirOrderOfAdditionThroughEverySort)
{
    makeView();
    auto first = addChain ("First", 2, 2);
    auto second = addChain ("Second", 2, 2);

    // A plug-in outside chains is a router node of its own and comes after every chain.
    auto plugin = std::make_shared<PluginContainer> (*dataModule, std::make_unique<processortest::ChainTestInstance> (processortest::ChainTestInstance::Options {}));
    // The uid has to be set first, because the next line uses it as the router's node id.
    plugin->setUid (createUniqueId());
    router().addNode (plugin.get(), plugin, (int) plugin->getUid());
    // The view is told of the plug-in by a direct call; processorRemoved below is its counterpart.
    view->processorAdded (plugin);

    auto idsOf = [] (PatchGridLabelArea& area)
    {
        std::vector<int> ids;

        for (auto* node : area.getNodes())
            ids.push_back (node->getNodeId());

        return ids;
    };

    const std::vector<int> sourceOrder { Router::hardwareInputNodeId, Router::audioCueEngineNodeId, Router::listenBusNodeId,
                                         (int) first->getUid(), (int) second->getUid(), (int) plugin->getUid() };
    const std::vector<int> destinationOrder { Router::hardwareOutputNodeId, Router::timecodeReaderNodeId,
                                              (int) first->getUid(), (int) second->getUid(), (int) plugin->getUid() };

    // One sort could keep equal nodes in place by luck; twenty in a row make a swap far more
    // likely to show.
    for (int i = 0; i < 20; ++i)
    {
        view->sortNodesByChainOrder();
        ASSERT_EQ (idsOf (sources()), sourceOrder) << "sort " << i;
        ASSERT_EQ (idsOf (destinations()), destinationOrder) << "sort " << i;
    }

    // Chains reordered elsewhere: the sort follows their view order in both areas.
    first->setViewOrder (1);
    second->setViewOrder (0);
    view->sortNodesByChainOrder();
    // Three nodes stand before the chains among the sources and two among the destinations, hence
    // the indices 3 and 2.
    EXPECT_EQ (idsOf (sources())[3], (int) second->getUid());
    EXPECT_EQ (idsOf (destinations())[2], (int) second->getUid());
    // The row lookup must follow the new order too: row 20 is the first chain row.
    EXPECT_EQ (at (sources(), 20).first, (int) second->getUid());

    // The view lets go of its nodes first, while the plug-in is still in the router and alive.
    view->processorRemoved (*plugin);
    router().removeNode ((int) plugin->getUid());
    EXPECT_EQ (sources().findNode ((int) plugin->getUid()), nullptr);
    EXPECT_EQ (destinations().findNode ((int) plugin->getUid()), nullptr);
}

// Follows a connection in both directions, from the router to the cell and from a click to the
// router. Mind the order of arguments: addConnection takes both nodes and then both channels,
// whereas connected takes node and channel of one end and then of the other.
TEST_F (PatchGridViewTest, AConnectionLightsItsCellAndAClickTogglesIt)
{
    makeView();
    auto chain = addChain ("Drums", 2, 2);
    const auto id = (int) chain->getUid();

    // Hardware input 1 to the chain's first input: row 1, column 3 (two outputs and the timecode column).
    ASSERT_TRUE (router().addConnection (Router::hardwareInputNodeId, id, 1, 0, true));
    deliverPendingMessages();
    // The neighbours above and to the right must stay dark, which would reveal a mix-up of row and
    // column or an offset of one.
    EXPECT_EQ (cellColour (3, 1), patchGridViewLit);
    EXPECT_EQ (cellColour (3, 0), empty);
    EXPECT_EQ (cellColour (4, 1), empty);
    // The left edge of a cell belongs to the grid line, so it stays black even when the cell is
    // lit.
    EXPECT_EQ (pixelAt (grid(), 3 * cell, 1 * cell + 10), juce::Colours::black);

    // A click on a lit cell disconnects, and the same click again connects.
    drag (3, 1);
    EXPECT_FALSE (connected (Router::hardwareInputNodeId, 1, id, 0));
    EXPECT_EQ (cellColour (3, 1), empty);

    drag (3, 1);
    EXPECT_TRUE (connected (Router::hardwareInputNodeId, 1, id, 0));
    EXPECT_EQ (cellColour (3, 1), patchGridViewLit);

    // The chain's output to hardware output 0: row 20, column 0.
    drag (0, 21);
    // The chain's rows begin at 20, so row 21 is its second output, channel 1.
    EXPECT_TRUE (connected (id, 1, Router::hardwareOutputNodeId, 0));
    EXPECT_EQ (cellColour (0, 21), patchGridViewLit);
}

// The number of cells follows from the length of the drag, not from the cell under the mouse, and
// they run down and right from the pressed cell even if the mouse went up and left.
TEST_F (PatchGridViewTest, ADiagonalDragTogglesOneCellPerTwentyFivePixelsDownAndRightWhateverItsDirection)
{
    makeView();
    auto surround = addChain ("Surround", 6, 6);
    const auto id = (int) surround->getUid();

    struct Case { const char* what; juce::Point<float> offset; int expectedCells; };
    // The length is divided by 25 and rounded down, with at least one cell. For example (30, 30)
    // is about 42 pixels and gives 1, (56, 57) is about 80 and gives 3, and 75 pixels straight
    // right also give 3.
    const Case cases[] =
    {
        { "no movement",        {   0.0f,   0.0f }, 1 },
        { "short drag",         {  30.0f,  30.0f }, 1 },
        { "80 px down-right",   {  56.0f,  57.0f }, 3 },
        { "90 px up-left",      { -63.0f, -64.0f }, 3 },
        { "75 px straight right", { 75.0f,  0.0f }, 3 },
    };

    // From hardware input 0 (row 0) to the chain's first input (column 3) down the diagonal: hardware
    // input 0 and 1, then the first audio-cue channel.
    const std::pair<int, int> diagonal[] = { { Router::hardwareInputNodeId, 0 }, { Router::hardwareInputNodeId, 1 },
                                             { Router::audioCueEngineNodeId, 0 } };

    for (auto& c : cases)
    {
        drag (3, 0, { c.offset });

        // Checks all three cells in each case, so a short drag that connects too many fails as
        // well as a long one that connects too few.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ (connected (diagonal[i].first, diagonal[i].second, id, i), i < c.expectedCells) << c.what << " cell " << i;

        // The pressed cell is toggled whatever the length or direction.
        EXPECT_EQ (cellColour (3, 0), patchGridViewLit) << c.what;

        // The same gesture again takes its cells back out.
        drag (3, 0, { c.offset });
        // An empty router here also means that the next case starts without connections.
        EXPECT_TRUE (router().getConnections().isEmpty()) << c.what;
    }
}

// Sends the press and the movement by hand, because the fixture's drag would release at once and
// end the preview.
TEST_F (PatchGridViewTest, TheDragPreviewShowsTheCellsThatTheReleaseWillToggle)
{
    makeView();
    addChain ("Surround", 6, 6);

    const auto start = centreOf (3, 0);
    grid().mouseDown (mouse (start, start));
    // A movement of (60, 60) is about 85 pixels long, which makes three cells.
    grid().mouseDrag (mouse (start + juce::Point<float> (60.0f, 60.0f), start, true));

    EXPECT_EQ (cellColour (3, 0), preview);
    EXPECT_EQ (cellColour (4, 1), preview);
    EXPECT_EQ (cellColour (5, 2), preview);
    EXPECT_NE (cellColour (6, 3), preview);
    // The mouse is at (147, 72), over cell (5, 2), yet the hover cell expected during a drag is
    // the start plus the cell count: 3 + 3 and 0 + 3. It lies one step past the last previewed
    // cell.
    EXPECT_EQ (grid().getHoverCell(), juce::Point<int> (6, 3));

    // Released where the last movement ended, so the three previewed cells are the ones to be
    // connected.
    grid().mouseUp (mouse (start + juce::Point<float> (60.0f, 60.0f), start, true));
    deliverPendingMessages();
    EXPECT_EQ (router().getConnections().size(), 3);
    EXPECT_EQ (cellColour (4, 1), patchGridViewLit);
}

// Tries cells that the router refuses and positions outside the grid. Events are handed to the
// grid directly, so they can lie beyond its 5 columns and 22 rows.
TEST_F (PatchGridViewTest, RefusedConnectionsAndCellsBeyondTheLastNodeAreSilentlyNotMade)
{
    makeView();
    auto chain = addChain ("Drums", 2, 2);
    const auto id = (int) chain->getUid();

    drag (3, 20);      // the chain's output into its own input
    drag (2, 0);       // hardware input into the timecode reader: allowed
    drag (40, 0);      // past the last column
    drag (0, 60);      // past the last row

    EXPECT_FALSE (connected (id, 0, id, 0));
    EXPECT_TRUE (connected (Router::hardwareInputNodeId, 0, Router::timecodeReaderNodeId, 0));
    // Of the four clicks just one made a connection, so the two outside the grid did not fall back
    // on some nearby cell.
    EXPECT_EQ (router().getConnections().size(), 1);

    // A loop through two chains is refused as well.
    auto other = addChain ("Other", 2, 2);
    // Drums already feeds Other. Row 22 is the first output of Other, so the click below would
    // close the circle.
    ASSERT_TRUE (router().addConnection (id, (int) other->getUid(), 0, 0, true));
    drag (3, 22);      // Other L into Drums L
    EXPECT_FALSE (connected ((int) other->getUid(), 0, id, 0));
}

TEST_F (PatchGridViewTest, TheHoveredRowAndColumnAreStripedUntilTheMouseLeaves)
{
    makeView();
    addChain ("Drums", 2, 2);
    // The stripe is a quarter-opaque blue (0x40 of 0xff) over the empty cell. Blending may round
    // by one step, which is why isNear is used below.
    const auto stripe = empty.overlaidWith (juce::Colour (0xff379bc0).withAlpha ((juce::uint8) 0x40));

    // Cell (0, 1) shares the hovered row and (3, 10) the hovered column, while (0, 0) shares
    // neither and keeps its colour.
    grid().mouseMove (mouse (centreOf (3, 1), centreOf (3, 1)));
    EXPECT_EQ (grid().getHoverCell(), juce::Point<int> (3, 1));
    EXPECT_TRUE (isNear (cellColour (0, 1), stripe)) << cellColour (0, 1).toString();
    EXPECT_TRUE (isNear (cellColour (3, 10), stripe)) << cellColour (3, 10).toString();
    EXPECT_EQ (cellColour (0, 0), empty);

    deliverPendingMessages();
    // The label of the hovered row is highlighted as well; y = 25 + 12 is the middle of the second
    // hardware input.
    EXPECT_EQ (pixelAt (*sources().getHardwareNode(), 100, cell + 12), juce::Colour (0xff379bc0));

    grid().mouseExit (mouse (centreOf (3, 1), centreOf (3, 1)));
    // (-1, -1) stands for no hovered cell.
    EXPECT_EQ (grid().getHoverCell(), juce::Point<int> (-1, -1));
    EXPECT_EQ (cellColour (0, 1), empty);
    EXPECT_EQ (cellColour (3, 10), empty);
}

// Clicks each button twice and checks the stored setting, the toggle state and the node found at
// the group's first index. A toggled button means hidden, so it is the opposite of the stored
// value.
TEST_F (PatchGridViewTest, EachButtonHidesItsGroupStoresItAndClosesTheGap)
{
    makeView();
    auto chain = addChain ("Drums", 2, 2);
    const auto id = (int) chain->getUid();
    // The chain's first output goes to the second hardware output, which is column 1 of row 20.
    ASSERT_TRUE (router().addConnection (id, Router::hardwareOutputNodeId, 0, 1, true));
    deliverPendingMessages();
    EXPECT_EQ (cellColour (1, 20), patchGridViewLit);

    // The area is a pointer to a fixture method, since the areas can be reached only through the
    // view of the running test. firstNodeAfter is the node that moves up to the same index once
    // the group is hidden.
    struct Case { const char* button; const juce::String& key; PatchGridLabelArea& (PatchGridFixture::*area)(); int index; int firstNodeAfter; };
    // Hiding the hardware inputs brings the audio cues to row 0. The chain is last in both areas,
    // so nothing follows it and 0 is expected.
    const Case cases[] =
    {
        { "showHwInputsButton",        SettingsKeys::patchGridShowHWI,      &PatchGridFixture::sources,      0,  Router::audioCueEngineNodeId },
        { "showHwOutputsButton",       SettingsKeys::patchGridShowHWO,      &PatchGridFixture::destinations, 0,  Router::timecodeReaderNodeId },
        { "showChainInputsButton",     SettingsKeys::patchGridShowChainIn,  &PatchGridFixture::destinations, 3,  0 },
        { "showChainOutputsButton",    SettingsKeys::patchGridShowChainOut, &PatchGridFixture::sources,      20, 0 },
        { "showAudiocueOutputsButton", SettingsKeys::patchGridShowAudioCue, &PatchGridFixture::sources,      2,  Router::listenBusNodeId },
    };

    for (auto& c : cases)
    {
        auto* button = dynamic_cast<juce::Button*> ([&]() -> juce::Component* {
            for (auto* child : view->getChildren()) if (child->getName() == c.button) return child;
            return nullptr; }());
        ASSERT_NE (button, nullptr);
        auto& area = (this->*c.area)();
        const auto before = area.getNodeAndChannelAt (c.index, nullptr);

        // The handler is called directly, without a click that could flip the button, so the
        // toggle state checked below must be set by the view.
        view->buttonClicked (button);
        // The fallback is the opposite of the expected value, here and after the second click, so
        // a setting that was not stored fails the check.
        EXPECT_FALSE (appSettings->getBoolValue (c.key, true)) << c.button;
        EXPECT_TRUE (button->getToggleState()) << c.button;
        EXPECT_EQ (area.getNodeAndChannelAt (c.index, nullptr), c.firstNodeAfter) << c.button;

        view->buttonClicked (button);
        EXPECT_TRUE (appSettings->getBoolValue (c.key, false)) << c.button;
        EXPECT_FALSE (button->getToggleState()) << c.button;
        EXPECT_EQ (area.getNodeAndChannelAt (c.index, nullptr), before) << c.button;
    }

    // Hidden chain outputs: their patchGridViewLit cell is neither drawn nor clickable, and the rows below move up.
    view->setShowChainOutputs (false);
    // Without the chain 2 + 16 + 2 = 20 rows remain, so the click on row 20 falls outside and the
    // hidden connection stays.
    EXPECT_EQ (sources().getHeight(), 20 * cell);
    EXPECT_EQ (grid().getHeight(), 20 * cell);
    drag (1, 20);
    EXPECT_TRUE (connected (id, 0, Router::hardwareOutputNodeId, 1));

    // With the hardware outputs gone the timecode reader is column 0 and column 1 is the chain's
    // first input.
    view->setShowHardwareOutputs (false);
    view->setShowChainOutputs (true);
    EXPECT_EQ (cellColour (1, 20), empty);   // its column is hidden now
}

// Destroys the view and makes another over the same settings, which stands for a restart. It then
// adds chains to see that new nodes take their visibility from the settings.
TEST_F (PatchGridViewTest, AViewOfTheNextRunShowsTheGroupsAsTheyWereLeftAndNewChainsFollowTheFlags)
{
    makeView();

    // Nothing stored: every group shown, no button toggled.
    EXPECT_TRUE (view->isShowingHardwareInputs() && view->isShowingHardwareOutputs() && view->isShowingChainInputs()
                 && view->isShowingChainOutputs() && view->isShowingAudioCueOutputs());

    view->setShowHardwareInputs (false);
    view->setShowChainInputs (false);
    view.reset();

    makeView();
    EXPECT_FALSE (view->isShowingHardwareInputs());
    EXPECT_TRUE (view->isShowingHardwareOutputs());
    EXPECT_FALSE (view->isShowingChainInputs());
    EXPECT_TRUE (view->isShowingChainOutputs());
    EXPECT_TRUE (view->isShowingAudioCueOutputs());
    // A hidden group keeps its node; it is only made invisible and left out of the row count.
    EXPECT_FALSE (sources().getHardwareNode()->isVisible());
    EXPECT_EQ (at (sources(), 0).first, Router::audioCueEngineNodeId);

    // A new chain: hidden among the destinations, shown among the sources.
    auto chain = addChain ("Late", 2, 2);
    EXPECT_FALSE (destinations().findNode ((int) chain->getUid())->isVisible());
    EXPECT_TRUE (sources().findNode ((int) chain->getUid())->isVisible());

    // Written straight to the settings, without telling the view, so the next chain shows that the
    // flags are read when its nodes are added.
    appSettings->setValue (SettingsKeys::patchGridShowChainIn, true);
    appSettings->setValue (SettingsKeys::patchGridShowChainOut, false);
    auto next = addChain ("Later", 2, 2);
    EXPECT_TRUE (destinations().findNode ((int) next->getUid())->isVisible());
    EXPECT_FALSE (sources().findNode ((int) next->getUid())->isVisible());
}

// Changes channel counts under an existing view, first those of the device and then those of a
// chain, and checks that the nodes resize and that those after them shift.
TEST_F (PatchGridViewTest, TheHardwareNodesFollowADeviceChangeAndAChainsChannelChange)
{
    makeView();
    router().setHardwareChannelCounts (4, 3);
    // The change reaches the view through messages, so the height is awaited rather than read at
    // once.
    ASSERT_TRUE (velmora::test::dispatchMessagesUntil ([this] { return sources().getHardwareNode()->getHeight() == 4 * cell; }, 5000));
    EXPECT_EQ (destinations().getHardwareNode()->getWidth(), 3 * cell);
    EXPECT_EQ (at (sources(), 4).first, Router::audioCueEngineNodeId);
    EXPECT_EQ (at (destinations(), 3).first, Router::timecodeReaderNodeId);

    auto chain = addChain ("Drums", 2, 2);
    auto surround = addChain ("Surround", 6, 6);
    ProcessorChain::ChainSettings settings;
    // Starts from the chain's present settings, so that only its output bus changes.
    chain->getChainSettings (settings);
    settings.busLayout.outputBuses.getReference (0) = juce::AudioChannelSet::discreteChannels (4);
    chain->applyChainSettings (settings, false, false);
    deliverPendingMessages();

    EXPECT_EQ (sources().findNode ((int) chain->getUid())->getHeight(), 4 * cell);
    // Chains now begin at row 4 + 16 + 2 = 22. Four outputs fill rows 22 to 25, which pushes the
    // next chain to row 26.
    EXPECT_EQ (at (sources(), 25), std::make_pair ((int) chain->getUid(), 3));
    EXPECT_EQ (at (sources(), 26), std::make_pair ((int) surround->getUid(), 0));
    // Four discrete channels are no longer stereo, so numbers replace L and R.
    EXPECT_EQ (namesOf (*sources().findNode ((int) chain->getUid()), false)[3], "Drums 04");
}

TEST_F (PatchGridViewTest, ADoubleClickOnAChainNodeOpensItsRenameDialogAndOnHardwareNothing)
{
    makeView();
    auto chain = addChain ("Drums", 2, 2);
    // Must exist before the double-click, since it is what answers the dialog and records its
    // title.
    velmora::test::AlertAnswerer answerer ({ "Cancel" });

    auto* node = sources().findNode ((int) chain->getUid());
    node->mouseDoubleClick (mouse ({}, {}));
    ASSERT_TRUE (answerer.awaitAnswers (1));
    EXPECT_EQ (answerer.titles, juce::StringArray ("Rename Plugin"));

    sources().getHardwareNode()->mouseDoubleClick (mouse ({}, {}));
    deliverPendingMessages();
    // Still one title, so the hardware node opened no dialog of its own.
    EXPECT_EQ (answerer.titles.size(), 1);
}

// The three panes must move together: rows share the grid's vertical position and columns its
// horizontal one, whichever pane was scrolled.
TEST_F (PatchGridViewTest, RowsAndColumnsScrollWithTheGridBothWays)
{
    makeView();

    // Six chains of six channels make 56 rows and 39 columns, or 1400 by 975 pixels. That exceeds
    // the grid's pane of 832 by 550 far enough for the positions used below.
    for (int i = 0; i < 6; ++i)
        addChain ("Chain " + juce::String (i), 6, 6);

    auto* gridPane = dynamic_cast<juce::Viewport*> (grid().getParentComponent()->getParentComponent());
    auto* rowPane = dynamic_cast<juce::Viewport*> (sources().getParentComponent()->getParentComponent());
    auto* columnPane = dynamic_cast<juce::Viewport*> (destinations().getParentComponent()->getParentComponent());
    ASSERT_TRUE (gridPane != nullptr && rowPane != nullptr && columnPane != nullptr);

    gridPane->setViewPosition (100, 200);
    ASSERT_TRUE (velmora::test::dispatchMessagesUntil ([&]
    {
        return rowPane->getViewPositionY() == 200 && columnPane->getViewPositionX() == 100;
    }, 5000));

    // Now the outer panes lead. Both values differ from those set before, so the grid cannot match
    // them by merely staying where it was.
    rowPane->setViewPosition (0, 50);
    columnPane->setViewPosition (25, 0);
    ASSERT_TRUE (velmora::test::dispatchMessagesUntil ([&]
    {
        return gridPane->getViewPosition() == juce::Point<int> (25, 50);
    }, 5000));
}
