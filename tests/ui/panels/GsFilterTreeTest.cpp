#include "SnapshotFilterFixture.h"

#include "app/SnapshotFilterIDs.h"
#include "ui/panels/GsFilterTree.h"

using filtertest::clickAt;

namespace
{
    class GsFilterTreeTest  : public filtertest::SnapshotFilterFixture
    {
    protected:
        void SetUp() override {}

        GsFilterTreeItem& item (const juce::String& identifier)
        {
            auto* found = tree.findItem (identifier);
            jassert (found != nullptr);
            return *found;
        }

        void click (const juce::String& identifier, float x = 30.0f, bool rightButton = false)
        {
            item (identifier).itemClicked (clickAt (tree, x, rightButton));
        }

        GlobalSnapshot* snapshot = nullptr;
        GsFilterTree tree;
    };
}

// The rows top to bottom with their flags; chainEffectType has no row.
TEST_F (GsFilterTreeTest, RowsAndTheirFlags)
{
    EXPECT_FALSE (tree.isRootItemVisible());
    EXPECT_FALSE (tree.areOpenCloseButtonsVisible());
    EXPECT_EQ (tree.getIndentSize(), 20);

    juce::StringArray rows;
    auto* root = tree.getRootItem();

    for (int i = 0; i < root->getNumSubItems(); ++i)
    {
        auto* row = dynamic_cast<GsFilterTreeItem*> (root->getSubItem (i));
        auto text = row->text + "=" + row->identifier;

        for (int j = 0; j < row->getNumSubItems(); ++j)
        {
            auto* flag = dynamic_cast<GsFilterTreeItem*> (row->getSubItem (j));
            text << (j == 0 ? " (" : ", ") << flag->text << "=" << flag->identifier << (j == row->getNumSubItems() - 1 ? ")" : "");
        }

        EXPECT_FALSE (row->isOpen()) << row->text;
        rows.add (text);
    }

    EXPECT_EQ (rows, juce::StringArray ({
        "Bypass & Processing=bypassProcessing",
        "Plugin Settings=pluginSettings",
        "Routing=Routing (Audio Routing=audioPatch, MIDI Routing=midiPatch)",
        "Audio Gain=pluginGain",
        "Audio Mute=audioMute",
        "Midi Mute=midiMute",
        "Signal Chains=SignalChains (Chain Settings=chainSettings, Chain Name=chainName, Plugin Order=chainOrder)",
        "MIDI=MIDI (Modifiers=midiModifers, Key Zones=midiKeyZone, Filter=midiFilter)",
        "Controller Maps=controllerMap",
        "Workspaces=workspace",
        "View Sets=viewSet",
        "Tempo & Sync=tempoSync",
        "Plugin chunks=pluginProgramChunk" }));
}

// Leaves are red when their flag is set and green otherwise; groups green, orange or red by how many
// of their flags are set. Without a filter no row has a colour.
TEST_F (GsFilterTreeTest, RowColoursFollowTheFilter)
{
    SnapshotFilter filter;
    EXPECT_EQ (item ("tempoSync").getStateColour(), juce::Colour()) << "no filter";

    tree.setFilter (&filter);
    filter.setGlobalFilterFlag (SnapshotFilterIDs::tempoSync, 1);
    filter.setGlobalFilterFlag (SnapshotFilterIDs::midiKeyZone, 1);
    filter.setGroupFiltered ("Routing", 1);

    struct Case { const char* identifier; juce::uint32 colour; };
    const Case cases[] = {
        { "tempoSync",    0xffff097a },
        { "workspace",    0xff99eb3f },
        { "MIDI",         0xffffa500 },
        { "midiKeyZone",  0xffff097a },
        { "midiFilter",   0xff99eb3f },
        { "Routing",      0xffff097a },
        { "SignalChains", 0xff99eb3f },
    };

    for (const auto& c : cases)
        EXPECT_EQ (item (c.identifier).getStateColour(), juce::Colour (c.colour)) << c.identifier;

    // Painted as such: the row's fill shows the state colour.
    juce::Image image (juce::Image::ARGB, 200, 20, true);
    {
        juce::Graphics g (image);
        item ("MIDI").paintItem (g, 200, 20);
    }
    EXPECT_EQ (image.getPixelAt (150, 2), juce::Colour (0xffffa500));
}

// Clicks on the category rows of a real snapshot: a leaf flips its flag, a group with any flag set
// clears all of them and otherwise sets all; up to x 19 a click only opens or closes; the right button
// does nothing. Every change is undoable and tells the snapshot listeners.
TEST_F (GsFilterTreeTest, ClicksEditTheSnapshotsFilter)
{
    snapshot = addSnapshot ("S");
    auto& filter = snapshot->getFilter();
    filter.setFilterTree (SnapshotFilter().getFilterTree());
    tree.setFilter (&filter);
    filter.setGlobalFilterFlag (SnapshotFilterIDs::midiKeyZone, 1);
    changeLog.take();

    const auto midiFlags = [&filter]
    {
        return juce::String ((int) filter.isFlagSet (SnapshotFilterIDs::midiModifers))
             + juce::String ((int) filter.isFlagSet (SnapshotFilterIDs::midiKeyZone))
             + juce::String ((int) filter.isFlagSet (SnapshotFilterIDs::midiFilter));
    };

    click ("MIDI");
    EXPECT_EQ (midiFlags(), "000") << "only Key Zones was set";
    EXPECT_GT (changeLog.take(), 0);

    click ("MIDI");
    EXPECT_EQ (midiFlags(), "111");

    click ("MIDI", 10.0f);
    EXPECT_EQ (midiFlags(), "111");
    EXPECT_TRUE (item ("MIDI").isOpen());
    click ("MIDI", 19.0f);
    EXPECT_FALSE (item ("MIDI").isOpen());

    click ("tempoSync");
    EXPECT_TRUE (filter.isFlagSet (SnapshotFilterIDs::tempoSync));
    click ("tempoSync", 30.0f, true);
    EXPECT_TRUE (filter.isFlagSet (SnapshotFilterIDs::tempoSync)) << "right button";
    click ("midiFilter");
    EXPECT_EQ (midiFlags(), "110");
    EXPECT_EQ (changeLog.take() > 0, true);

    // Undone step by step: the leaf, the leaf, then the group's three flags at once.
    ASSERT_TRUE (undo.undo());
    EXPECT_EQ (midiFlags(), "111");
    ASSERT_TRUE (undo.undo());
    EXPECT_FALSE (filter.isFlagSet (SnapshotFilterIDs::tempoSync));
    ASSERT_TRUE (undo.undo());
    EXPECT_EQ (midiFlags(), "000");

    // Without a filter a click changes nothing.
    tree.setFilter (nullptr);
    click ("tempoSync");
    EXPECT_FALSE (filter.isFlagSet (SnapshotFilterIDs::tempoSync));
}
