/*
 * Paints single list rows into off-screen images of 200 x 20 and judges them by their pixels. The
 * tests look in turn at the row's fill, the colour of its text and the text's left edge. The glyph
 * shapes depend on the installed font, so the text is judged by the brightness and place of its
 * pixels, not by exact ones.
 */
#include "LookTestHelpers.h"

#include "ui/look/PaintListBoxRow.h"

using looktest::coloursMatch;

namespace
{
    constexpr int rowW = 200, rowH = 20;

    juce::Image paintRow (bool selected, juce::Colour background, juce::Colour text, const juce::String& rowText = {})
    {
        return looktest::render (rowW, rowH, [&] (juce::Graphics& g)
        {
            paintListBoxRow (rowText, g, rowW, rowH, selected, background, text, 4);
        });
    }

    TEST (PaintListBoxRow, FillsTheRowByBackgroundAndSelection)
    {
        const juce::Colour none, red (0xffff0000);

        struct Case { const char* name; bool selected; juce::Colour background, expected; int tolerance; };

        // The last case blends the selection colour at alpha 0x80, about one half, over the red:
        // the red channel comes to about (255 + 169) / 2 = 212. The tolerance of 2 absorbs the
        // rounding of that blend.
        const Case cases[] = {
            { "no background",             false, none, none,                                                     0 },
            { "coloured background",       false, red,  red,                                                      0 },
            { "selected, no background",   true,  none, juce::Colour (0xffa9b3c2),                                0 },
            { "selected over a colour",    true,  red,  red.overlaidWith (juce::Colour (0x80a9b3c2)),             2 },
        };

        // The sample at x = 198 lies far to the right of the single "x" drawn at indent 4, so it
        // shows the fill and no text.
        for (const auto& c : cases)
            EXPECT_TRUE (coloursMatch (paintRow (c.selected, c.background, juce::Colours::green, "x").getPixelAt (rowW - 2, 10),
                                       c.expected, c.tolerance)) << c.name;
    }

    // Which colours the text is drawn in: the darkest and lightest pixels of the text area.
    TEST (PaintListBoxRow, TextIsBlackWhenSelectedAndWhiteWhenNoColourIsGiven)
    {
        const auto textPixels = [] (const juce::Image& image, juce::Colour background)
        {
            juce::Array<juce::Colour> pixels;

            for (int y = 0; y < rowH; ++y)
                for (int x = 0; x < 100; ++x)
                    if (image.getPixelAt (x, y) != background)
                        pixels.add (image.getPixelAt (x, y));

            return pixels;
        };

        const juce::Colour grey (0xff808080);

        // The row is asked for white text but must show black. The background has a brightness of
        // about 0.38, so a pixel below 0.1 can come only from dark text.
        const auto selected = textPixels (paintRow (true, juce::Colours::black, juce::Colours::white, "WWWW"),
                                          juce::Colours::black.overlaidWith (juce::Colour (0x80a9b3c2)));
        ASSERT_FALSE (selected.isEmpty());
        EXPECT_TRUE (std::any_of (selected.begin(), selected.end(), [] (auto c) { return c.getBrightness() < 0.1f; }));

        const auto defaultText = textPixels (paintRow (false, grey, {}, "WWWW"), grey);
        ASSERT_FALSE (defaultText.isEmpty());
        // The grey has a brightness of 128 / 255, about 0.502. White edges blended into it can
        // only raise that, while dark text would fall below 0.49.
        EXPECT_TRUE (std::all_of (defaultText.begin(), defaultText.end(), [] (auto c) { return c.getBrightness() > 0.49f; }));
        EXPECT_TRUE (std::any_of (defaultText.begin(), defaultText.end(), [] (auto c) { return c.getBrightness() > 0.9f; }));
    }

    TEST (PaintListBoxRow, TextStartsAtTheIndent)
    {
        const auto image = paintRow (false, juce::Colours::black, juce::Colours::white, "WWWW");
        EXPECT_EQ (looktest::countPixelsNotOf (image, { 0, 0, 4, rowH }, juce::Colours::black), 0);
        EXPECT_GT (looktest::countPixelsNotOf (image, { 4, 0, 40, rowH }, juce::Colours::black), 0);
    }
}
