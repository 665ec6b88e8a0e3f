/*
 * Checks that LiquidButtonBar gives its buttons equal shares of its width at full height, lays out
 * buttons added after sizing, and draws nothing itself.
 */
#include "ui/shell/LiquidButtonBar.h"

#include <gtest/gtest.h>

TEST (LiquidButtonBar, SharesItsWidthEquallyWithAThreePixelGap)
{
    struct Case { int width, height, buttons; std::vector<int> xs; int buttonWidth; };

    // Each share is the width divided by the button count, rounded down: 200 / 3 gives 66, so
    // buttons start at 1, 67 and 133 and are 66 - 3 = 63 wide.
    const Case cases[] = {
        { 200, 29, 4, { 1, 51, 101, 151 }, 47 },
        { 200, 29, 3, { 1, 67, 133 },      63 },   // 200 / 3 leaves two pixels over at the right
        { 100, 20, 1, { 1 },               97 },
    };

    for (const auto& c : cases)
    {
        LiquidButtonBar bar;
        juce::OwnedArray<juce::TextButton> buttons;

        for (int i = 0; i < c.buttons; ++i)
            bar.addAndMakeVisible (buttons.add (new juce::TextButton (juce::String (i))));

        bar.setSize (c.width, c.height);

        for (int i = 0; i < c.buttons; ++i)
            EXPECT_EQ (buttons[i]->getBounds(), juce::Rectangle<int> (c.xs[(size_t) i], 0, c.buttonWidth, c.height))
                << c.width << " wide, button " << i << " of " << c.buttons;
    }
}

TEST (LiquidButtonBar, LaysOutButtonsAddedAfterItWasSizedAndPaintsNothing)
{
    LiquidButtonBar bar;
    bar.setSize (200, 29);
    EXPECT_NO_FATAL_FAILURE (bar.resized()) << "no buttons, nothing to lay out";

    juce::TextButton first ("first"), second ("second");
    bar.addAndMakeVisible (first);
    bar.addAndMakeVisible (second);

    EXPECT_EQ (first.getBounds(), juce::Rectangle<int> (1, 0, 97, 29));
    EXPECT_EQ (second.getBounds(), juce::Rectangle<int> (101, 0, 97, 29));

    // With the buttons hidden, the snapshot holds only what the bar paints. Pixel 99 lies between
    // the first button's right edge at 98 and the second's start at 101.
    first.setVisible (false);
    second.setVisible (false);
    const auto image = bar.createComponentSnapshot (bar.getLocalBounds());
    EXPECT_EQ (image.getPixelAt (99, 10).getAlpha(), 0) << "the gap shows what lies behind the bar";
}
