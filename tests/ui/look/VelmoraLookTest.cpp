/*
 * Draws document window title bars with VelmoraLook into an image and checks the pixels. The
 * windows supply the name, the class and the active state, while the image is made by calling the
 * look's drawing method directly. Most checks compare against the plain bar colour, which differs
 * between active and inactive windows, and count or locate the pixels that deviate from it.
 */
#include "LookTestHelpers.h"

#include "ui/look/VelmoraLook.h"
#include "ui/panels/MainWindow.h"

using looktest::coloursMatch;
using looktest::countPixelsNotOf;
using looktest::render;

namespace
{
    constexpr int barW = 300, barH = 30;

    juce::Image drawTitleBar (VelmoraLook& look, juce::DocumentWindow& window)
    {
        // The title may use the whole width of the bar, there is no icon, and the last argument
        // asks for a centred title.
        return render (barW, barH, [&] (juce::Graphics& g)
        {
            look.drawDocumentWindowTitleBar (window, g, barW, barH, 0, barW, nullptr, false);
        });
    }

    // The bar without its bottom row, where the dark line is blended in.
    const juce::Rectangle<int> barBody (0, 0, barW, barH - 1);

    // Text is drawn through the default look, so these tests make VelmoraLook the default.
    class VelmoraTitleBar : public ::testing::Test
    {
    protected:
        VelmoraLook look;
        // Declared after the look, so it is constructed after it and destroyed before it; the
        // default look is never left pointing at a destroyed object by this fixture.
        looktest::ScopedDefaultLook scopedDefault { look };
    };

    TEST_F (VelmoraTitleBar, OtherWindowsShowTheirNameInDimmedWhite)
    {
        juce::DocumentWindow window ("Cue List", juce::Colours::black, 0, false);
        const auto image = drawTitleBar (look, window);
        const juce::Colour bar (0xff565656);

        EXPECT_TRUE (coloursMatch (image.getPixelAt (3, 3), bar, 0));
        EXPECT_GT (countPixelsNotOf (image, barBody, bar), 20) << "no title text drawn";

        // Anti-aliased edges blend into the bar; nothing is brighter than the text colour itself.
        int brightest = 0;

        // Bar and text are both grey, so the red channel alone serves as brightness. Reaching
        // exactly 0xb6 needs at least one pixel fully covered by the text.
        for (int y = 0; y < barH - 1; ++y)
            for (int x = 0; x < barW; ++x)
                brightest = juce::jmax (brightest, (int) image.getPixelAt (x, y).getRed());

        EXPECT_EQ (brightest, 0xb6);
    }

    TEST_F (VelmoraTitleBar, MainWindowShowsTheBarWithoutTitle)
    {
        MainWindow window ("Velmora", juce::Colours::black, juce::DocumentWindow::allButtons, false);
        const auto image = drawTitleBar (look, window);

        EXPECT_EQ (countPixelsNotOf (image, barBody, juce::Colour (0xff565656)), 0);
        // Half way between 0x56 (86) and 0x32 (50) is 68, or 0x44. The tolerance of 2 leaves room
        // for rounding in the blend.
        EXPECT_TRUE (coloursMatch (image.getPixelAt (150, barH - 1),
                                   juce::Colour (0xff565656).interpolatedWith (juce::Colour (0xff323232), 0.5f), 2));
    }

    TEST_F (VelmoraTitleBar, ActiveWindowBarIsDarkerThanInactive)
    {
        juce::DocumentWindow window ("Active", juce::Colours::black, 0, false);
        window.setBounds (10, 10, 300, 200);
        window.addToDesktop();
        window.setVisible (true);
        window.toFront (true);

        // Activation arrives through the message loop, and the bar colour depends on it, so the
        // test stops here if the window stays inactive.
        ASSERT_TRUE (looktest::runMessageLoopUntil ([&] { return window.isActiveWindow(); }))
            << "the window never became active";

        const auto image = drawTitleBar (look, window);
        EXPECT_TRUE (coloursMatch (image.getPixelAt (3, 3), juce::Colour (0xff464646), 0));
        EXPECT_TRUE (coloursMatch (image.getPixelAt (150, barH - 1),
                                   juce::Colour (0xff464646).interpolatedWith (juce::Colour (0xff323232), 0.5f), 2));
    }

    // An inactive window shows its icon at 0.6 opacity, before the title.
    TEST_F (VelmoraTitleBar, IconIsDrawnBeforeTheTitle)
    {
        juce::DocumentWindow window ("Cue List", juce::Colours::black, 0, false);
        juce::Image icon (juce::Image::RGB, 8, 8, false);
        icon.clear (icon.getBounds(), juce::Colours::red);

        const auto image = render (barW, barH, [&] (juce::Graphics& g)
        {
            look.drawDocumentWindowTitleBar (window, g, barW, barH, 0, barW, &icon, true);
        });

        // Red at 0.6 over the bar gives 86 + 0.6 * (255 - 86), about 187, for red and 0.4 * 86,
        // about 34, for green and blue.
        const auto iconColour = juce::Colour (0xff565656).interpolatedWith (juce::Colours::red, 0.6f);
        // Both positions start one past the last column, so the first match found replaces them.
        int iconPixels = 0, firstIconX = barW, firstGreyX = barW;

        for (int y = 0; y < barH - 1; ++y)
        {
            for (int x = 0; x < barW; ++x)
            {
                const auto pixel = image.getPixelAt (x, y);

                if (coloursMatch (pixel, iconColour, 3))
                {
                    ++iconPixels;
                    firstIconX = juce::jmin (firstIconX, x);
                }
                else if (pixel.getRed() > 0x60 && pixel.getRed() == pixel.getGreen())
                {
                    firstGreyX = juce::jmin (firstGreyX, x);
                }
            }
        }

        EXPECT_GT (iconPixels, 50);
        EXPECT_LT (firstIconX, firstGreyX);
    }

    TEST_F (VelmoraTitleBar, TitleIsCentredUnlessAskedToBeOnTheLeft)
    {
        juce::DocumentWindow window ("Cue List", juce::Colours::black, 0, false);
        const juce::Colour bar (0xff565656);

        const auto centred = drawTitleBar (look, window);
        const auto onLeft = render (barW, barH, [&] (juce::Graphics& g)
        {
            look.drawDocumentWindowTitleBar (window, g, barW, barH, 40, 200, nullptr, true);
        });

        // The centred title must leave the first 100 columns untouched. The left one has a title
        // space starting at x = 40, so its text must show up in columns 40 to 99 and leave columns
        // 0 to 39 plain.
        const juce::Rectangle<int> leftPart (0, 0, 100, barH - 1);
        EXPECT_EQ (countPixelsNotOf (centred, leftPart, bar), 0);
        EXPECT_GT (countPixelsNotOf (onLeft, leftPart.withTrimmedLeft (40), bar), 0);
        EXPECT_EQ (countPixelsNotOf (onLeft, leftPart.withWidth (40), bar), 0);
    }
}
