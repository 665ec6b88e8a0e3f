/*
 * Drives the chain view through ChainViewFixture: a test builds chains with addChain(), changes
 * them through the managers, by direct drop calls or by simulated mouse clicks, and then reads the
 * rows, strips, tiles and headers that result. Most changes are followed by settle() before
 * anything is read, because much of the view follows its model through posted messages. The pixel
 * numbers share one grid: rows 119 apart, a header 132 wide, and tiles 188 wide on a pitch of 217.
 * Tests that need a real plug-in get it from addGain() and skip themselves when it returns null.
 * Tests that click through widgettest first put the view into a window.
 */
#include "ChainViewFixture.h"

#include "ui/look/LookTestHelpers.h"
#include "ui/look/TarnwickLookAndFeel.h"
#include "ui/shell/WidgetWindow.h"
#include "ui/shell/MenuAnswerer.h"
#include "ui/shell/ColourPalettePicker.h"
#include "ui/views/DelayCompSelector.h"

using namespace chainviewtest;

namespace
{
    using Details = juce::DragAndDropTarget::SourceDetails;

    /** Holds the modifier keys for the length of a drop, as a real drop reads them. */
    struct HeldModifiers
    {
        explicit HeldModifiers (int flags)  { juce::ModifierKeys::currentModifiers = juce::ModifierKeys (flags); }
        ~HeldModifiers()                    { juce::ModifierKeys::currentModifiers = {}; }
    };

    // Gives the names in processing order, so one comparison checks both which plug-ins the chain
    // holds and where they stand.
    juce::StringArray namesOf (const ProcessorChain& chain)
    {
        juce::StringArray names;

        for (auto& plugin : chain.getProcessors())
            names.add (plugin->getName());

        return names;
    }

    // Compares the shared pointers, not the names, so a copy with an equal name is not mistaken
    // for the original. Gives -1 when the chain does not hold the plug-in.
    int indexOf (const ProcessorChain& chain, const std::shared_ptr<PluginContainer>& plugin)
    {
        return chain.getProcessors().indexOf (plugin);
    }

    // Builds what a target receives when a tile is dropped on it: the description that marks a
    // tile drag, the dragged tile as the source, and the position. Rows pick their insert index
    // from the x of that position; the drops on tiles here leave it at the origin.
    Details dragOf (ChainPlugBox& box, juce::Point<int> at = {})
    {
        return { ChainPlugBox::dragDescription, &box, at };
    }
}

TEST_F (ChainViewFixture, AnEmptyProjectShowsOnlyTheAddChainButton)
{
    auto* button = container().findChildWithID ("add-new-chain-button");
    ASSERT_NE (button, nullptr);

    // The button sits about the middle of the single 119 high slot: (119 - 34) / 2 is 42.5, and it
    // starts at 43.
    EXPECT_EQ (inView (*button), juce::Rectangle<int> (39, 43, 34, 34));
    // The container is one slot taller than its rows need, which leaves room for the add button.
    // No rows give 1 * 119, and the two rows of the next test give 3 * 119.
    EXPECT_EQ (container().getHeight(), 119);
    EXPECT_EQ (container().getNumRows(), 0);
}

TEST_F (ChainViewFixture, RowsHeadersTilesAndAddButtonsSitOnTheirGrid)
{
    // Wide enough for three tiles: no scroll bar takes room from their height.
    view().setSize (1200, 400);
    addChain ("Empty");
    auto vocals = addChain ("Vocals", 3);

    ASSERT_EQ (container().getNumRows(), 2);
    EXPECT_EQ (container().getHeight(), 3 * 119);

    // The header is inset 5 from the top of its row, and 5 + 111 leaves 3 free below it before the
    // next row starts at 119.
    for (int k = 0; k < 2; ++k)
        EXPECT_EQ (inView (row (k).getInputBox()), juce::Rectangle<int> (5, 5 + 119 * k, 132, 111)) << "header of row " << k;

    // A chain without plug-ins: one add button, and the strip keeps its first width.
    ASSERT_EQ (strip (0).getNumBoxes(), 0);
    // The 25 high button is centred in the 111 high strip: (111 - 25) / 2 is 43, and with the
    // inset of 5 that makes 48.
    EXPECT_EQ (inView (*strip (0).getAddButton (0)), juce::Rectangle<int> (139, 48, 25, 25));
    EXPECT_EQ (strip (0).getWidth(), 50);

    ASSERT_EQ (strip (1).getNumBoxes(), 3);
    // Each plug-in takes 217, a 188 wide tile and a 29 wide gap for the add button after it, and
    // the first 29 hold the add button before the first tile. Three plug-ins give 29 + 651 = 680.
    EXPECT_EQ (strip (1).getWidth(), 29 + 217 * 3);

    for (int i = 0; i < 3; ++i)
    {
        // The header ends at 5 + 132 = 137 and the first gap is 29 wide, so tile 0 starts at 166,
        // tile 1 at 383 and tile 2 at 600. The 119 in y is the empty chain's row above.
        EXPECT_EQ (inView (*strip (1).getBox (i)), juce::Rectangle<int> (166 + 217 * i, 5 + 119, 188, 111)) << "tile " << i;
        EXPECT_EQ (strip (1).getBox (i)->getPlugin(), vocals->getProcessors()[i].get()) << "tile " << i;
    }

    // There is one add button more than there are tiles, since a plug-in can go before, between
    // and after them. The ids count from 1 while getAddButton() counts from 0.
    for (int j = 0; j < 4; ++j)
        EXPECT_EQ (strip (1).getAddButton (j)->getComponentID(), "add-plugin-button-Vocals-" + juce::String (j + 1));

    // Renaming the chain renames the buttons' ids.
    vocals->setName ("Lead", true);
    // Read without settle(), so the ids have to be renewed by the time setName() returns. The id
    // is kept twice, as the component ID and as the "test-id" property, and both must follow the
    // name.
    EXPECT_EQ (strip (1).getAddButton (3)->getComponentID(), "add-plugin-button-Lead-4");
    EXPECT_EQ (strip (1).getAddButton (3)->getProperties()["test-id"].toString(), "add-plugin-button-Lead-4");

    // Removing a plug-in shrinks the strip and rebinds the remaining tiles in order.
    auto first = vocals->getProcessors()[0];
    processors().removeProcessor (first);
    settle();
    ASSERT_EQ (strip (1).getNumBoxes(), 2);
    EXPECT_EQ (strip (1).getWidth(), 29 + 217 * 2);
    EXPECT_EQ (strip (1).getBox (0)->getPlugin(), vocals->getProcessors()[0].get());
}

TEST_F (ChainViewFixture, RowsFollowTheViewOrderAndTheChainCount)
{
    auto a = addChain ("A");
    auto b = addChain ("B");
    auto c = addChain ("C");

    // The middle chain is the one removed, so a row that kept its old index would show up: C has
    // to move from row 2 to row 1 and leave no hole.
    chainManager().removeChain (b);
    settle();

    ASSERT_EQ (container().getNumRows(), 2);
    EXPECT_EQ (container().getHeight(), 3 * 119);
    EXPECT_EQ (row (0).getChain(), a);
    EXPECT_EQ (row (1).getChain(), c);
}

TEST_F (ChainViewFixture, StoredViewOrdersThatRepeatOrLeaveGapsAreRenumberedInOrder)
{
    // The position in both lists is the order in which the chains were added. The expected number
    // is the chain's rank by stored order, and chains with equal orders keep the order they were
    // added in. For "repeat", { 1, 1, 0 }, the third chain comes first and gets 0, and the two
    // with 1 follow as 1 and 2.
    struct Case { const char* what; std::vector<int> stored; std::vector<int> expected; };

    const Case cases[] =
    {
        { "gap",              { 0, 5, 2 },    { 0, 2, 1 } },
        { "repeat",           { 1, 1, 0 },    { 1, 2, 0 } },
        { "all the same",     { 4, 4, 4 },    { 0, 1, 2 } },
        { "already in order", { 2, 0, 1 },    { 2, 0, 1 } },
        { "negative",         { -3, 0, 9 },   { 0, 1, 2 } },
    };

    for (const auto& c : cases)
    {
        juce::Array<std::shared_ptr<ProcessorChain>> chains;

        for (size_t i = 0; i < c.stored.size(); ++i)
            chains.add (chainManager().addChain ("C" + juce::String ((int) i), false, {}, false, nullptr));

        // The orders are stored in a second pass, once all the chains exist, so that nothing
        // addChain() does to the view orders can alter a value under test.
        for (size_t i = 0; i < c.stored.size(); ++i)
            chains[(int) i]->setViewOrder (c.stored[i]);

        chainManager().renumberViewOrders();
        // The change message is delivered later from the message loop, so the rows are up to date
        // only after settle().
        chainManager().sendChangeMessage();
        settle();

        for (size_t i = 0; i < c.expected.size(); ++i)
        {
            EXPECT_EQ (chains[(int) i]->getViewOrder(), c.expected[i]) << c.what << ", chain " << i;
            // After renumbering, the view order is the row index. A repeated or missing number
            // would leave one chain without a row or a row without its chain.
            EXPECT_EQ (row (c.expected[i]).getChain(), chains[(int) i]) << c.what << ": every chain has its row";
        }

        // Each case counts its rows and orders from 0, so the chains of the case before must be
        // gone first.
        chainManager().removeAllChains();
        settle();
    }
}

TEST_F (ChainViewFixture, TheDelayReadoutAndTheChannelBadgeShowTheChain)
{
    // Milliseconds are samples * 1000 / rate with one decimal: 441 samples at 44100 are exactly
    // 10.0, and 100 at 48000 are 2.083, shown as 2.1. A rate of 0, as before a device is set up,
    // must give 0.0 and not a division by zero.
    EXPECT_EQ (ChainInputBox::formatLatency (441, 44100.0), "10.0ms");
    EXPECT_EQ (ChainInputBox::formatLatency (100, 48000.0), "2.1ms");
    EXPECT_EQ (ChainInputBox::formatLatency (0, 48000.0), "0.0ms");
    EXPECT_EQ (ChainInputBox::formatLatency (100, 0.0), "0.0ms");

    // Only one and two channels have letters. Any other count tried here, 0 included, is shown as
    // its number.
    EXPECT_EQ (ChainInputBox::formatChannelBadge (2), "St");
    EXPECT_EQ (ChainInputBox::formatChannelBadge (1), "M");
    EXPECT_EQ (ChainInputBox::formatChannelBadge (6), "6");
    EXPECT_EQ (ChainInputBox::formatChannelBadge (0), "0");

    auto chain = addChain ("Gain");
    auto* label = dynamic_cast<juce::Label*> (row (0).getInputBox().findChildWithID ("labelDelay"));

    // The label is looked up by component ID first and by component name if that finds nothing, so
    // the test does not depend on which of the two carries "labelDelay".
    if (label == nullptr)
        for (auto* child : row (0).getInputBox().getChildren())
            if (child->getName() == "labelDelay")
                label = dynamic_cast<juce::Label*> (child);

    ASSERT_NE (label, nullptr);
    EXPECT_EQ (label->getText(), "0.0ms") << "the first refresh replaces the initial text";

    // The skip comes after the checks that need no plug-in, so those still run when the test
    // plug-ins are absent.
    if (addGain (*chain) == nullptr)
        GTEST_SKIP() << "the test plug-ins were not built";

    settle();
    // The sample rate has to be set before the latency is worked out, because the readout turns
    // samples into milliseconds with it. The text is read straight after updateLatency(), so the
    // label must be refreshed within that call. 2.1ms is what 100 samples at 48000 give above.
    chain->prepareToPlay (48000.0, 512);
    chain->updateLatency();
    EXPECT_EQ (label->getText(), "2.1ms");
}

TEST_F (ChainViewFixture, DropsOnTilesMoveInsideTheChainOrAppendACopy)
{
    auto chain = addChain ("Chain");
    juce::Array<std::shared_ptr<PluginContainer>> plugins;

    for (int i = 0; i < 3; ++i)
        plugins.add (addGain (*chain));

    if (plugins.contains (nullptr))
        GTEST_SKIP() << "the test plug-ins were not built";

    // All three are instances of the same test plug-in, so they get distinct names to make a move
    // visible in namesOf().
    for (int i = 0; i < 3; ++i)
        plugins[i]->setName ("P" + juce::String (i), false);

    settle();
    ASSERT_EQ (strip (0).getNumBoxes(), 3);

    // Plug-in 0 dropped on the tile of plug-in 2 moves there.
    strip (0).getBox (2)->itemDropped (dragOf (*strip (0).getBox (0)));
    EXPECT_EQ (namesOf (*chain), juce::StringArray ({ "P1", "P2", "P0" }));

    // With Ctrl (Cmd on this platform) or Alt held, a copy is appended and nothing moves.
    for (auto modifier : { juce::ModifierKeys::ctrlModifier, juce::ModifierKeys::altModifier })
    {
        // Read again in each round, because the copies pile up: the first modifier takes the chain
        // from 3 to 4 plug-ins, the second from 4 to 5.
        const auto before = chain->getNumProcessors();
        {
            // The inner block releases the keys before settle() runs, so messages handled there do
            // not see a modifier still held.
            HeldModifiers held (modifier);
            strip (0).getBox (2)->itemDropped (dragOf (*strip (0).getBox (0)));
        }
        settle();
        EXPECT_EQ (chain->getNumProcessors(), before + 1) << "modifier " << modifier;
        // "P1,P2,P0" is exactly 8 characters, so the cut leaves out the copies and their names.
        // What is checked is that the first three keep their places.
        EXPECT_EQ (namesOf (*chain).joinIntoString (",").substring (0, 8), "P1,P2,P0") << "modifier " << modifier;
        EXPECT_EQ (strip (0).getNumBoxes(), before + 1);
    }

    // A tile is no target of itself; the row behind it takes that drop.
    EXPECT_FALSE (strip (0).getBox (1)->isInterestedInDragSource (dragOf (*strip (0).getBox (1))));
    EXPECT_TRUE (strip (0).getBox (1)->isInterestedInDragSource (dragOf (*strip (0).getBox (0))));
    // The same source tile under another description is refused, so the description decides
    // whether the drag counts as a tile at all.
    EXPECT_FALSE (strip (0).getBox (1)->isInterestedInDragSource ({ "somethingElse", strip (0).getBox (0), {} }));
}

TEST_F (ChainViewFixture, DropsOnRowsMoveOrCopyBetweenChains)
{
    auto source = addChain ("Source");
    auto target = addChain ("Target");
    juce::Array<std::shared_ptr<PluginContainer>> plugins;

    // The plug-ins end up in the order source 0, source 1, target 0, target 1. The naming below
    // relies on this: index 0 to 3 become S0, S1, T0, T1.
    for (auto* chain : { source.get(), source.get(), target.get(), target.get() })
        plugins.add (addGain (*chain));

    if (plugins.contains (nullptr))
        GTEST_SKIP() << "the test plug-ins were not built";

    for (int i = 0; i < plugins.size(); ++i)
        plugins[i]->setName ((i < 2 ? "S" : "T") + juce::String (i % 2), false);

    settle();

    // On the other chain's header (x < 140): appended there.
    row (1).itemDropped (dragOf (*strip (0).getBox (0), { 60, 50 }));
    settle();
    EXPECT_EQ (namesOf (*source), juce::StringArray ({ "S1" }));
    EXPECT_EQ (namesOf (*target), juce::StringArray ({ "T0", "T1", "S0" }));
    EXPECT_EQ (plugins[0]->getParentChain(), target.get());
    EXPECT_EQ (strip (0).getNumBoxes(), 1);
    EXPECT_EQ (strip (1).getNumBoxes(), 3);

    // The moved plug-in still answers its controllers.
    plugins[0]->sendUpdateToControlls (VmProcessorBase::bypassProcessingControl, 1.0f, nullptr);
    EXPECT_GT (plugins[0]->getNumPendingUpdates(), 0);

    // At x = 300: inserted at index 1.
    row (1).itemDropped (dragOf (*strip (0).getBox (0), { 300, 50 }));
    settle();
    EXPECT_EQ (namesOf (*source), juce::StringArray());
    EXPECT_EQ (namesOf (*target), juce::StringArray ({ "T0", "S1", "T1", "S0" }));

    // Alt on another row: a copy is appended whatever the position, the original stays where it was.
    {
        HeldModifiers held (juce::ModifierKeys::altModifier);
        // Box 1 of the target strip is S1, the plug-in inserted above. Row 0 is empty at this
        // point, so the one plug-in found there afterwards can only be the copy.
        row (0).itemDropped (dragOf (*strip (1).getBox (1), { 300, 50 }));
    }
    settle();
    EXPECT_EQ (namesOf (*target), juce::StringArray ({ "T0", "S1", "T1", "S0" }));
    EXPECT_EQ (indexOf (*target, plugins[1]), 1);
    ASSERT_EQ (source->getNumProcessors(), 1);
    EXPECT_NE (source->getProcessors()[0], plugins[1]) << "a new plug-in";
    EXPECT_EQ (strip (0).getNumBoxes(), 1);

    // Its own row without a modifier changes nothing; with Alt a copy is appended.
    row (1).itemDropped (dragOf (*strip (1).getBox (0), { 300, 50 }));
    EXPECT_EQ (namesOf (*target), juce::StringArray ({ "T0", "S1", "T1", "S0" }));
    {
        HeldModifiers held (juce::ModifierKeys::altModifier);
        row (1).itemDropped (dragOf (*strip (1).getBox (0), { 300, 50 }));
    }
    settle();
    ASSERT_EQ (target->getNumProcessors(), 5);
    // Cutting at the last comma drops the appended copy's name, so the comparison covers the four
    // plug-ins that must have stayed in place.
    EXPECT_EQ (namesOf (*target).joinIntoString (",").upToLastOccurrenceOf (",", false, false), "T0,S1,T1,S0");

    // A tile of another chain is no drop target for it.
    strip (0).getBox (0)->itemDropped (dragOf (*strip (1).getBox (0)));
    EXPECT_EQ (source->getNumProcessors(), 1);
    EXPECT_EQ (target->getNumProcessors(), 5);
}

TEST_F (ChainViewFixture, TheDropIndexCountsTheHeaderSlot)
{
    struct Case { int x; int index; };

    // The five cases fit x / 140 - 1 in whole numbers: 139 / 140 is 0 and gives -1 for the header,
    // 140 gives 0, 300 / 140 is 2 and gives 1, and 700 gives 4. The result is not limited to the
    // length of a chain, since the function sees only x.
    for (auto c : { Case { 0, -1 }, Case { 139, -1 }, Case { 140, 0 }, Case { 300, 1 }, Case { 700, 4 } })
        EXPECT_EQ (ChainUiComp::getDropIndex (c.x), c.index) << "x " << c.x;
}

TEST_F (ChainViewFixture, SelectingAChainBelowTheViewScrollsItsRowToTheTop)
{
    juce::Array<std::shared_ptr<ProcessorChain>> chains;

    // Chain 6 is the only one with a plug-in, so that the same far row can be selected first
    // through its plug-in and then as a chain.
    for (int i = 0; i < 8; ++i)
        chains.add (addChain ("C" + juce::String (i), i == 6 ? 1 : 0));

    auto& viewport = view().getViewport();
    ASSERT_EQ (viewport.getViewPositionY(), 0);

    // Fully in view: nothing moves.
    windows().selectProcessor (chains[1]->getUid());
    settle();
    EXPECT_EQ (viewport.getViewPositionY(), 0);

    // A plug-in never scrolls, not even one far below.
    windows().selectProcessor (chains[6]->getProcessors()[0]->getUid());
    settle();
    EXPECT_EQ (viewport.getViewPositionY(), 0);

    windows().selectProcessor (chains[6]->getUid());
    settle();
    // Row 6 starts at 714. Eight rows and the extra slot make the container 9 * 119 = 1071 high,
    // so a view higher than 357 reaches the end of its scroll range before the row gets to the
    // top, and the smaller value is the right one.
    EXPECT_EQ (viewport.getViewPositionY(), juce::jmin (6 * 119, container().getHeight() - viewport.getViewHeight()));
}

TEST_F (ChainViewFixture, TilesAndHeadersPaintTheirStateColours)
{
    auto chain = addChain ("Painted", 1);
    auto& box = *strip (0).getBox (0);
    auto& header = row (0).getInputBox();
    // A colour found nowhere else in this test, so the strip's pixel can only have come from the
    // chain.
    chain->setColour (juce::Colour (0xff123456));
    header.repaint();

    // The plug-in is a placeholder of a missing plug-in.
    EXPECT_EQ (pixel (box, 100, 80), juce::Colour (0xffb60657));
    EXPECT_EQ (pixel (header, 104, 100), juce::Colour (0xff363636));
    EXPECT_EQ (pixel (header, 60, 22), juce::Colour (0xff123456)) << "the colour strip";
    EXPECT_EQ (pixel (header, 95, 90), juce::Colour (0xff363636).overlaidWith (juce::Colour (0x2d000000)))
        << "the readout is 77 wide without a group";

    windows().selectProcessor (box.getPlugin()->getUid());
    settle();
    EXPECT_EQ (pixel (box, 100, 80), juce::Colour (0xffc12d71));
    EXPECT_EQ (pixel (box, 0, 80), juce::Colour (0xff29aae1));

    // Selecting the chain instead of its plug-in moves the highlight: now the header gets the
    // lighter body and the blue edge that marked the tile before.
    windows().selectProcessor (chain->getUid());
    settle();
    EXPECT_EQ (pixel (header, 104, 100), juce::Colour (0xff565656));
    EXPECT_EQ (pixel (header, 0, 100), juce::Colour (0xff29aae1));
}

TEST_F (ChainViewFixture, StateButtonsOfHeadersAndTilesCarryTheirNamesTooltipsAndToggledColours)
{
    addChain ("Looks", 1);

    const auto* power = "Toggle processing of this plugin.\nWhen processing is turned off, the plugin's DSP code is not executed, saving CPU";
    const auto* bypass = "Toggle audio bypass.\nWhen bypass is on the audio inputs are routed directly to the outputs";
    const auto* audioMute = "Mute the audio output of this plugin";
    const auto* midiMute = "Toggle Midi Mute for this plugin.\nWhen MIDI Mute is on no new notes or controllers are sent to the plugin";
    constexpr juce::uint32 green = 0xff99eb3f, pink = 0xffff097a;

    // The look's name is the component ID the test tools find the button by.
    struct Case { const char* name; looktest::ButtonLook look; };

    // These five look the same on headers and tiles. Isolate is listed apart because its tooltip
    // differs: empty on the header, a sentence on the tile.
    const Case onBoth[] =
    {
        { "Power",            { "powerButton",      power,                                   green } },
        { "Bypass",           { "bypassButton",     bypass,                                  pink } },
        { "Mute Audio",       { "audioMuteButton",  audioMute,                               pink } },
        { "Mute Midi",        { "midiMuteButton",   midiMute,                                pink } },
        { "Options",          { "optionsButton",    "Show options menu",                     0 } },
    };

    const Case onHeader[] = { { "Isolate", { "isolateButton", "", pink } } };

    const Case onTile[] =
    {
        { "Isolate",          { "isolateButton",    "Exclude plugin from all automation",    pink } },
        { "ViewPluginButton", { "viewPluginButton", "View / Hide the plugins editor window", 0 } },
    };

    // A failed ASSERT_NE leaves only this lambda, not the test, so one missing button is reported
    // and the remaining ones are still checked.
    const auto check = [] (juce::Component& parent, const Case& c, const char* where)
    {
        const auto what = juce::String (where) + " " + c.look.name;
        auto* button = dynamic_cast<juce::Button*> (parent.findChildWithID (c.look.name));
        ASSERT_NE (button, nullptr) << what;

        EXPECT_EQ (button->getName(), c.name) << what;
        EXPECT_EQ (button->getProperties()["test-id"].toString(), c.look.name) << what;
        EXPECT_TRUE (looktest::looksAs (*button, c.look)) << what;
    };

    auto& header = row (0).getInputBox();
    auto& tile = *strip (0).getBox (0);

    for (const auto& c : onBoth)
    {
        check (header, c, "header");
        check (tile, c, "tile");
    }

    for (const auto& c : onHeader)
        check (header, c, "header");

    for (const auto& c : onTile)
        check (tile, c, "tile");
}

TEST_F (ChainViewFixture, HeadersAndTilesMeterTheirChainAndPlugInBesideTheirContent)
{
    // Wide enough for the tiles: no scroll bar takes room from their height.
    view().setSize (1200, 400);
    auto chain = addChain ("Metered");
    auto& header = row (0).getInputBox();

    // Without a device the chain has no channels; given two, its meters follow them.
    EXPECT_FALSE (header.getInputMeter().isVisible());
    // The channel count is set by hand because no device does it here. settle() then gives the
    // header time to show its meters and fit them to the new count.
    chain->setPlayConfigDetails (2, 2, 48000.0, 512);
    settle();

    // The header's meters follow the chain's own levels, under the state buttons at both edges.
    ASSERT_GT (chain->getNumInputLevels(), 0);
    ASSERT_GT (chain->getNumOutputLevels(), 0);

    for (auto* meter : { &header.getInputMeter(), &header.getOutputMeter() })
    {
        EXPECT_EQ (meter->getSource(), chain.get());
        EXPECT_TRUE (meter->isVisible());
        EXPECT_EQ (meter->getParentComponent(), &header);
    }

    EXPECT_EQ (header.getInputMeter().getNumChannels(), chain->getNumInputLevels());
    EXPECT_EQ (header.getOutputMeter().getNumChannels(), chain->getNumOutputLevels());
    // Both meters are 24 wide and start at y = 54. With a height of 55 they end at 109, 2 above
    // the bottom of the 111 high header.
    EXPECT_EQ (header.getInputMeter().getBounds(), juce::Rectangle<int> (1, 54, 24, 55));
    EXPECT_EQ (header.getOutputMeter().getBounds(), juce::Rectangle<int> (105, 54, 24, 55));

    auto first = addGain (*chain);

    if (first == nullptr)
        GTEST_SKIP() << "the test plug-ins were not built";

    auto second = addGain (*chain);
    settle();
    ASSERT_EQ (strip (0).getNumBoxes(), 2);

    // A stereo plug-in in a 188 x 111 tile: narrow meters left and right of the snapshot label.
    auto& box = *strip (0).getBox (0);
    ASSERT_EQ (box.getPlugin(), first.get());
    ASSERT_EQ (first->getTotalNumInputChannels(), 2);
    ASSERT_EQ (first->getTotalNumOutputChannels(), 2);
    EXPECT_EQ (box.getInputMeter().getSource(), first.get());
    EXPECT_EQ (box.getOutputMeter().getSource(), first.get());
    EXPECT_TRUE (box.getInputMeter().isVisible());
    EXPECT_TRUE (box.getOutputMeter().isVisible());
    EXPECT_EQ (box.getInputMeter().getNumChannels(), 2);
    // The meters keep 2 free at either side of the 188 wide tile: the input covers 2 to 26 and the
    // output 162 to 186.
    EXPECT_EQ (box.getInputMeter().getBounds(), juce::Rectangle<int> (2, 54, 24, 55));
    EXPECT_EQ (box.getOutputMeter().getBounds(), juce::Rectangle<int> (162, 54, 24, 55));

    // The tile that shows another plug-in after a removal meters that plug-in, never the removed one.
    processors().removeProcessor (first);
    // Gives up the test's own reference as well, so that it does not keep the removed plug-in
    // alive. A meter still pointing at it would then have a source that may be gone.
    first.reset();
    settle();
    ASSERT_EQ (strip (0).getNumBoxes(), 1);
    // The tile is fetched anew, because the strip may have rebuilt or rebound its boxes during the
    // removal. The reference taken before it is not used again.
    auto& remaining = *strip (0).getBox (0);
    EXPECT_EQ (remaining.getPlugin(), second.get());
    EXPECT_EQ (remaining.getInputMeter().getSource(), second.get());
    EXPECT_EQ (remaining.getOutputMeter().getSource(), second.get());

    // Painting after the removal reads only live sources.
    EXPECT_TRUE (remaining.createComponentSnapshot (remaining.getLocalBounds()).isValid());
}

TEST_F (ChainViewFixture, ChoosingAColourRecoloursTheChainAndMarksTheProjectChanged)
{
    auto chain = addChain ("Coloured");
    auto& project = dataModule->getProjectManager().getProject();
    // Cleared after the chain is added, so that the flag checked at the end can only have been set
    // by the choice of colour.
    project.changed = false;

    ColourPalettePicker picker;
    picker.selectedColour = ColourPalettePicker::getSwatchColour (5);
    // The picker is handed over directly as the source of the change, as if it had just reported a
    // choice. No pop-up has to be opened for this, and the result is there without settle().
    row (0).getInputBox().changeListenerCallback (&picker);

    EXPECT_EQ (chain->getColour(), ColourPalettePicker::getSwatchColour (5));
    EXPECT_TRUE (project.changed);
}

TEST_F (ChainViewFixture, TheDelayEditorSetsTheModeClickedAndOutlivesItsChainHarmlessly)
{
    auto chain = addChain ("Delayed");
    auto editor = std::make_unique<DelayCompSelector> (chain);

    // Searches by component name. findChildWithID() would compare the component ID, which is a
    // different property.
    auto find = [&editor] (const juce::String& name) -> juce::Component*
    {
        for (auto* child : editor->getChildren())
            if (child->getName() == name)
                return child;

        return nullptr;
    };

    auto* manual = dynamic_cast<juce::Button*> (find ("buttonManualDelay"));
    auto* align = dynamic_cast<juce::Button*> (find ("buttonTimeAlign"));
    auto* none = dynamic_cast<juce::Button*> (find ("buttonNoDelay"));
    auto* delaySlider = dynamic_cast<juce::Slider*> (find ("manualDelaySlider"));
    ASSERT_TRUE (manual != nullptr && align != nullptr && none != nullptr && delaySlider != nullptr);
    EXPECT_TRUE (none->getToggleState());

    // The radio group reports the button it turns off too; the one clicked is what stays.
    manual->triggerClick();
    settle();
    EXPECT_EQ (chain->getDelayMode(), ProcessorChain::delayManual);
    align->triggerClick();
    settle();
    EXPECT_EQ (chain->getDelayMode(), ProcessorChain::delayAutomatic);

    delaySlider->setValue (12.5, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (chain->getManualDelayMs(), 12.5f);

    // The chain goes while the editor is open (a controller, OSC or another view removed it).
    std::weak_ptr<ProcessorChain> watched = chain;
    chainManager().removeChain (chain);
    chain.reset();
    settle();
    // Expired means that the editor does not own the chain either. If it held a shared pointer,
    // the chain would live on and the clicks below would prove nothing.
    ASSERT_TRUE (watched.expired()) << "nothing else holds the chain";

    // These act on an editor whose chain no longer exists. The test passes by getting through
    // them, since there is nothing left to compare.
    manual->triggerClick();
    delaySlider->setValue (40.0, juce::sendNotificationSync);
    settle();
    SUCCEED() << "no write after the chain went";
}

TEST_F (ChainViewFixture, SnapshotNamesReplaceThumbnailsAsSoonAsTheSettingTurnsOn)
{
    auto chain = addChain ("Snaps", 2);
    auto& withSnapshot = *strip (0).getBox (0);
    auto& without = *strip (0).getBox (1);

    auto& list = withSnapshot.getPlugin()->getSnapshotList();
    juce::String name ("Verse");
    list.addNewSnapshot (name);
    settle();

    // Picks the first label without a component name. The tile also has a named one,
    // "plugNameLabel", which must not be taken for the snapshot label.
    auto label = [] (ChainPlugBox& box) -> juce::Label*
    {
        for (auto* child : box.getChildren())
            if (auto* l = dynamic_cast<juce::Label*> (child); l != nullptr && l->getName().isEmpty())
                return l;

        return nullptr;
    };

    ASSERT_NE (label (withSnapshot), nullptr);
    EXPECT_FALSE (label (withSnapshot)->isVisible());

    // The tiles exist already when the setting changes, so they have to react to the change itself
    // and not just read the value when they are built.
    appSettings->setValue ("ShowSnapshotNamesInChain", true);
    settle();
    EXPECT_TRUE (label (withSnapshot)->isVisible());
    EXPECT_EQ (label (withSnapshot)->getText(), "Verse");
    EXPECT_TRUE (label (without)->isVisible()) << "an empty label until its list next changes";
    EXPECT_EQ (label (without)->getText(), "");

    appSettings->setValue ("ShowSnapshotNamesInChain", false);
    settle();
    EXPECT_FALSE (label (withSnapshot)->isVisible());
}

TEST_F (ChainViewFixture, AStripWiderThanItsRowLeavesRoomForItsScrollBar)
{
    auto chain = addChain ("Long", 3);
    // Three tiles need 680. The test means something only if the row is narrower than that, so
    // this is asserted first.
    ASSERT_LT (row (0).getPlugViewport().getWidth(), strip (0).getWidth());
    EXPECT_TRUE (row (0).getPlugViewport().getHorizontalScrollBar().isVisible());
    // The scroll bar takes 10 of the 111, and the tiles shrink with the strip so that the bar does
    // not cover them.
    EXPECT_EQ (strip (0).getHeight(), 101);
    EXPECT_EQ (strip (0).getBox (0)->getHeight(), 101);

    // Down to one tile the strip fits again and takes the full height.
    processors().removeProcessor (chain->getProcessors()[2]);
    processors().removeProcessor (chain->getProcessors()[1]);
    settle();
    EXPECT_FALSE (row (0).getPlugViewport().getHorizontalScrollBar().isVisible());
    EXPECT_EQ (strip (0).getHeight(), 111);
    EXPECT_EQ (strip (0).getBox (0)->getHeight(), 111);
}

TEST_F (ChainViewFixture, ATimeAlignGroupShowsItsPaletteBadgeAndAShorterReadout)
{
    auto chain = addChain ("Aligned");
    auto& header = row (0).getInputBox();
    TarnwickLookAndFeel look;
    header.setLookAndFeel (&look);

    const auto readout = juce::Colour (0xff363636).overlaidWith (juce::Colour (0x2d000000));
    EXPECT_EQ (pixel (header, 95, 85), readout) << "no badge outside mode 1";

    // A group beyond the palette wraps round: 12 mod 9 is 3, so the badge has the colour of entry
    // 3. The group alone shows nothing until the mode below is set.
    chain->setDelayGroup (12);
    chain->setDelayMode (ProcessorChain::delayAutomatic);
    // With the badge showing, the readout is cut short: x = 89 now belongs to the badge while x =
    // 80 is still readout. In manual mode below, x = 89 is readout again although the group is
    // still 12.
    EXPECT_EQ (pixel (header, 89, 84), juce::Colour (0xff11a8ab)) << "palette entry 12 mod 9";
    EXPECT_EQ (pixel (header, 80, 84), readout);
    EXPECT_EQ (pixel (header, 105, 100), juce::Colour (0xff363636));

    chain->setDelayMode (ProcessorChain::delayManual);
    EXPECT_EQ (pixel (header, 89, 84), readout);

    // The look is a local and is destroyed before the fixture's view, and JUCE wants no component
    // to be using a LookAndFeel when it is deleted.
    header.setLookAndFeel (nullptr);
}

// A right click or a command-click on a header's or a tile's MIDI mute mutes exclusively, also when it
// arrives as X11 sends it: the click comes with the release, which no longer carries the button.
TEST_F (ChainViewFixture, RightOrCommandClickOnMidiMuteIsExclusiveOnHeadersAndTiles)
{
    auto a = addChain ("A", 2);
    auto b = addChain ("B");
    // isShowing() is true only for components inside a window on the desktop, so the view needs
    // one for the clicks. As a local, the window goes before the fixture's view does.
    widgettest::Window window (view(), view().getLocalBounds());
    settle();

    auto& first = *a->getProcessors()[0];
    auto& second = *a->getProcessors()[1];

    // "other" is the neighbour on the same level: another chain for a header, another plug-in of
    // the same chain for a tile.
    struct Place { const char* what; juce::Component& parent; VmProcessorBase& clicked; VmProcessorBase& other; };
    const Place places[] =
    {
        { "header", row (0).getInputBox(), *a, *b },
        { "tile",   *strip (0).getBox (0), first, second },
    };

    for (const auto& place : places)
    {
        auto* midiMute = place.parent.findChildWithID ("midiMuteButton");
        ASSERT_NE (midiMute, nullptr) << place.what;
        ASSERT_TRUE (midiMute->isShowing()) << place.what;

        for (const auto& c : widgettest::exclusiveClickCases)
        {
            place.clicked.setMidiMuted (false, false, false);
            // The neighbour starts muted, since an exclusive click shows by unmuting it. If it
            // started unmuted, plain and exclusive clicks would leave the same state behind.
            place.other.setMidiMuted (true, false, false);

            widgettest::x11Click (*midiMute, { 5, 5 }, c.button, c.keys);
            EXPECT_TRUE (place.clicked.isMidiMuted()) << place.what << ", " << c.what;
            // Both kinds of click mute the one clicked. Only the exclusive kind clears the
            // neighbour, so the neighbour stays muted exactly when the case is not exclusive.
            EXPECT_EQ (place.other.isMidiMuted(), ! c.exclusive) << place.what << ", " << c.what;
        }
    }
}

// "Solo In Place": the soloed chain's listen button lights green and every other chain's turns pink,
// muted by the solo; releasing the solo takes the pink away again.
TEST_F (ChainViewFixture, SoloInPlaceLightsTheSoloedChainGreenAndTheOthersPink)
{
    dataModule->getProjectManager().getProject().useSIPmode = true;
    auto a = addChain ("A");
    auto b = addChain ("B");
    widgettest::Window window (view(), view().getLocalBounds());
    settle();

    // The header's ID is "ListenButton" with a capital L, while the tile's is "listenButton". The
    // search is case-sensitive, so the two cannot be swapped.
    auto& soloed = *dynamic_cast<juce::Button*> (row (0).getInputBox().findChildWithID ("ListenButton"));
    auto& other = *dynamic_cast<juce::Button*> (row (1).getInputBox().findChildWithID ("ListenButton"));
    // Taken before the solo, because the solo replaces this very colour. The pink sits in the
    // background of the button's off state, since the other chain's button is not toggled on.
    const auto plainBackground = other.findColour (IconButton::backgroundColourId);

    widgettest::x11Click (soloed, { 5, 5 }, juce::ModifierKeys::leftButtonModifier);
    settle();

    ASSERT_TRUE (a->isSoloedInPlace());
    EXPECT_TRUE (b->isMutedBySolo());
    EXPECT_TRUE (soloed.getToggleState());
    EXPECT_FALSE (other.getToggleState());
    EXPECT_EQ (soloed.findColour (IconButton::backgroundOnColourId), juce::Colour (0xff99eb3f));
    EXPECT_EQ (other.findColour (IconButton::backgroundColourId), juce::Colour (0xffff097a));
    // The colour setting alone does not prove that the button was painted again, so the drawn
    // pixel is compared too.
    EXPECT_EQ (widgettest::pixelAt (other, { 3, 3 }), juce::Colour (0xffff097a)) << "pink as it shows";

    widgettest::x11Click (soloed, { 5, 5 }, juce::ModifierKeys::leftButtonModifier);
    settle();

    EXPECT_FALSE (a->isSoloedInPlace());
    EXPECT_FALSE (b->isMutedBySolo());
    EXPECT_FALSE (soloed.getToggleState());
    EXPECT_EQ (other.findColour (IconButton::backgroundColourId), plainBackground);
}

// The header's isolate reaches every plug-in of the chain, not only the chain: a button lit by the chain
// alone would look the same.
TEST_F (ChainViewFixture, TheHeadersIsolateIsolatesEveryPlugInOfItsChainAndReleasesThemAgain)
{
    auto chain = addChain ("Isolated", 2);
    auto other = addChain ("Other", 1);
    widgettest::Window window (view(), view().getLocalBounds());
    settle();

    auto* isolate = dynamic_cast<juce::Button*> (row (0).getInputBox().findChildWithID ("isolateButton"));
    ASSERT_NE (isolate, nullptr);

    // The same click is made twice: the first must isolate the chain and both plug-ins, the second
    // must release them all.
    for (auto expected : { true, false })
    {
        widgettest::x11Click (*isolate, { 5, 5 }, juce::ModifierKeys::leftButtonModifier);
        settle();

        EXPECT_EQ (chain->isIsolated(), expected);
        EXPECT_EQ (isolate->getToggleState(), expected);

        for (auto& plugin : chain->getProcessors())
            EXPECT_EQ (plugin->isIsolated(), expected) << plugin->getName();

        EXPECT_FALSE (other->isIsolated() || other->getProcessors()[0]->isIsolated()) << "another chain was touched";
    }
}

// A tile's view button opens and closes its plug-in's window and is lit while the window is open; its
// listen button listens to the plug-in before the fader, except in "Solo In Place", where it does
// nothing; its options button opens the plug-in's options menu.
TEST_F (ChainViewFixture, TileViewListenAndOptionsButtonsActOnTheirPlugIn)
{
    auto chain = addChain ("Tiles", 2);
    widgettest::Window window (view(), view().getLocalBounds());
    settle();

    auto& tile = *strip (0).getBox (0);
    auto& plugin = *chain->getProcessors()[0];
    auto& neighbour = *chain->getProcessors()[1];
    const auto button = [&] (const char* id) -> juce::Button&
    {
        auto* found = dynamic_cast<juce::Button*> (tile.findChildWithID (id));
        EXPECT_NE (found, nullptr) << id;
        return *found;
    };

    // This local hides the fixture's view() for the rest of the test, which is why the window
    // above is created first.
    auto& view = button ("viewPluginButton");

    for (auto open : { true, false })
    {
        widgettest::x11Click (view, { 5, 5 }, juce::ModifierKeys::leftButtonModifier);
        // The window opens and closes in its own time, so the test waits up to 10 seconds for the
        // window state and the button light to agree, instead of relying on one settle().
        ASSERT_TRUE (velmora::test::dispatchMessagesUntil ([&] { return plugin.isPluginWindowOpen() == open && view.getToggleState() == open; }, 10000))
            << "window open " << plugin.isPluginWindowOpen() << ", button lit " << view.getToggleState() << ", wanted " << open;
        EXPECT_FALSE (neighbour.isPluginWindowOpen());
    }

    // With the set's windows toggled off, the view button and a double click on the tile toggle this
    // plug-in's window alone: the next "Toggle Plugin Windows" still brings the set's windows back.
    const auto toggleAllWindows = [&]
    {
        windows().perform (juce::ApplicationCommandTarget::InvocationInfo (PluginWindowManager::togglePluginWindows));
        settle();
    };
    const std::pair<const char*, std::function<void()>> toggles[] = {
        { "view button", [&] { widgettest::x11Click (view, { 5, 5 }, juce::ModifierKeys::leftButtonModifier); } },
        { "double click", [&] { widgettest::click (tile, { 90, 80 }, juce::ModifierKeys::leftButtonModifier, {}, 2); } },
    };

    for (const auto& [how, toggle] : toggles)
    {
        // The neighbour stands for the set's windows: it is opened, then hidden together with the
        // set, and its return shows later that the set was still remembered while this plug-in's
        // window was opened alone.
        windows().showPluginWindow (neighbour.getUid());
        toggleAllWindows();
        ASSERT_TRUE (windows().areWindowsToggledOff()) << how;
        ASSERT_FALSE (neighbour.isPluginWindowOpen()) << how;

        toggle();
        ASSERT_TRUE (velmora::test::dispatchMessagesUntil ([&] { return plugin.isPluginWindowOpen(); }, 10000)) << how;
        EXPECT_TRUE (windows().areWindowsToggledOff()) << how << " ended the toggled-off state";

        toggleAllWindows();
        EXPECT_TRUE (neighbour.isPluginWindowOpen()) << how << ": the set's windows did not come back";
        EXPECT_TRUE (plugin.isPluginWindowOpen()) << how;

        toggle();
        ASSERT_TRUE (velmora::test::dispatchMessagesUntil ([&] { return ! plugin.isPluginWindowOpen(); }, 10000)) << how;
        EXPECT_TRUE (neighbour.isPluginWindowOpen()) << how;
        // Closes the neighbour's window again, so that the second way of toggling starts with both
        // windows closed like the first.
        windows().getCurrentViewSet()->setWindowVisible (neighbour.getUid(), false);
    }

    auto& listen = button ("listenButton");

    for (auto soloInPlace : { false, true })
    {
        dataModule->getProjectManager().getProject().useSIPmode = soloInPlace;

        // Two clicks in each mode. Before the fader they give true and then false, in "Solo In
        // Place" false both times. Either way the plug-in ends unsoloed, so the second mode starts
        // clean.
        for (auto expected : { ! soloInPlace, false })
        {
            widgettest::x11Click (listen, { 5, 5 }, juce::ModifierKeys::leftButtonModifier);
            settle();
            EXPECT_EQ (plugin.isSoloed(), expected) << (soloInPlace ? "solo in place" : "pre-fader listen");
            EXPECT_EQ (listen.getToggleState(), plugin.isListened());
            EXPECT_FALSE (neighbour.isSoloed());
        }
    }

    // Has to exist before the click, so that it is in place when the menu opens.
    widgettest::MenuAnswerer menus ({});
    widgettest::x11Click (button ("optionsButton"), { 5, 5 }, juce::ModifierKeys::leftButtonModifier);
    ASSERT_TRUE (menus.waitForMenus()) << "no options menu";
    // Only the first two entries are compared, so items can be added further down the menu without
    // touching this test.
    EXPECT_TRUE (menus.menus[0].startsWith ("Rename plugin, Replace plugin")) << menus.menus[0];
}

// A pop-up-menu click on a tile, the right button or Ctrl with the left one, selects its plug-in and
// opens the plug-in's options menu; a plain or an Alt click only selects.
TEST_F (ChainViewFixture, APopUpClickOnATileSelectsItAndOpensTheOptionsMenu)
{
    auto chain = addChain ("Tiles", 3);
    widgettest::Window window (view(), view().getLocalBounds());
    settle();

    using Keys = juce::ModifierKeys;
    struct Case { const char* what; Keys::Flags button; Keys keys; bool menu; };
    const Case cases[] = {
        { "left click",  Keys::leftButtonModifier,  {},               false },
        { "Alt-click",   Keys::leftButtonModifier,  Keys::altModifier,  false },
        { "Ctrl-click",  Keys::leftButtonModifier,  Keys::ctrlModifier, true },
        { "right click", Keys::rightButtonModifier, {},               true },
    };

    for (const auto& c : cases)
    {
        // Cleared for each case, because the same tile is clicked every time and a selection left
        // over from the case before would hide a click that selects nothing.
        windows().getSelection().deselectAll();
        settle();
        widgettest::x11Click (*strip (0).getBox (1), { 90, 80 }, c.button, c.keys);
        EXPECT_EQ (windows().getSelection().getSelectedItem (0), chain->getProcessors()[1]->getUid()) << c.what;
        // JUCE returns true here only if a menu was open, so the call checks the case and also
        // closes the menu before the next click.
        EXPECT_EQ (juce::PopupMenu::dismissAllActiveMenus(), c.menu) << c.what;
        settle();
    }
}

// A name being typed into a chain's header or a plug-in's tile stays while what it names changes
// meanwhile (a controller or a remote muting it, say): Return gives it that name. Escape drops what was
// typed, and the label then shows the name of the moment, also one given meanwhile.
TEST_F (ChainViewFixture, ANameBeingTypedStaysWhileItsProcessorChangesAndEscapeShowsTheNameOfTheMoment)
{
    auto chain = addChain ("Drums", 1);
    widgettest::Window window (view(), view().getLocalBounds());
    settle();

    const auto findLabel = [] (juce::Component& parent, const juce::String& name) -> juce::Label*
    {
        for (auto* child : parent.getChildren())
            if (child->getName() == name)
                return dynamic_cast<juce::Label*> (child);

        return nullptr;
    };

    struct Case { const char* what; juce::Label* label; VmProcessorBase& named; };
    const Case cases[] = {
        { "the chain's header", findLabel (row (0).getInputBox(), "chainNameLabel"), *chain },
        { "the plug-in's tile", findLabel (*strip (0).getBox (0), "plugNameLabel"), *chain->getProcessors()[0] },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ASSERT_NE (c.label, nullptr);
        auto& label = *c.label;

        // Opens the editor with a double click, replaces its whole text, changes two states of the
        // processor while the editor is open, and checks that both editor and text survived. The
        // MIDI mute is flipped, not set, so that it is a real change in each of the two runs.
        const auto typeWhileItChanges = [&] (const juce::String& typed)
        {
            widgettest::click (label, { 10, 5 }, juce::ModifierKeys::leftButtonModifier, {}, 2);
            ASSERT_TRUE (label.isBeingEdited()) << "a double click opens the name's editor";
            auto* editor = label.getCurrentTextEditor();
            editor->selectAll();
            editor->insertTextAtCaret (typed);

            c.named.setMidiMuted (! c.named.isMidiMuted(), false, false);
            c.named.toggleState (VmProcessorBase::audioMuteControl);
            settle();

            ASSERT_TRUE (label.isBeingEdited()) << "the change closed the editor";
            EXPECT_EQ (label.getCurrentTextEditor()->getText(), typed);
        };

        typeWhileItChanges ("Lead");
        // An ASSERT inside the lambda ends only the lambda. Without this check the test would go
        // on and use a text editor that may not be there.
        ASSERT_FALSE (HasFatalFailure());
        label.getCurrentTextEditor()->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        settle();
        EXPECT_EQ (c.named.getName(), "Lead");
        EXPECT_EQ (label.getText(), "Lead");

        typeWhileItChanges ("Bass");
        ASSERT_FALSE (HasFatalFailure());
        // The name changes while "Bass" is still being typed. Three names are in play now: "Lead"
        // from before the edit, "Bass" typed and "Keys" given meanwhile. After Escape only "Keys"
        // is right, both in the label and in the processor.
        c.named.setName ("Keys", true);
        settle();
        ASSERT_TRUE (label.isBeingEdited());
        label.getCurrentTextEditor()->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
        settle();
        EXPECT_EQ (c.named.getName(), "Keys");
        EXPECT_EQ (label.getText(), "Keys");
    }
}
