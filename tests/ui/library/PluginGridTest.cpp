#include "LibraryFixture.h"

#include "processors/PluginDatabaseController.h"
#include "ui/library/PluginGrid.h"
#include "ui/look/TarnwickLookAndFeel.h"
#include "ui/look/ThemeColours.h"
#include "ui/shell/WidgetWindow.h"

using namespace librarytest;

namespace
{
    using Cell = PluginGrid::PluginGridCell;

    /** Records every type the grid reports. */
    struct Chooser  : public PluginListSelectionSender::PluginListSelectionListener
    {
        void pluginSelected (juce::PluginDescription type) override   { chosen.add (type); }
        juce::Array<juce::PluginDescription> chosen;
    };

    void writePicture (const juce::File& file, juce::Colour colour, int w = 60, int h = 40)
    {
        juce::Image image (juce::Image::RGB, w, h, true);
        juce::Graphics (image).fillAll (colour);
        file.deleteFile();
        juce::FileOutputStream out (file);
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
    }

    juce::Image snapshotOf (juce::Component& c)
    {
        return c.createComponentSnapshot (c.getLocalBounds(), false);
    }

    const juce::DrawableText* findDrawnText (const juce::Component& drawing)
    {
        if (auto* text = dynamic_cast<const juce::DrawableText*> (&drawing))
            return text;

        for (auto* child : drawing.getChildren())
            if (auto* text = findDrawnText (*child))
                return text;

        return nullptr;
    }

    bool isClose (juce::Colour a, juce::Colour b)
    {
        return std::abs (a.getRed() - b.getRed()) < 12 && std::abs (a.getGreen() - b.getGreen()) < 12
            && std::abs (a.getBlue() - b.getBlue()) < 12;
    }

    struct PluginGridTest  : public LibraryFixture
    {
        Cell& add (PluginGrid& grid, const juce::PluginDescription& type)
        {
            grid.addPlugin (std::make_unique<juce::PluginDescription> (type));
            return *grid.getCell (grid.getNumChildComponents() - 1);
        }

        PluginGrid grid;
    };
}

//==============================================================================
// The placeholder text is the name cut to five characters from six on; the badge follows the format
// name exactly, LV2 taking the orange badge of the platform's own format.
TEST_F (PluginGridTest, CellsShowAShortNameAndTheirFormatsBadge)
{
    struct Case { const char* format; const char* name; const char* shortText; const char* badge; juce::uint32 colour; const char* drawing; };

    const Case cases[] =
    {
        { "VST",       "Reverb",  "Rever", "VST2", 0xff29aae1, "PlugFormatVST2.svg" },
        { "VST3",      "Comp",    "Comp",  "VST3", 0xff99eb3f, "PlugFormatVST3.svg" },
        { "LV2",       "Delay",   "Delay", "LV2",  0xfffca525, "PlugFormatLV2.svg" },
        { "AudioUnit", "Chorus X","Choru", "AU",   0xfffca525, "PlugFormatAU.svg" },
        { "vst3",      "Gate",    "Gate",  "",     0,          "" },
        { "Internal",  "",        "",      "",     0,          "" },
    };

    for (const auto& c : cases)
    {
        auto& cell = add (grid, makeType (c.format, c.name));
        EXPECT_EQ (cell.getShortText(), c.shortText) << c.name;
        EXPECT_EQ (cell.getBadge() != nullptr, juce::String (c.badge).isNotEmpty()) << c.format;

        const auto [text, colour] = Cell::getBadgeStyle (c.format);
        EXPECT_EQ (text, c.badge) << c.format;

        if (text.isNotEmpty())
        {
            EXPECT_EQ (colour, juce::Colour (c.colour)) << c.format;
            EXPECT_TRUE (cell.getBadge()->isVisible());
            EXPECT_EQ (cell.getBadge()->getParentComponent(), &cell);
            EXPECT_EQ (cell.getBadge()->getName(), c.drawing) << c.format;

            // The drawing itself writes the text in the badge's colour.
            auto* drawnText = findDrawnText (*cell.getBadge());
            ASSERT_NE (drawnText, nullptr) << c.format;
            EXPECT_EQ (drawnText->getText(), c.badge);
            EXPECT_EQ (drawnText->getColour(), juce::Colour (c.colour)) << c.format;
        }
    }
}

// The placeholder colour is the palette entry of the short text's hash, taken from the look the cell
// is drawn with; without the program's look the cell stays orange.
TEST_F (PluginGridTest, PlaceholderColoursComeFromThePaletteByHash)
{
    const auto type = makeType ("VST3", "Reverberator");
    EXPECT_EQ (add (grid, type).getColour(), juce::Colour (0xffffaa62));

    TarnwickLookAndFeel look;
    PluginGrid tarnwickGrid;
    tarnwickGrid.setLookAndFeel (&look);

    for (auto name : { "Reverberator", "Comp", "a", "Zebra Synth" })
    {
        const auto shortText = juce::String (name).substring (0, 5);
        const auto hash = shortText.hashCode();
        const auto expected = look.colourPalette[((hash % 9) + 9) % 9];
        EXPECT_EQ (add (tarnwickGrid, makeType ("VST3", name)).getColour(), expected) << name;
    }

    tarnwickGrid.setLookAndFeel (nullptr);
}

// The picture is found under the current name or, for a type that has none, under the older names;
// it is read by the timer, not when the cell is added.
TEST_F (PluginGridTest, PicturesAreReadLaterUnderTheCurrentOrAnOlderName)
{
    const auto current = makeType ("VST3", "Current One");
    const auto older = makeType ("VST3", "Older One");
    const auto identifier = makeType ("LV2", "By Identifier");
    const auto byUid = makeType ("VST", "By Uid");
    const auto none = makeType ("VST3", "No Picture");

    writePicture (PluginDatabaseController::getThumbnailFileForPlugin (current), juce::Colours::red);
    writePicture (Cell::getPictureCandidates (older)[1], juce::Colours::green);
    writePicture (Cell::getPictureCandidates (identifier)[2], juce::Colours::blue);
    writePicture (Cell::getPictureCandidates (byUid)[3], juce::Colours::yellow);

    EXPECT_EQ (Cell::getPictureCandidates (older)[1].getFileName(),
               "VST3-" + juce::String::toHexString (juce::String ("Older One").hashCode()) + ".jpg");
    EXPECT_EQ (Cell::getPictureCandidates (identifier)[2].getFileName(), identifier.createIdentifierString() + ".jpg");

    for (const auto* type : { &current, &older, &identifier, &byUid, &none })
        add (grid, *type);

    for (int i = 0; i < grid.getNumChildComponents(); ++i)
        EXPECT_EQ (grid.getCell (i)->getPicture(), nullptr) << "read at once: " << i;

    ASSERT_TRUE (velmora::test::dispatchMessagesUntil ([this]
    {
        for (int i = 0; i < 4; ++i)
            if (grid.getCell (i)->getPicture() == nullptr)
                return false;

        return true;
    }, 10000));

    const juce::Colour expected[] = { juce::Colours::red, juce::Colours::green, juce::Colours::blue, juce::Colours::yellow };

    for (int i = 0; i < 4; ++i)
    {
        ASSERT_TRUE (grid.getCell (i)->getPicture()->isValid()) << i;
        EXPECT_EQ (grid.getCell (i)->getPicture()->getPixelAt (5, 5), expected[i]) << i;
    }

    EXPECT_EQ (grid.getCell (4)->getPicture(), nullptr);
}

// A picture file that does not decode leaves the cell with neither picture nor placeholder, only its
// background, for good: loading again keeps the invalid picture.
TEST_F (PluginGridTest, AnUndecodablePictureShowsNeitherPictureNorPlaceholder)
{
    const auto broken = makeType ("VST3", "Broken");
    ASSERT_TRUE (PluginDatabaseController::getThumbnailFileForPlugin (broken).replaceWithText ("not a picture"));

    auto& cell = add (grid, broken);
    cell.setColour (juce::Colours::magenta);
    cell.setSize (120, 120);
    EXPECT_TRUE (isClose (snapshotOf (cell).getPixelAt (60, 40), juce::Colours::magenta)) << "the placeholder before loading";
    cell.loadThumbnail();

    ASSERT_NE (cell.getPicture(), nullptr);
    EXPECT_FALSE (cell.getPicture()->isValid());
    EXPECT_TRUE (isClose (snapshotOf (cell).getPixelAt (60, 40), themePanelBackground));

    const auto* kept = cell.getPicture();
    cell.loadThumbnail();
    EXPECT_EQ (cell.getPicture(), kept) << "not tried again";
    EXPECT_TRUE (isClose (snapshotOf (cell).getPixelAt (60, 40), themePanelBackground));

    const auto good = makeType ("VST3", "Good");
    writePicture (PluginDatabaseController::getThumbnailFileForPlugin (good), juce::Colours::cyan);
    auto& pictured = add (grid, good);
    pictured.setSize (120, 120);
    pictured.loadThumbnail();
    EXPECT_TRUE (isClose (snapshotOf (pictured).getPixelAt (60, 50), juce::Colours::cyan));
}

// Releasing any button on a cell reports its type to the listeners, the last added first; a release on
// the grid's own background reports nothing.
TEST_F (PluginGridTest, AReleaseOnACellReportsItsType)
{
    Chooser first, second;
    grid.addListener (&first);
    grid.addListener (&second);
    grid.addListener (&first);

    const auto a = makeType ("VST3", "Alpha"), b = makeType ("LV2", "Beta");
    add (grid, a);
    add (grid, b);
    grid.cellWidth = grid.cellHeight = 120;

    widgettest::Window window (grid, { 0, 0, 400, 300 });

    widgettest::click (*grid.getCell (1), { 60, 60 }, juce::ModifierKeys::rightButtonModifier);
    widgettest::click (*grid.getCell (0), { 60, 60 });
    widgettest::click (grid, { 380, 280 });

    ASSERT_EQ (first.chosen.size(), 2);
    ASSERT_EQ (second.chosen.size(), 2);
    EXPECT_TRUE (first.chosen[0].isDuplicateOf (b));
    EXPECT_TRUE (first.chosen[1].isDuplicateOf (a));
    EXPECT_EQ (first.chosen[1].manufacturerName, a.manufacturerName);
    EXPECT_EQ (first.chosen[1].version, a.version);

    // Row by row, as many 120-pixel cells as fit, one pixel in from the left.
    EXPECT_EQ (grid.getCell (0)->getBounds(), juce::Rectangle<int> (1, 0, 120, 120));
    EXPECT_EQ (grid.getCell (1)->getBounds(), juce::Rectangle<int> (121, 0, 120, 120));
}
