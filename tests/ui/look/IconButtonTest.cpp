/*
 * Checks how icon buttons choose, place and dim their drawings and how they colour themselves, by
 * rendering them to an image and comparing pixels. The drawings are plain squares in pure colours,
 * so the colour in the middle tells which one is shown. Where a test sets a VelmoraLook, it is
 * detached again before button and look are destroyed, as a component does not own its look. The
 * last tests step a blinking button by hand and then let its timer run.
 */
#include "LookTestHelpers.h"

#include "ui/look/FlashingIconButton.h"
#include "ui/look/IconButton.h"
#include "ui/look/VelmoraLook.h"

using looktest::coloursMatch;
using looktest::render;

namespace
{
    std::unique_ptr<juce::Drawable> square (juce::Colour colour)
    {
        auto drawable = std::make_unique<juce::DrawablePath>();
        juce::Path path;
        path.addRectangle (0.0f, 0.0f, 10.0f, 10.0f);
        drawable->setPath (path);
        drawable->setFill (colour);
        return drawable;
    }

    const juce::Colour red (0xffff0000), green (0xff00ff00), blue (0xff0000ff);

    class IconButtonFixture : public ::testing::Test
    {
    protected:
        IconButtonFixture()
        {
            button.setLookAndFeel (&look);
            button.setBounds (0, 0, 40, 40);
        }

        ~IconButtonFixture() override    { button.setLookAndFeel (nullptr); }

        // The drawing fills the middle of a 40 x 40 button.
        juce::Colour shownColour()       { return render (button).getPixelAt (20, 20); }

        VelmoraLook look;
        IconButton button { "icon", "tip" };
    };

    TEST_F (IconButtonFixture, StartsEmptyWithTooltipAndNoText)
    {
        EXPECT_EQ (button.getName(), "icon");
        EXPECT_EQ (button.getTooltip(), "tip");
        EXPECT_TRUE (button.getButtonText().isEmpty());
        EXPECT_EQ (button.getNumChildComponents(), 0);
    }

    TEST_F (IconButtonFixture, ShowsTheDrawingOfItsState)
    {
        auto normal = square (red), pressed = square (green), toggledOn = square (blue);

        struct Case
        {
            const char* name;
            const juce::Drawable *normal, *pressed, *toggledOn;
            juce::Colour up, down, on;
        };

        // A missing drawing is replaced: pressed by normal, and toggled on by pressed, or by
        // normal when that is missing too. In the third row the toggled button is therefore green.
        const Case cases[] = {
            { "all three",          normal.get(), pressed.get(), toggledOn.get(), red, green, blue },
            { "normal only",        normal.get(), nullptr,       nullptr,         red, red,   red },
            { "normal and pressed", normal.get(), pressed.get(), nullptr,         red, green, green },
        };

        for (const auto& c : cases)
        {
            // A new button for each case, because null drawings leave the stored ones in place and
            // those of an earlier case would show.
            IconButton fresh ("icon", {});
            fresh.setLookAndFeel (&look);
            fresh.setBounds (0, 0, 40, 40);
            fresh.setImages (c.normal, c.pressed, c.toggledOn);

            EXPECT_TRUE (coloursMatch (render (fresh).getPixelAt (20, 20), c.up, 0)) << c.name << ": up";

            fresh.setState (juce::Button::buttonDown);
            EXPECT_TRUE (coloursMatch (render (fresh).getPixelAt (20, 20), c.down, 0)) << c.name << ": down";

            // Released before toggling, so that the colour comes from the toggle state and not
            // from the press.
            fresh.setState (juce::Button::buttonNormal);
            fresh.setToggleState (true, juce::dontSendNotification);
            EXPECT_TRUE (coloursMatch (render (fresh).getPixelAt (20, 20), c.on, 0)) << c.name << ": toggled on";

            EXPECT_EQ (fresh.getNumChildComponents(), 1) << c.name;
            fresh.setLookAndFeel (nullptr);
        }
    }

    TEST_F (IconButtonFixture, NullDrawingsKeepTheStoredOnes)
    {
        auto normal = square (red), pressed = square (green);
        button.setImages (normal.get(), pressed.get(), nullptr);

        auto newNormal = square (blue);
        // Replaces the normal drawing alone; the pressed one given earlier has to show when the
        // button goes down.
        button.setImages (newNormal.get(), nullptr, nullptr);
        EXPECT_TRUE (coloursMatch (shownColour(), blue, 0));

        button.setState (juce::Button::buttonDown);
        EXPECT_TRUE (coloursMatch (shownColour(), green, 0));
    }

    TEST_F (IconButtonFixture, DrawingIsACopyThatTakesNoClicks)
    {
        {
            // The block destroys the original before anything is rendered, so a button that kept
            // only the pointer would have no drawing left to show.
            auto normal = square (red);
            button.setImages (normal.get(), nullptr, nullptr);
        }

        ASSERT_EQ (button.getNumChildComponents(), 1);
        // The drawing lies over the button, so it has to let clicks through or the button would
        // not get them.
        auto* shown = button.getChildComponent (0);
        bool clicksSelf = true, clicksChildren = true;
        shown->getInterceptsMouseClicks (clicksSelf, clicksChildren);
        EXPECT_FALSE (clicksSelf);
        EXPECT_FALSE (clicksChildren);
        EXPECT_TRUE (coloursMatch (shownColour(), red, 0));
    }

    TEST_F (IconButtonFixture, DisabledButtonDimsItsDrawing)
    {
        auto normal = square (red);
        button.setImages (normal.get(), nullptr, nullptr);
        auto* shown = button.getChildComponent (0);

        juce::Component parent;
        parent.addAndMakeVisible (button);

        EXPECT_FLOAT_EQ (shown->getAlpha(), 1.0f);
        // Disabling the parent leaves the button's own flag set, yet the button counts as
        // disabled; the drawing has to follow either way of disabling it.
        parent.setEnabled (false);
        EXPECT_FLOAT_EQ (shown->getAlpha(), 0.4f);
        parent.setEnabled (true);
        EXPECT_FLOAT_EQ (shown->getAlpha(), 1.0f);
        button.setEnabled (false);
        EXPECT_FLOAT_EQ (shown->getAlpha(), 0.4f);
    }

    TEST_F (IconButtonFixture, DrawingIsPlacedInsideMargins)
    {
        auto normal = square (red);
        button.setImages (normal.get(), nullptr, nullptr);

        // 60 x 30: margins max(3, w / 6) = 10 and 5; the square fits (10, 5, 40, 20) and is centred.
        button.setSize (60, 30);
        // The square is scaled to the 20 pixels of height, so it is centred at x = 10 + (40 - 20)
        // / 2 = 20.
        EXPECT_EQ (button.getChildComponent (0)->getBoundsInParent(), juce::Rectangle<int> (20, 5, 20, 20));

        // Text below: the drawing takes the top half, inset by imageInset.
        button.textBelowImage = true;
        button.imageInset = 2.0f;
        // The size comes after the two fields, as a size change is what makes JUCE call resized().
        // The drawing then spans y = 2 to 30, half the height, and is centred at x = (40 - 28) / 2
        // = 6.
        button.setSize (40, 60);
        EXPECT_EQ (button.getChildComponent (0)->getBoundsInParent(), juce::Rectangle<int> (6, 2, 28, 28));
    }

    TEST_F (IconButtonFixture, SmallButtonsAreOpaqueAndLargeOrRoundOnesAreNot)
    {
        // One side of 30 is enough to be opaque, even with 40 on the other; 31 on both is too
        // large. A round button leaves its corners to whatever lies behind it, so it cannot claim
        // to be opaque.
        const std::tuple<int, int, bool, bool> cases[] = {
            { 30, 40, false, true },
            { 40, 30, false, true },
            { 31, 31, false, false },
            { 20, 20, true,  false },
        };

        for (const auto& [w, h, round, opaque] : cases)
        {
            // The flag is set before the size, and no two neighbouring cases share a size, since
            // setting the same size again does nothing.
            button.drawRound = round;
            button.setSize (w, h);
            EXPECT_EQ (button.isOpaque(), opaque) << w << " x " << h << (round ? " round" : "");
        }
    }

    // Text contrasts with the background: white on the default grey, black on a light one.
    TEST_F (IconButtonFixture, TextColourFollowsTheBackgroundBrightness)
    {
        button.setButtonText ("MMMM");
        button.setSize (60, 24);

        // Leaves out 2 pixels at each edge, so that a border is not counted as text.
        const auto countPixels = [&] (auto predicate)
        {
            const auto image = render (button);
            int count = 0;

            for (int y = 2; y < 22; ++y)
                for (int x = 2; x < 58; ++x)
                    count += predicate (image.getPixelAt (x, y)) ? 1 : 0;

            return count;
        };

        EXPECT_GT (countPixels ([] (juce::Colour c) { return c.getRed() > 0xc0; }), 10);
        EXPECT_EQ (countPixels ([] (juce::Colour c) { return c.getRed() < 0x40; }), 0);

        // The red value b2 lies between the two limits, 40 and c0, so the background itself is in
        // neither count and only the text is measured.
        button.setColour (IconButton::backgroundColourId, juce::Colour (0xffb2b2b2));
        EXPECT_GT (countPixels ([] (juce::Colour c) { return c.getRed() < 0x40; }), 10);
        EXPECT_EQ (countPixels ([] (juce::Colour c) { return c.getRed() > 0xc0; }), 0);
    }

    //==============================================================================
    TEST (FlashingIconButton, BlinksBetweenTwoGreysOnItsTimer)
    {
        VelmoraLook look;
        FlashingIconButton button ("flash", {});
        button.setLookAndFeel (&look);
        button.setBounds (0, 0, 24, 24);

        // The toggle state does not matter to a flashing button.
        button.setToggleState (true, juce::dontSendNotification);

        const auto dark = juce::Colour (0xff2a2a2a), light = juce::Colour (0xff3b3b3b);

        // Rendered before each tick: the button starts light, and each call swaps the grey.
        for (auto expected : { light, dark, light, dark })
        {
            EXPECT_TRUE (coloursMatch (render (button).getPixelAt (12, 12), expected, 0));
            button.timerCallback();
        }

        button.setLookAndFeel (nullptr);
    }

    TEST (FlashingIconButton, BlinksWhileItsOwnerRunsTheTimer)
    {
        FlashingIconButton button ("flash", {});
        button.setBounds (0, 0, 24, 24);

        std::vector<juce::uint32> seen;
        button.startTimer (20);

        looktest::runMessageLoopUntil ([&]
        {
            const auto argb = button.getBackgroundColour().getARGB();

            // The condition can run several times between two ticks, so only a changed colour is
            // stored.
            if (seen.empty() || seen.back() != argb)
                seen.push_back (argb);

            return seen.size() >= 4;
        });

        button.stopTimer();

        // Ends the test before the indexing below when the button has not blinked often enough.
        ASSERT_GE (seen.size(), 4u);
        EXPECT_EQ (seen[0], 0xff3b3b3bu);
        EXPECT_EQ (seen[1], 0xff2a2a2au);
        EXPECT_EQ (seen[2], 0xff3b3b3bu);
    }
}
