/*
 * Checks the palette picker in two ways: as a picture, by walking its child buttons and sampling a
 * snapshot, and as a control, by clicking cells in a window. Both tests take the expected colours
 * from one table, whose index is the swatch's place counted row by row.
 */
#include "ui/shell/ColourPalettePicker.h"

#include "WidgetWindow.h"

#include <gtest/gtest.h>

namespace
{
    const juce::uint32 paletteTable[] = {
        0xffff7b33, 0xffffc333, 0xfff3ff33, 0xffabff33, 0xff63ff33, 0xff33ff4b, 0xff33ff93, 0xff33ffdb,
        0xff33dbff, 0xff3393ff, 0xff334bff, 0xff6333ff, 0xffab33ff, 0xfff333ff, 0xffff33c3, 0xffff337b,
    };
}

TEST (ColourPalettePicker, ShowsTheSixteenColoursFourByFour)
{
    ColourPalettePicker picker;
    picker.setSize (100, 100);
    EXPECT_EQ (picker.selectedColour.getARGB(), 0x00000000u);

    const auto image = picker.createComponentSnapshot (picker.getLocalBounds());
    int swatches = 0;

    for (auto* child : picker.getChildren())
    {
        const auto i = swatches++;
        auto* swatch = dynamic_cast<ColourPalettePicker::ColourPickerButton*> (child);
        ASSERT_NE (swatch, nullptr);

        EXPECT_EQ (swatch->getName(), "pickerButton");
        EXPECT_EQ (swatch->colour.getARGB(), paletteTable[i]) << "swatch " << i;
        // The column is i % 4 and the row is i / 4: swatch 6 belongs in column 2 of row 1, at (50,
        // 25).
        EXPECT_EQ (swatch->getBounds(), juce::Rectangle<int> ((i % 4) * 25, (i / 4) * 25, 25, 25)) << "swatch " << i;

        // getBottomRight() lies one past the last pixel, hence the step back by (1, 1).
        for (auto corner : { swatch->getBounds().getTopLeft(), swatch->getBounds().getBottomRight() - juce::Point<int> (1, 1) })
            EXPECT_EQ (image.getPixelAt (corner.x, corner.y).getARGB(), paletteTable[i]) << "swatch " << i << " at " << corner.toString();
    }

    EXPECT_EQ (swatches, 16);
}

TEST (ColourPalettePicker, EveryClickPicksItsSwatchAndSendsOneMessage)
{
    ColourPalettePicker picker;
    widgettest::Window window (picker, { 10, 10, 101, 102 });   // cells 25 x 25, a spare pixel or two
    velmora::test::ChangeCounter messages (picker);

    // Swatch 15 comes twice running: picking the colour already selected must still send a
    // message.
    for (int i : { 0, 5, 15, 15, 0 })
    {
        widgettest::click (picker, { (i % 4) * 25 + 12, (i / 4) * 25 + 12 });

        EXPECT_EQ (picker.selectedColour.getARGB(), paletteTable[i]) << "swatch " << i;
        EXPECT_EQ (messages.take(), 1) << "swatch " << i;
    }
}
