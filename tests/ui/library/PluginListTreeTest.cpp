#include "LibraryFixture.h"

#include "ui/library/PluginListTree.h"

using namespace librarytest;

namespace
{
    using TextItem = PluginListTree::PluginListTextItem;
    using ThumbnailsItem = PluginListTree::PluginListThumbnailsItem;
    using Folder = PluginListTree::PluginListFolder;

    /** The rows below the item as text: a plug-in by its name, a folder as "[name: rows]", a thumbnail
        row as "{names}" and an empty one as "_". */
    juce::String describe (juce::TreeViewItem& item)
    {
        juce::StringArray rows;

        for (int i = 0; i < item.getNumSubItems(); ++i)
        {
            auto* sub = item.getSubItem (i);

            if (auto* text = dynamic_cast<TextItem*> (sub))
                rows.add (text->getDescription().descriptiveName);
            else if (auto* folder = dynamic_cast<Folder*> (sub))
                rows.add ("[" + folder->name + ": " + describe (*folder) + "]");
            else if (auto* thumbnails = dynamic_cast<ThumbnailsItem*> (sub))
            {
                juce::StringArray names;

                for (auto& d : thumbnails->descriptions)
                    names.add (d.descriptiveName);

                rows.add (names.isEmpty() ? "_" : "{" + names.joinIntoString (",") + "}");
            }
        }

        return rows.joinIntoString (" ");
    }

    struct PluginListTreeTest  : public LibraryFixture
    {
        PluginListTree& tree()
        {
            if (listTree == nullptr)
                listTree = std::make_unique<PluginListTree> (types());

            return *listTree;
        }

        juce::String build (int order, bool thumbnails = false, const juce::String& filter = {})
        {
            tree().sortOrder = order;
            tree().thumbnailMode = thumbnails;
            tree().rebuildList (filter);
            return describe (*tree().getRootItem());
        }

        std::unique_ptr<PluginListTree> listTree;
    };
}

//==============================================================================
// One vendor gives no folder; several give one each, also to a vendor of a single plug-in. In folder
// order a directory of one plug-in dissolves into its parent, and every dissolved plug-in at the top
// leaves a spacer behind it; the top level always ends with one.
TEST_F (PluginListTreeTest, FoldersFollowTheSortOrderRules)
{
    addTypes ({ makeType ("VST3", "Bravo", "Acme"), makeType ("VST3", "Alpha", "Acme") });
    EXPECT_EQ (build (PluginListTree::byVendor), "Alpha Bravo _");

    addTypes ({ makeType ("LV2", "Solo", "Other Co") });
    EXPECT_EQ (build (PluginListTree::byVendor), "[Acme: Alpha Bravo] [Other Co: Solo] _");

    known().clear();
    addTypes ({ makeType ("VST", "p1", "M", "Fx", "/lib/vst/a/p1.so"),
                makeType ("VST", "p2", "M", "Fx", "/lib/vst/b/p2.so"),
                makeType ("VST", "p3", "M", "Fx", "/lib/vst/b/p3.so"),
                makeType ("VST", "p4", "M", "Fx", "/lib/vst/c/p4.so") });

    EXPECT_EQ (build (PluginListTree::byFolder), "p1 _ [b: p2 p3] p4 _ _");
    EXPECT_EQ (build (42), "p1 _ [b: p2 p3] p4 _ _") << "an unknown order behaves as folder";
    EXPECT_EQ (build (PluginListTree::byName), "p1 p2 p3 p4 _");
}

// In thumbnail mode each level's plug-ins share one row of cells after its folders, an empty one for a
// level without plug-ins of its own, and the top level still ends with the spacer.
TEST_F (PluginListTreeTest, ThumbnailModeGivesOneCellRowPerLevel)
{
    addTypes ({ makeType ("VST3", "Synth A", "M", "Instrument"), makeType ("VST3", "Verb", "M", "Reverb"),
                makeType ("LV2", "Delay", "M", "Delay"), makeType ("LV2", "Synth B", "M", "Instrument") });

    EXPECT_EQ (build (PluginListTree::byCategory, true),
               "[Delay: {Delay}] [Instrument: {Synth A,Synth B}] [Reverb: {Verb}] _ _");
    EXPECT_EQ (build (PluginListTree::byName, true), "{Delay,Synth A,Synth B,Verb} _");
}

// A search text lists, flat and by name whatever the order, the types whose name holds it as one piece
// in any case; hidden types never show, in any view.
TEST_F (PluginListTreeTest, SearchingAndHidingFilterTheList)
{
    const auto hidden = makeType ("VST3", "EQ Hidden", "Acme", "EQ");
    addTypes ({ makeType ("VST3", "eq-8", "Zed", "Filter"), makeType ("LV2", "Channel EQ", "Acme", "EQ"),
                makeType ("VST", "E Q", "Acme", "EQ"), hidden, makeType ("VST3", "Reverb", "Acme", "EQ") });
    types().setPluginHidden (hidden.createIdentifierString(), true);
    velmora::test::deliverPendingMessages();

    EXPECT_EQ (build (PluginListTree::byCategory, false, "EQ"), "Channel EQ eq-8 _");
    EXPECT_EQ (build (PluginListTree::byCategory, false, " "), "Channel EQ E Q _") << "a space matches only names with one";
    EXPECT_EQ (build (PluginListTree::byCategory, true, "eq"), "{Channel EQ,eq-8} _");
    EXPECT_EQ (build (PluginListTree::byCategory), "[EQ: Channel EQ E Q Reverb] [Filter: eq-8] _");
    EXPECT_FALSE (build (PluginListTree::byName, true).contains ("Hidden"));
}

// The list follows the known list (without a filter) and the search field (with its whole text,
// selecting the first row).
TEST_F (PluginListTreeTest, TheListFollowsTheKnownListAndTheSearchField)
{
    addTypes ({ makeType ("VST3", "Alpha"), makeType ("VST3", "Beta") });
    build (PluginListTree::byName, false, "Alp");

    juce::TextEditor field;
    field.addListener (&tree());
    field.setText ("Bet", true);
    velmora::test::deliverPendingMessages();
    EXPECT_EQ (describe (*tree().getRootItem()), "Beta _");
    EXPECT_TRUE (tree().getRootItem()->getSubItem (0)->isSelected());

    addTypes ({ makeType ("LV2", "Gamma") });
    EXPECT_EQ (describe (*tree().getRootItem()), "Alpha Beta Gamma _");
    field.removeListener (&tree());
}

// Rows and folders have their heights, colours and format tags; LV2 is tagged in the orange of the
// platform's own format.
TEST_F (PluginListTreeTest, RowsAreDrawnWithTheirFormatTags)
{
    struct Case { const char* format; const char* tag; juce::uint32 colour; };

    const Case cases[] = { { "VST", "VST", 0xff99eb3f }, { "VST3", "VST3", 0xff99eb3f },
                           { "LV2", "LV2", 0xffee9123 }, { "AudioUnit", "AU", 0xffee9123 } };

    for (const auto& c : cases)
    {
        const auto [tag, colour] = TextItem::getFormatTag (c.format);
        EXPECT_EQ (tag, c.tag);
        EXPECT_EQ (colour, juce::Colour (c.colour)) << c.format;
    }

    Folder folder ("Acme");
    TextItem row (makeType ("VST3", "Alpha"));
    EXPECT_EQ (folder.getItemHeight(), 22);
    EXPECT_EQ (row.getItemHeight(), 20);
    EXPECT_EQ (row.getAccessibilityName(), "Alpha");
    EXPECT_EQ (folder.addSubFolder ("x"), nullptr);
    EXPECT_TRUE (folder.popupMenuDisabled);

    juce::Image image (juce::Image::ARGB, 200, 22, true);

    {
        juce::Graphics g (image);
        folder.paintItem (g, 200, 22);
    }

    EXPECT_EQ (image.getPixelAt (190, 3), juce::Colour (0xff9eb2c9));
    EXPECT_EQ (image.getPixelAt (190, 21), juce::Colour (0xff5c6876));
}

// The first choice of an opening calls the callback once; every choice closes the box.
TEST_F (PluginListTreeTest, OnlyTheFirstChoiceCallsBack)
{
    const auto alpha = makeType ("VST3", "Alpha");
    addTypes ({ alpha });
    build (PluginListTree::byName);

    juce::Array<juce::PluginDescription> calls;
    tree().chosenCallback = [&calls] (juce::PluginDescription d) { calls.add (d); };

    auto* row = dynamic_cast<TextItem*> (tree().getRootItem()->getSubItem (0));
    ASSERT_NE (row, nullptr);

    const juce::MouseEvent click (juce::Desktop::getInstance().getMainMouseSource(), {}, juce::ModifierKeys::rightButtonModifier,
                                  0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &tree(), &tree(), juce::Time(), {}, juce::Time(), 1, false);
    row->itemClicked (click);
    row->itemClicked (click);

    ASSERT_EQ (calls.size(), 1);
    EXPECT_TRUE (calls[0].isDuplicateOf (alpha));
    EXPECT_EQ (calls[0].version, alpha.version);
    EXPECT_TRUE (tree().chosen);
}
