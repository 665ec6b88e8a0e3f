/*
 * Checks how the special look measures, paints and shapes the tabs of a tab bar. The tests attach
 * the look to a real bar, because the position and active area of a tab button come from the bar's
 * layout. Colours are read from a rendered image, while the tab shape is examined as a path
 * without being painted.
 */
#include "LookTestHelpers.h"

#include "ui/look/SpecialLooks.h"

using looktest::coloursMatch;

namespace
{
    TEST (SpecialLooks, TabsHaveFixedMetrics)
    {
        SpecialLooks look;
        juce::TabbedButtonBar bar (juce::TabbedButtonBar::TabsAtLeft);
        bar.addTab ("General", juce::Colours::grey, -1);

        EXPECT_EQ (look.getTabButtonSpaceAroundImage(), 4);
        EXPECT_EQ (look.getTabButtonOverlap (100), 0);
        EXPECT_EQ (look.getTabButtonBestWidth (*bar.getTabButton (0), 100), 40);
    }

    // Tabs at the left, as in the options dialog: the front tab is opaque, the others see-through.
    TEST (SpecialLooks, FrontTabIsOpaqueAndTheOthersSeeThrough)
    {
        SpecialLooks look;
        juce::TabbedButtonBar bar (juce::TabbedButtonBar::TabsAtLeft);
        bar.setLookAndFeel (&look);
        bar.addTab ("A", juce::Colours::grey, -1);
        bar.addTab ("B", juce::Colours::grey, -1);
        bar.setBounds (0, 0, 100, 200);
        bar.setCurrentTabIndex (0);

        const auto image = looktest::render (bar);

        // Adds the button's place in the bar, the active area's place in the button and 5 pixels
        // each way, which keeps the sample off the tab's edge.
        const auto pointIn = [&] (int tab)
        {
            auto* button = bar.getTabButton (tab);
            return button->getBounds().getPosition() + button->getActiveArea().getPosition() + juce::Point<int> (5, 5);
        };

        const auto front = pointIn (0);
        const auto other = pointIn (1);
        EXPECT_TRUE (coloursMatch (image.getPixelAt (front.x, front.y), juce::Colour (0xff3b3b3b), 0));

        // Under the see-through tab lies its own drop shadow, black at alpha 0x80.
        EXPECT_EQ (juce::Colour (0xff3b3b3b).withMultipliedAlpha (0.3f).getARGB(), 0x4c3b3b3bu);
        // Alpha 0x80 below and 0x4c above combine to about 1 - 0.498 x 0.702 = 0.65, so the pixel
        // itself stays see-through at about 0xa6.
        EXPECT_TRUE (coloursMatch (image.getPixelAt (other.x, other.y),
                                   juce::Colour (0x80000000).overlaidWith (juce::Colour (0x4c3b3b3b)), 3));

        bar.setLookAndFeel (nullptr);
    }

    TEST (SpecialLooks, TabShapeIsARectangleAtTheLeftAndSlantedElsewhere)
    {
        SpecialLooks look;

        // Returns the path together with the active area it is measured against, both by value,
        // because the bar and its button end with the call.
        const auto shapeFor = [&] (juce::TabbedButtonBar::Orientation orientation)
        {
            juce::TabbedButtonBar bar (orientation);
            bar.setLookAndFeel (&look);
            bar.addTab ("Tab", juce::Colours::grey, -1);
            bar.setBounds (0, 0, bar.isVertical() ? 100 : 300, bar.isVertical() ? 300 : 30);

            auto* button = bar.getTabButton (0);
            juce::Path shape;
            look.createTabButtonShape (*button, shape, false, false);
            const auto area = button->getActiveArea();
            bar.setLookAndFeel (nullptr);
            return std::make_pair (shape, area);
        };

        {
            const auto [shape, area] = shapeFor (juce::TabbedButtonBar::TabsAtLeft);
            // At the left the shape fills the active area except for 2 pixels of its width.
            EXPECT_EQ (shape.getBounds(), juce::Rectangle<float> (0.0f, 0.0f, (float) area.getWidth() - 2.0f,
                                                                  (float) area.getHeight()));
        }

        {
            // Indent 0: the sides stand upright; the base overhangs by 4 below the tab.
            const auto [shape, area] = shapeFor (juce::TabbedButtonBar::TabsAtTop);
            const auto w = (float) area.getWidth();
            const auto h = (float) area.getHeight();

            // One pixel inside either side at half height is within the shape, and one pixel
            // outside is not. Below the tab the shape grows wider: (-2, h + 3) is inside, although
            // (-1, h / 2) is outside.
            EXPECT_TRUE (shape.contains (1.0f, h * 0.5f));
            EXPECT_TRUE (shape.contains (w - 1.0f, h * 0.5f));
            EXPECT_TRUE (shape.contains (w * 0.5f, h + 3.5f));
            EXPECT_TRUE (shape.contains (-2.0f, h + 3.0f));
            EXPECT_FALSE (shape.contains (-1.0f, h * 0.5f));
            EXPECT_NEAR (shape.getBounds().getBottom(), h + 4.0f, 0.01f);
        }
    }
}
