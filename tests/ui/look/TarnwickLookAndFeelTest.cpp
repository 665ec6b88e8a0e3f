/*
 * Checks a family of looks by what they hold and by what they paint. Typed tests read the colour
 * table and palette from both concrete looks. A long table of samples then draws one widget in one
 * state to an off-screen image and compares a single pixel, with helper functions that return the
 * drawing as a callable. The remaining tests cover what one pixel can't show: stripes, empty
 * sizes, fallback to the framework's drawing, fonts, and the title bar buttons with their layout.
 */
#include "LookTestHelpers.h"

#include "ui/look/DefaultTypeface.h"
#include "ui/look/IconButton.h"
#include "ui/look/SpecialLooks.h"
#include "ui/look/VelmoraLook.h"

using looktest::coloursMatch;
using looktest::render;

namespace
{
    //==============================================================================
    // Colour table and palette: both concrete looks carry the base's table unchanged.
    template <typename Look>
    class TarnwickColourTable : public ::testing::Test
    {
    protected:
        // Made anew for each test. The components that the tests attach to it are locals of the
        // test body, so they are gone before the look is destroyed.
        Look look;
    };

    using ConcreteLooks = ::testing::Types<VelmoraLook, SpecialLooks>;
    // Runs each typed test below once for either look, so an entry that one of them overrides
    // would fail for that look alone.
    TYPED_TEST_SUITE (TarnwickColourTable, ConcreteLooks);

    TYPED_TEST (TarnwickColourTable, HoldsTheSchemeColours)
    {
        using namespace juce;

        const std::pair<int, uint32> cases[] = {
            { TextButton::buttonColourId,                      0xff3c3c3c },
            { TextButton::buttonOnColourId,                    0xff99eb3f },
            { TextButton::textColourOffId,                     0xffffffff },
            { TextButton::textColourOnId,                      0xff000000 },
            { ToggleButton::textColourId,                      0xffffffff },
            { TextEditor::backgroundColourId,                  0xff565759 },
            { TextEditor::textColourId,                        0xffffffff },
            { TextEditor::highlightColourId,                   0xffa9b3c2 },
            { TextEditor::highlightedTextColourId,             0xff000000 },
            { TextEditor::outlineColourId,                     0xff000000 },
            { TextEditor::focusedOutlineColourId,              0xff1e1e1e },
            { ComboBox::backgroundColourId,                    0xff212125 },
            { ComboBox::textColourId,                          0xffffffff },
            { ComboBox::outlineColourId,                       0xff000000 },
            { ComboBox::buttonColourId,                        0xffb2b2b2 },
            { ScrollBar::backgroundColourId,                   0xff1e1e1e },
            { ScrollBar::thumbColourId,                        0xffebebeb },
            { ScrollBar::trackColourId,                        0xff3c3c3c },
            { ListBox::backgroundColourId,                     0xff212125 },
            { ListBox::outlineColourId,                        0xff000000 },
            { ListBox::textColourId,                           0xffffffff },
            { Slider::textBoxTextColourId,                     0xffffffff },
            { Slider::textBoxBackgroundColourId,               0xff565759 },
            { Slider::textBoxHighlightColourId,                0xffa9b3c2 },
            { Slider::textBoxOutlineColourId,                  0xff000000 },
            { PopupMenu::backgroundColourId,                   0xfff0f0f0 },
            { PopupMenu::textColourId,                         0xff000000 },
            { PopupMenu::highlightedBackgroundColourId,        0xff3399ff },
            { PopupMenu::highlightedTextColourId,              0xffffffff },
            { TabbedButtonBar::frontOutlineColourId,           0xff000000 },
            { TreeView::backgroundColourId,                    0xff212125 },
            { TreeView::selectedItemBackgroundColourId,        0xffa9b3c2 },
            { FileSearchPathListComponent::backgroundColourId, 0xff212125 },
            { AlertWindow::backgroundColourId,                 0xffdcdcdc },
            { AlertWindow::outlineColourId,                    0xff000000 },
            { Label::textColourId,                             0xffffffff },
            { Label::backgroundWhenEditingColourId,            0xff555555 },
            { Label::textWhenEditingColourId,                  0xffffffff },
            { Label::outlineWhenEditingColourId,               0xff29aae1 },
            { Toolbar::backgroundColourId,                     0xff3b3b3b },
            { Toolbar::buttonMouseOverBackgroundColourId,      0xff2a2a2a },
            { Toolbar::buttonMouseDownBackgroundColourId,      0xff737373 },
            { IconButton::backgroundColourId,                  0xff5a5a62 },
            { IconButton::backgroundOnColourId,                0xff38373a },
        };

        // `this->` is needed because the fixture is a template and its members are not found by
        // plain name in a typed test.
        for (const auto& [id, argb] : cases)
            EXPECT_EQ (this->look.findColour (id).getARGB(), argb) << "colour id 0x" << String::toHexString (id);
    }

    TYPED_TEST (TarnwickColourTable, LeavesOtherColoursAsTheFrameworkLookHasThem)
    {
        // The expected values come from a live framework look rather than from constants, so they
        // follow the framework the test is built with.
        juce::LookAndFeel_V3 frameworkLook;

        // The casts give the list one element type: the ids are enumerators of different classes,
        // and the list's type could not be deduced from them.
        for (auto id : { (int) juce::Slider::thumbColourId, (int) juce::ProgressBar::foregroundColourId,
                         (int) juce::TabbedButtonBar::tabOutlineColourId, (int) juce::TextEditor::shadowColourId,
                         (int) juce::TableHeaderComponent::backgroundColourId })
            EXPECT_EQ (this->look.findColour (id), frameworkLook.findColour (id)) << juce::String::toHexString (id);
    }

    TYPED_TEST (TarnwickColourTable, ComponentsWithoutColoursOfTheirOwnShowTheTable)
    {
        // The editor is empty and sets no colours, so its middle shows the plain background as
        // found through the attached look.
        juce::TextEditor editor;
        editor.setLookAndFeel (&this->look);
        editor.setBounds (0, 0, 60, 24);

        EXPECT_TRUE (coloursMatch (render (editor).getPixelAt (30, 12), juce::Colour (0xff565759), 0));
        editor.setLookAndFeel (nullptr);
    }

    TYPED_TEST (TarnwickColourTable, PaletteIsReadByIndexModNine)
    {
        juce::Component component;
        component.setLookAndFeel (&this->look);

        // The remainder keeps the sign of the index, as `%` does in C++. 22 gives 4, the fifth
        // colour; -9 gives 0, the first colour; -1 and -10 both give -1, which is outside the
        // palette and yields transparent black.
        const std::pair<int, juce::uint32> cases[] = {
            { 0, 0xff4fc4f6 }, { 1, 0xfffcb150 }, { 2, 0xffe36176 }, { 3, 0xff11a8ab }, { 4, 0xff8de690 },
            { 5, 0xff728cb8 }, { 6, 0xffffd673 }, { 7, 0xff225b66 }, { 8, 0xff8dbf67 },
            { 9, 0xff4fc4f6 }, { 22, 0xff8de690 },
            { -1, 0x00000000 }, { -9, 0xff4fc4f6 }, { -10, 0x00000000 },
        };

        for (const auto& [index, argb] : cases)
        {
            const auto colour = TarnwickLookAndFeel::findPaletteColour (component, index);
            // An index outside the palette still gives a value, the transparent colour. An empty
            // optional means something else: the component uses a look without this palette, as
            // the next test shows.
            ASSERT_TRUE (colour.has_value());
            EXPECT_EQ (colour->getARGB(), argb) << "index " << index;
        }

        component.setLookAndFeel (nullptr);
    }

    TEST (TarnwickPalette, ComponentsOfAnotherLookGetNoPaletteColour)
    {
        juce::LookAndFeel_V4 otherLook;
        juce::Component component;
        component.setLookAndFeel (&otherLook);

        EXPECT_FALSE (TarnwickLookAndFeel::findPaletteColour (component, 0).has_value());
        component.setLookAndFeel (nullptr);
    }

    //==============================================================================
    // Drawing: the look's widgets sampled at chosen points of off-screen images.
    struct Sample
    {
        // The two names identify the case in the output of a failed test and have no influence on
        // the drawing.
        const char* widget;
        const char* state;
        // Held as a function, so that the components are made when the case runs and not while the
        // list of cases is put together.
        std::function<juce::Image (VelmoraLook&)> draw;
        juce::Point<int> point;
        juce::Colour expected;
        // 0 asks for the exact colour. Samples on gradients, or where see-through layers are
        // blended, give a small allowance of their own.
        int tolerance = 0;
    };

    // GoogleTest prints a failed parameter through this operator; without it the output would show
    // the raw bytes of the struct.
    std::ostream& operator<< (std::ostream& out, const Sample& s)
    {
        return out << s.widget << " / " << s.state << " at " << s.point.toString();
    }

    // Button backgrounds: 80 x 24, sampled on the one-pixel bevel lines, which are exact.
    std::function<juce::Image (VelmoraLook&)> buttonBackground (bool highlighted, bool down)
    {
        // Both flags go straight to the look, so the button's own mouse state plays no part. The
        // samples show that they work together: down with highlighted is painted as pressed, while
        // down alone, with the mouse dragged off the button, looks like the normal state. The
        // capture is by value because the returned function outlives this call.
        return [=] (VelmoraLook& look)
        {
            juce::TextButton button;
            button.setBounds (0, 0, 80, 24);
            return render (80, 24, [&] (juce::Graphics& g)
            {
                look.drawButtonBackground (g, button, juce::Colour (0xff3c3c3c), highlighted, down);
            });
        };
    }

    // Toggle buttons: 120 x 24, so the tick box is 16.5 square at (4, 3.75) and its fill centred at (11, 12).
    std::function<juce::Image (VelmoraLook&)> toggle (bool on, bool enabled, juce::Button::ButtonState state)
    {
        return [=] (VelmoraLook& look)
        {
            juce::ToggleButton button;
            // Unlike the button background above, the whole component is painted here, so the look
            // has to be attached for the button to use it.
            button.setLookAndFeel (&look);
            button.setBounds (0, 0, 120, 24);
            button.setToggleState (on, juce::dontSendNotification);
            button.setEnabled (enabled);
            // The state is forced last. A JUCE button works out its state afresh when it is
            // enabled or disabled, which would undo the mouse-over state in the case "on,
            // disabled, mouse over".
            button.setState (state);
            auto image = render (button);
            // Detached while both objects are alive, since JUCE expects that no component still
            // refers to a look that is being destroyed.
            button.setLookAndFeel (nullptr);
            return image;
        };
    }

    // Combo boxes: 120 x 24 with the button area (100, 0, 20, 24); its up arrow covers (110, 8).
    std::function<juce::Image (VelmoraLook&)> comboBox (bool buttonDown, bool enabled)
    {
        // The pressed state and the button area are arguments of the drawing call, while the
        // enabled state is read from the box. In the samples, pressing swaps the two colours: the
        // arrow turns from 0xffb2b2b2 to 0xff212125 and the area around it the other way. A
        // disabled box has no arrow, so (110, 8) shows the background.
        return [=] (VelmoraLook& look)
        {
            juce::ComboBox box;
            box.setLookAndFeel (&look);
            box.setEnabled (enabled);
            box.setBounds (0, 0, 120, 24);
            auto image = render (120, 24, [&] (juce::Graphics& g)
            {
                look.drawComboBox (g, 120, 24, buttonDown, 100, 0, 20, 24, box);
            });
            box.setLookAndFeel (nullptr);
            return image;
        };
    }

    // A vertical fader of 40 x 200 for values 0 to 1, thumb at position 100: the thumb is 28 x 47.6 at (6, 76.2).
    juce::Image drawFader (VelmoraLook& look)
    {
        // The range of 0 to 1 belongs to the test as much as the size does, because the rows of
        // the scale marks follow from it. The thumb is centred on the given position both ways:
        // 76.2 + 47.6 / 2 = 100 down and 6 + 28 / 2 = 20 across. The samples at x = 2 and x = 3
        // therefore lie to the left of the thumb.
        juce::Slider slider (juce::Slider::LinearVertical, juce::Slider::NoTextBox);
        slider.setLookAndFeel (&look);
        slider.setRange (0.0, 1.0);
        slider.setBounds (0, 0, 40, 200);
        auto image = render (40, 200, [&] (juce::Graphics& g)
        {
            look.drawLinearSlider (g, 0, 0, 40, 200, 100.0f, 0.0f, 0.0f, juce::Slider::LinearVertical, slider);
        });
        slider.setLookAndFeel (nullptr);
        return image;
    }

    // The slider puts value 1 at the top of its travel, 9 pixels in (the framework's thumb radius); the
    // mark goes to 9 / 200 x (200 - 47.6) + 47.6 / 2, row 31. Value 0.5 sits at 100, its mark at row 100.
    constexpr int faderFullScaleRow = 31;

    // Gives the colour at a fraction of the way down the thumb's middle band, from the darker end
    // at 0 to the brighter end at 1. The thumb colour may be taken from the framework's look
    // because this look leaves it unchanged, as tested above. The band takes up the middle half of
    // the thumb, 23.8 high from 76.2 + 11.9 = 88.1. Row 105 has its centre at 105.5, which gives
    // (105.5 - 88.1) / 23.8, about 0.73.
    juce::Colour faderBandColourAt (float fraction)
    {
        const juce::Colour thumb (juce::LookAndFeel_V3().findColour (juce::Slider::thumbColourId));
        return thumb.darker (0.4f).interpolatedWith (thumb.brighter (0.1f), fraction);
    }

    // Level meters of 100 x 20: block i is centred near x = 3 + (i + 0.5) * 94 / 7. Level x 7 rounded,
    // halves to even, is the number of lit blocks: 0.5 lights four, 0.9 six, 0.93 all seven.
    std::function<juce::Image (VelmoraLook&)> levelMeter (float level)
    {
        // The levels in the samples sit on both sides of a rounding step: 0.9 x 7 = 6.3 leaves the
        // seventh block unlit, and 0.93 x 7 = 6.51 lights it. The exact half, 0.5 x 7 = 3.5, goes
        // to 4. The seventh block has a lit colour of its own.
        return [=] (VelmoraLook& look)
        {
            return render (100, 20, [&] (juce::Graphics& g) { look.drawLevelMeter (g, 100, 20, level); });
        };
    }

    // Counts blocks from 0 and cuts the centre down to a whole pixel: block 0 is at 9.7, so x = 9;
    // block 3 at exactly 50; block 6 at 90.3, so x = 90.
    juce::Point<int> meterBlock (int i)    { return { (int) (3.0f + ((float) i + 0.5f) * 94.0f / 7.0f), 10 }; }

    // Alpha 0xcc is 0.8 and 0x99 is 0.6, so the two layers together cover 1 - 0.2 x 0.4 = 0.92.
    // The image was transparent before, so the pixel keeps an alpha of about 0xeb, and its colour
    // is rounded on the way; the samples allow 3 for that.
    const juce::Colour unlitMeterBlock = juce::Colour (0xcc000000).overlaidWith (juce::Colour (0x993b3b3b));

    // A vertical scroll bar 12 x 100 with its thumb from 20, 40 long: the thumb is (3, 23, 6, 34).
    std::function<juce::Image (VelmoraLook&)> scrollBar (int thumbSize, bool mouseOver)
    {
        // The thumb is inset by 3 on all sides: 12 - 6 = 6 wide, 40 - 6 = 34 long, from row 20 + 3
        // = 23 to row 56. The sample at (6, 40) is well inside it. With a thumb size of 0 the same
        // point shows the background.
        return [=] (VelmoraLook& look)
        {
            juce::ScrollBar bar (true);
            bar.setLookAndFeel (&look);
            auto image = render (12, 100, [&] (juce::Graphics& g)
            {
                look.drawScrollbar (g, bar, 0, 0, 12, 100, true, 20, thumbSize, mouseOver, false);
            });
            bar.setLookAndFeel (nullptr);
            return image;
        };
    }

    // A strong colour set on the bar itself, which takes precedence over the look's table and
    // can't be mistaken for the bar's background.
    const juce::Colour progressForeground (0xff00ff00);

    juce::Image drawHalfProgressBar (VelmoraLook& look)
    {
        // The progress bar keeps a reference to this variable, so it is declared before the bar
        // and outlives it.
        double progress = 0.5;
        juce::ProgressBar bar (progress);
        bar.setColour (juce::ProgressBar::foregroundColourId, progressForeground);
        // A margin of 2 on either side leaves 100 of the 104 columns. Half of them are filled,
        // columns 2 to 51, so 52 is the first column after the fill, and the samples test both
        // sides of that border.
        return render (104, 20, [&] (juce::Graphics& g) { look.drawProgressBar (g, bar, 104, 20, 0.5, {}); });
    }

    std::function<juce::Image (VelmoraLook&)> menuBarItem (bool mouseOver, bool menuOpen)
    {
        // The item has an empty text, so nothing is written across the sample in its middle. An
        // idle item paints no background of its own and leaves the image transparent there.
        return [=] (VelmoraLook& look)
        {
            juce::MenuBarComponent menuBar;
            menuBar.setBounds (0, 0, 200, 20);
            return render (60, 20, [&] (juce::Graphics& g)
            {
                // `mouseOver` is passed twice, for the item and for the bar, since a mouse that is
                // over an item is over its bar too.
                look.drawMenuBarItem (g, 60, 20, 0, {}, mouseOver, menuOpen, mouseOver, menuBar);
            });
        };
    }

    // A table header of 120 x 20 with two columns of 50.
    juce::Image drawTableHeader (VelmoraLook& look)
    {
        // The columns cover 0 to 49 and 50 to 99, and each separator is the last pixel column of
        // its own: 49 and 99. From 100 on there is background without a column, which the sample
        // at 110 checks. The ids start at 1 because JUCE does not accept 0 as a column id.
        juce::TableHeaderComponent header;
        header.addColumn ("A", 1, 50);
        header.addColumn ("B", 2, 50);
        header.setBounds (0, 0, 120, 20);
        return render (120, 20, [&] (juce::Graphics& g) { look.drawTableHeaderBackground (g, header); });
    }

    // Alert windows of 300 x 200: the icon fills (15, 60, 70, 70). The ring's top is near (50, 65), the
    // warning triangle's base near (50, 121).
    std::function<juce::Image (VelmoraLook&)> alertBox (juce::MessageBoxIconType icon)
    {
        return [=] (VelmoraLook& look)
        {
            // Title and message are empty, so no text can lie over the sampled points. The sample
            // without an icon at (50, 65) proves that the colour found there in the other cases
            // comes from the icon.
            juce::AlertWindow window ({}, {}, icon);
            window.setLookAndFeel (&look);
            // The size is set after the look, because an alert window lays itself out again when
            // its look changes and would replace these bounds.
            window.setBounds (0, 0, 300, 200);
            auto image = render (window);
            window.setLookAndFeel (nullptr);
            return image;
        };
    }

    std::function<juce::Image (VelmoraLook&)> inactiveTitleBar (const char* name)
    {
        // The captured name is a bare pointer, so the text has to live until the sample is drawn,
        // as a string literal does.
        return [=] (VelmoraLook& look)
        {
            // No title bar buttons, and not added to the desktop: the window never becomes active,
            // which selects the inactive colours. The bottom line of the bar is a half-and-half
            // blend of 0x56 and 0x32, about 0x44.
            juce::DocumentWindow window (name, juce::Colours::black, 0, false);
            return render (200, 24, [&] (juce::Graphics& g)
            {
                look.drawDocumentWindowTitleBar (window, g, 200, 24, 0, 200, nullptr, false);
            });
        };
    }

    // Toolbars of 100 x 30, horizontal unless asked: the gradient runs across the bar's thickness.
    std::function<juce::Image (VelmoraLook&)> toolbar (bool vertical)
    {
        // The image is 100 x 30 in both cases, and the direction is taken from the bar. A
        // horizontal bar is therefore darkest in row 29 and a vertical one in column 99. The
        // centre of the outermost pixel does not quite reach the end of the gradient, hence the
        // tolerance of 1.
        return [=] (VelmoraLook& look)
        {
            juce::Toolbar bar;
            bar.setLookAndFeel (&look);
            bar.setVertical (vertical);
            auto image = render (100, 30, [&] (juce::Graphics& g) { look.paintToolbarBackground (g, 100, 30, bar); });
            bar.setLookAndFeel (nullptr);
            return image;
        };
    }

    std::function<juce::Image (VelmoraLook&)> toolbarButton (bool mouseOver, bool mouseDown)
    {
        // The mouse flags are passed to the look directly. Pressed is sampled with both flags set
        // and shows the mouse-down colour, so that one takes precedence over the mouse-over
        // colour.
        return [=] (VelmoraLook& look)
        {
            juce::ToolbarButton button (1, "tool", std::make_unique<juce::DrawableRectangle>(), nullptr);
            button.setLookAndFeel (&look);
            auto image = render (30, 30, [&] (juce::Graphics& g)
            {
                look.paintToolbarButtonBackground (g, 30, 30, mouseOver, mouseDown, button);
            });
            button.setLookAndFeel (nullptr);
            return image;
        };
    }

    // Icon buttons without drawings: the background alone.
    std::function<juce::Image (VelmoraLook&)> iconButton (int w, int h, std::function<void (IconButton&)> setUp)
    {
        // The corner pixel (0, 0) tells the two shapes apart: it has the outline colour on a
        // square button and is transparent on a rounded one. 30 x 40 is still square, though one
        // side is longer than 30, and 31 x 31 is rounded. With `drawRound` on 40 x 30, a centred
        // circle as high as the button spans columns 5 to 35, so (3, 15) is outside it.
        return [=] (VelmoraLook& look)
        {
            IconButton button ("icon", {});
            button.setLookAndFeel (&look);
            // Runs before the button is painted, so that toggle, mouse and enabled states are in
            // place. An empty function gives the idle button.
            setUp (button);
            button.setBounds (0, 0, w, h);
            auto image = render (button);
            button.setLookAndFeel (nullptr);
            return image;
        };
    }

    const juce::Colour iconIdle (0xff5a5a62);

    class TarnwickDrawing : public ::testing::TestWithParam<Sample> {};

    // Makes a new look for each sample, so no case depends on one that ran before it.
    TEST_P (TarnwickDrawing, PixelHasTheSchemeColour)
    {
        VelmoraLook look;
        const auto& sample = GetParam();
        const auto image = sample.draw (look);

        EXPECT_TRUE (coloursMatch (image.getPixelAt (sample.point.x, sample.point.y), sample.expected, sample.tolerance));
    }

    using juce::Colour;
    using State = juce::Button::ButtonState;
    // The expected shades are derived from this base with the same kind of steps the samples name,
    // so that a case reads as a rule: a pressed top bevel is the base made brighter by 0.2 for the
    // press and then by 0.3 for the bevel. The order of the steps matters to the result.
    const Colour buttonBase (0xff3c3c3c);

    // Bevel samples lie one pixel inside the edge: on 80 x 24 these are rows 1 and 22 and columns
    // 1 and 78. The gradient sample in row 12 is half way down, hence the fraction 0.5. The pop-up
    // outline is black at 0x99, or 0.6, over 0xf0, which leaves 240 x 0.4 = 96 in each channel. A
    // new case needs a point clear of anti-aliased edges, or a tolerance.
    INSTANTIATE_TEST_SUITE_P (Widgets, TarnwickDrawing, ::testing::Values (
        Sample { "button", "normal: top bevel",        buttonBackground (false, false), { 40, 1 },  buttonBase.brighter (0.3f) },
        Sample { "button", "normal: left bevel",       buttonBackground (false, false), { 1, 12 },  buttonBase.brighter (0.1f) },
        Sample { "button", "normal: bottom bevel",     buttonBackground (false, false), { 40, 22 }, buttonBase.darker (0.12f) },
        Sample { "button", "normal: right bevel",      buttonBackground (false, false), { 78, 12 }, buttonBase.darker (0.12f) },
        Sample { "button", "normal: gradient middle",  buttonBackground (false, false), { 40, 12 },
                 buttonBase.brighter (0.07f).interpolatedWith (buttonBase, 0.5f), 2 },
        Sample { "button", "highlighted: top bevel",   buttonBackground (true, false),  { 40, 1 },  buttonBase.brighter (0.03f).brighter (0.3f) },
        Sample { "button", "pressed: top bevel",       buttonBackground (true, true),   { 40, 1 },  buttonBase.brighter (0.2f).brighter (0.3f) },
        Sample { "button", "down, mouse away: top",    buttonBackground (false, true),  { 40, 1 },  buttonBase.brighter (0.3f) },

        Sample { "toggle", "off",                      toggle (false, true, State::buttonNormal), { 11, 12 }, Colour (0xff646464) },
        Sample { "toggle", "on",                       toggle (true, true, State::buttonNormal),  { 11, 12 }, Colour (0xff99eb3f) },
        Sample { "toggle", "on, disabled",             toggle (true, false, State::buttonNormal), { 11, 12 }, Colour (0xff99eb3f).darker (0.5f) },
        Sample { "toggle", "off, mouse over",          toggle (false, true, State::buttonOver),   { 11, 12 }, Colour (0xff646464).brighter (0.4f) },
        Sample { "toggle", "on, disabled, mouse over", toggle (true, false, State::buttonOver),   { 11, 12 },
                 Colour (0xff99eb3f).darker (0.5f).brighter (0.4f) },

        Sample { "combo box", "up arrow",              comboBox (false, true),  { 110, 8 },  Colour (0xffb2b2b2) },
        Sample { "combo box", "between the arrows",    comboBox (false, true),  { 110, 12 }, Colour (0xff212125) },
        Sample { "combo box", "text area",             comboBox (false, true),  { 50, 12 },  Colour (0xff212125) },
        Sample { "combo box", "outline",               comboBox (false, true),  { 0, 12 },   Colour (0xff000000) },
        Sample { "combo box", "pressed: up arrow",     comboBox (true, true),   { 110, 8 },  Colour (0xff212125) },
        Sample { "combo box", "pressed: button area",  comboBox (true, true),   { 110, 12 }, Colour (0xffb2b2b2) },
        Sample { "combo box", "disabled: no arrow",    comboBox (false, false), { 110, 8 },  Colour (0xff212125) },

        Sample { "fader", "groove above the thumb",    drawFader, { 20, 10 },  Colour (0xff000000) },
        Sample { "fader", "left of the groove",        drawFader, { 10, 10 },  Colour (0x00000000) },
        Sample { "fader", "scale mark at full scale",  drawFader, { 2, faderFullScaleRow }, Colour (0xff696969) },
        Sample { "fader", "thumb centre line",         drawFader, { 10, 100 }, Colour (0xff000000) },
        Sample { "fader", "thumb middle band",         drawFader, { 10, 105 }, faderBandColourAt ((105.5f - 88.1f) / 23.8f), 4 },
        Sample { "fader", "beside the thumb",          drawFader, { 3, 90 },   Colour (0x00000000) },
        Sample { "fader", "half-scale mark by thumb",  drawFader, { 3, 100 },  Colour (0xff696969) },

        Sample { "level meter", "0: first block unlit",  levelMeter (0.0f),          meterBlock (0), unlitMeterBlock, 3 },
        Sample { "level meter", "0.5: fourth block lit", levelMeter (0.5f),          meterBlock (3), Colour (0xff99eb3f) },
        Sample { "level meter", "0.5: fifth unlit",      levelMeter (0.5f),          meterBlock (4), unlitMeterBlock, 3 },
        Sample { "level meter", "0.9: sixth lit",        levelMeter (0.9f),          meterBlock (5), Colour (0xff99eb3f) },
        Sample { "level meter", "0.9: top unlit",        levelMeter (0.9f),          meterBlock (6), unlitMeterBlock, 3 },
        Sample { "level meter", "0.93: top lit",         levelMeter (0.93f),         meterBlock (6), Colour (0xffff097a) },
        Sample { "level meter", "0.93: sixth lit",       levelMeter (0.93f),         meterBlock (5), Colour (0xff99eb3f) },
        Sample { "level meter", "1: top lit",            levelMeter (1.0f),          meterBlock (6), Colour (0xffff097a) },

        Sample { "scroll bar", "background",           scrollBar (40, false), { 1, 5 },  Colour (0xff1e1e1e) },
        Sample { "scroll bar", "thumb",                scrollBar (40, false), { 6, 40 }, Colour (0xffebebeb) },
        Sample { "scroll bar", "thumb, mouse over",    scrollBar (40, true),  { 6, 40 }, Colour (0xff29aae1) },
        Sample { "scroll bar", "no thumb",             scrollBar (0, false),  { 6, 40 }, Colour (0xff1e1e1e) },

        Sample { "progress bar", "0.5: end of the fill", drawHalfProgressBar, { 51, 10 }, progressForeground },
        Sample { "progress bar", "0.5: after the fill",  drawHalfProgressBar, { 52, 10 }, Colour (0xff202020) },
        Sample { "progress bar", "0.5: margin",          drawHalfProgressBar, { 1, 1 },   Colour (0xff202020) },

        Sample { "pop-up menu", "background",
                 [] (VelmoraLook& l) { return render (100, 50, [&] (juce::Graphics& g) { l.drawPopupMenuBackground (g, 100, 50); }); },
                 { 50, 25 }, Colour (0xfff0f0f0) },
        Sample { "pop-up menu", "outline",
                 [] (VelmoraLook& l) { return render (100, 50, [&] (juce::Graphics& g) { l.drawPopupMenuBackground (g, 100, 50); }); },
                 { 0, 25 }, Colour (0xfff0f0f0).overlaidWith (Colour (0x99000000)), 2 },

        Sample { "menu-bar item", "idle",              menuBarItem (false, false), { 30, 10 }, Colour (0x00000000) },
        Sample { "menu-bar item", "mouse over",        menuBarItem (true, false),  { 30, 10 }, Colour (0xff565656) },
        Sample { "menu-bar item", "menu open",         menuBarItem (false, true),  { 30, 10 }, Colour (0xff565656) },

        Sample { "table header", "background",         drawTableHeader, { 25, 10 },  Colour (0xffbababa) },
        Sample { "table header", "column separator",   drawTableHeader, { 49, 10 },  Colour (0xff000000) },
        Sample { "table header", "second separator",   drawTableHeader, { 99, 10 },  Colour (0xff000000) },
        Sample { "table header", "outline",            drawTableHeader, { 0, 10 },   Colour (0xff000000) },
        Sample { "table header", "beyond the columns", drawTableHeader, { 110, 10 }, Colour (0xffbababa) },

        Sample { "alert box", "background",            alertBox (juce::MessageBoxIconType::NoIcon),      { 150, 100 }, Colour (0xffdcdcdc) },
        Sample { "alert box", "outline",               alertBox (juce::MessageBoxIconType::NoIcon),      { 0, 100 },   Colour (0xff000000) },
        Sample { "alert box", "information ring",      alertBox (juce::MessageBoxIconType::InfoIcon),    { 50, 65 },   Colour (0xff48e87d) },
        Sample { "alert box", "question ring",         alertBox (juce::MessageBoxIconType::QuestionIcon), { 50, 65 },  Colour (0xff41aaf7) },
        Sample { "alert box", "warning triangle base", alertBox (juce::MessageBoxIconType::WarningIcon), { 50, 121 },  Colour (0xffff4295) },
        Sample { "alert box", "no icon there",         alertBox (juce::MessageBoxIconType::NoIcon),      { 50, 65 },   Colour (0xffdcdcdc) },

        Sample { "title bar", "inactive",              inactiveTitleBar (""), { 100, 10 }, Colour (0xff565656) },
        Sample { "title bar", "inactive: bottom line", inactiveTitleBar (""), { 100, 23 },
                 Colour (0xff565656).interpolatedWith (Colour (0xff323232), 0.5f), 2 },

        Sample { "toolbar", "horizontal: top",         toolbar (false), { 50, 0 },  Colour (0xff3b3b3b), 1 },
        Sample { "toolbar", "horizontal: bottom",      toolbar (false), { 50, 29 }, Colour (0xff3b3b3b).darker (0.1f), 1 },
        Sample { "toolbar", "vertical: right",         toolbar (true),  { 99, 15 }, Colour (0xff3b3b3b).darker (0.1f), 1 },
        Sample { "toolbar button", "idle",             toolbarButton (false, false), { 15, 15 }, Colour (0x00000000) },
        Sample { "toolbar button", "mouse over",       toolbarButton (true, false),  { 15, 15 }, Colour (0xff2a2a2a) },
        Sample { "toolbar button", "pressed",          toolbarButton (true, true),   { 15, 15 }, Colour (0xff737373) },

        Sample { "icon button", "idle",                iconButton (24, 24, [] (IconButton&) {}), { 12, 12 }, iconIdle },
        Sample { "icon button", "idle: outline",       iconButton (24, 24, [] (IconButton&) {}), { 0, 12 },  iconIdle.darker (1.5f) },
        Sample { "icon button", "toggled on",
                 iconButton (24, 24, [] (IconButton& b) { b.setToggleState (true, juce::dontSendNotification); }),
                 { 12, 12 }, Colour (0xff38373a) },
        Sample { "icon button", "mouse over",
                 iconButton (24, 24, [] (IconButton& b) { b.setState (State::buttonOver); }),
                 { 12, 12 }, iconIdle.brighter (0.15f) },
        Sample { "icon button", "pressed",
                 iconButton (24, 24, [] (IconButton& b) { b.setState (State::buttonDown); }),
                 { 12, 12 }, iconIdle.brighter (0.15f).darker (0.4f) },
        Sample { "icon button", "disabled",
                 iconButton (24, 24, [] (IconButton& b) { b.setEnabled (false); }),
                 { 12, 12 }, iconIdle.darker (0.35f) },
        Sample { "icon button", "30 x 40: square corner",  iconButton (30, 40, [] (IconButton&) {}), { 0, 0 },   iconIdle.darker (1.5f) },
        Sample { "icon button", "31 x 31: rounded corner", iconButton (31, 31, [] (IconButton&) {}), { 0, 0 },   Colour (0x00000000) },
        Sample { "icon button", "31 x 31: rim",            iconButton (31, 31, [] (IconButton&) {}), { 0, 15 },  iconIdle.darker (1.5f) },
        Sample { "icon button", "31 x 31: face",           iconButton (31, 31, [] (IconButton&) {}), { 15, 15 }, iconIdle },
        Sample { "icon button", "round: outside the circle",
                 iconButton (40, 30, [] (IconButton& b) { b.drawRound = true; }), { 3, 15 },  Colour (0x00000000) },
        Sample { "icon button", "round: face",
                 iconButton (40, 30, [] (IconButton& b) { b.drawRound = true; }), { 20, 15 }, iconIdle }
    ));

    //==============================================================================
    TEST (TarnwickDrawingEdges, FinishedOrUnknownProgressShowsStripesInsideTheMargin)
    {
        VelmoraLook look;
        double value = 0.0;
        juce::ProgressBar bar (value);
        // Attached so that a colour the bar looks up comes from the same look as `foreground`
        // below.
        bar.setLookAndFeel (&look);

        const auto foreground = look.findColour (juce::ProgressBar::foregroundColourId);
        const auto dark = foreground.darker (0.4f);

        // 1.0 and 1.5 stand for finished and -1.0 for unknown; all three lie outside the range
        // from 0 up to, but not including, 1.
        for (auto progress : { 1.0, 1.5, -1.0 })
        {
            const auto image = render (104, 20, [&] (juce::Graphics& g) { look.drawProgressBar (g, bar, 104, 20, progress, {}); });

            int stripePixels = 0, darkPixels = 0;

            // Goes through the 100 columns between the margins at half height. The colours are
            // counted rather than sampled at fixed columns, so the result does not depend on where
            // the stripes begin.
            for (int x = 2; x < 102; ++x)
            {
                const auto pixel = image.getPixelAt (x, 10);
                // A pixel on the blended edge between two stripes matches neither colour and is
                // left out of both counts.
                stripePixels += coloursMatch (pixel, foreground, 1) ? 1 : 0;
                darkPixels += coloursMatch (pixel, dark, 1) ? 1 : 0;
            }

            // Both counts have to be above 10, since a solid fill in one colour would satisfy one
            // of them alone.
            EXPECT_GT (stripePixels, 10) << progress;
            EXPECT_GT (darkPixels, 10) << progress;
            EXPECT_TRUE (coloursMatch (image.getPixelAt (1, 10), juce::Colour (0xff202020), 0)) << progress;
            EXPECT_TRUE (coloursMatch (image.getPixelAt (103, 10), juce::Colour (0xff202020), 0)) << progress;
        }

        bar.setLookAndFeel (nullptr);
    }

    TEST (TarnwickDrawingEdges, ZeroSizedProgressBarDrawsNothing)
    {
        VelmoraLook look;
        double value = 1.0;
        juce::ProgressBar bar (value);

        juce::Image image (juce::Image::ARGB, 4, 4, true);
        juce::Graphics g (image);
        // A margin of 2 on either side would turn a size of 0 into -4. The first call is empty
        // both ways and carries a text; the second has a width but no height. Progress 1.0 asks
        // for the striped drawing in both.
        look.drawProgressBar (g, bar, 0, 0, 1.0, "text");
        look.drawProgressBar (g, bar, 10, 0, 1.0, {});

        EXPECT_EQ (looktest::countPixelsNotOf (image, image.getBounds(), juce::Colour()), 0);
    }

    TEST (TarnwickDrawingEdges, OnlyVerticalSlidersAreFaders)
    {
        VelmoraLook look;
        juce::LookAndFeel_V3 frameworkLook;

        // These are the linear styles closest to the vertical fader, including the upright bar.
        // For each of them the look has to paint exactly what the framework's own look paints.
        for (auto style : { juce::Slider::LinearHorizontal, juce::Slider::LinearBar, juce::Slider::LinearBarVertical })
        {
            juce::Slider slider (style, juce::Slider::NoTextBox);
            slider.setBounds (0, 0, 100, 40);

            // Draws the same slider with either look. The look is attached for the duration of the
            // call as well as called directly, so that whatever the slider looks up belongs to the
            // look under test.
            const auto draw = [&] (juce::LookAndFeel& lf)
            {
                slider.setLookAndFeel (&lf);
                auto image = render (100, 40, [&] (juce::Graphics& g)
                {
                    lf.drawLinearSlider (g, 0, 0, 100, 40, 50.0f, 0.0f, 100.0f, style, slider);
                });
                slider.setLookAndFeel (nullptr);
                return image;
            };

            const auto ours = draw (look);
            const auto theirs = draw (frameworkLook);

            // Counts the differing pixels first, so that a failure gives one message for a style
            // and not one for each pixel.
            int differences = 0;

            for (int y = 0; y < 40; ++y)
                for (int x = 0; x < 100; ++x)
                    differences += ours.getPixelAt (x, y) != theirs.getPixelAt (x, y) ? 1 : 0;

            EXPECT_EQ (differences, 0) << "style " << (int) style;
        }
    }

    //==============================================================================
    TEST (TarnwickFonts, SizesFollowTheWidgets)
    {
        VelmoraLook look;

        // The two heights lie on either side of a limit. The small box gets 8.5, which is 0.85 of
        // its 10 pixels; for the tall one the same share would be 25.5, but the font stays at 15.
        juce::ComboBox smallBox, tallBox;
        smallBox.setSize (100, 10);
        tallBox.setSize (100, 30);

        juce::MenuBarComponent menuBar;
        menuBar.setSize (400, 20);

        const std::pair<juce::Font, float> heights[] = {
            { look.getAlertWindowMessageFont(),              15.0f },
            { look.getAlertWindowFont(),                     18.0f },
            { look.getPopupMenuFont(),                       15.0f },
            { look.getComboBoxFont (smallBox),               8.5f },
            { look.getComboBoxFont (tallBox),                15.0f },
            { look.getMenuBarFont (menuBar, 0, "File"),      16.0f },
        };

        for (const auto& [font, height] : heights)
        {
            EXPECT_FLOAT_EQ (font.getHeight(), height);
            EXPECT_FALSE (font.isBold());
        }

        EXPECT_FLOAT_EQ (look.getComboBoxFont (tallBox).getHorizontalScale(), 0.9f);
        EXPECT_EQ (look.getDefaultMenuBarHeight(), 25);

        // The text is measured with the look's own font, so the expected item width holds for
        // whichever typeface is installed: the width rounded up, plus 12.
        const auto textWidth = look.getMenuBarFont (menuBar, 0, "File").getStringWidthFloat ("File");
        EXPECT_EQ (look.getMenuBarItemWidth (menuBar, 0, "File"), (int) std::ceil (textWidth) + 12);
    }

    TEST (TarnwickFonts, DefaultTypefaceIsAnInstalledFamily)
    {
        VelmoraLook look;
        const auto name = getDefaultTypefaceName();

        EXPECT_TRUE (juce::Font::findAllTypefaceNames().contains (name)) << name;

        // Which families are installed depends on the machine. Where Arial is present it has to be
        // the one chosen; elsewhere it is enough that the chosen family exists.
        if (juce::Font::findAllTypefaceNames().contains ("Arial"))
        {
            EXPECT_EQ (name, "Arial");
        }

        // A font made from a height alone names no real family, just JUCE's placeholder for the
        // default one. The look has to turn it into the family found above.
        auto typeface = look.getTypefaceForFont (juce::Font (15.0f));
        ASSERT_NE (typeface, nullptr);
        EXPECT_EQ (typeface->getName(), name);
    }

    //==============================================================================
    TEST (TarnwickTitleBarButtons, MinimiseMaximiseAndCloseAreFlatBitmapButtons)
    {
        VelmoraLook look;
        const juce::Colour ink (0xfff1f1f1);

        // Pairs a button type with a pixel its symbol has to cover in the 16 x 14 image: low down
        // for minimise, near the top for maximise and in the centre for close.
        struct Case { int type; juce::Point<int> inkPoint; };

        for (auto [type, inkPoint] : { Case { juce::DocumentWindow::minimiseButton, { 8, 11 } },
                                       Case { juce::DocumentWindow::maximiseButton, { 8, 3 } },
                                       Case { juce::DocumentWindow::closeButton,    { 8, 7 } } })
        {
            // The look hands over a new button that the caller owns; `imageButton` is just a typed
            // view of the same object.
            std::unique_ptr<juce::Button> button (look.createDocumentWindowButton (type));
            auto* imageButton = dynamic_cast<juce::ImageButton*> (button.get());
            ASSERT_NE (imageButton, nullptr) << type;

            // The name is the same for all three types, so it can't be used to tell the buttons
            // apart.
            EXPECT_EQ (imageButton->getName(), "closeWindowButton");
            EXPECT_EQ (imageButton->getWidth(), 16);
            EXPECT_EQ (imageButton->getHeight(), 14);

            const auto normal = imageButton->getNormalImage();
            EXPECT_EQ (normal.getPixelAt (0, 0).getAlpha(), 0) << type;
            // Colour and opacity are checked separately: the pixel may be partly see-through, so
            // its alpha is replaced before the comparison, and the next line asks for more than
            // half.
            EXPECT_EQ (normal.getPixelAt (inkPoint.x, inkPoint.y).withAlpha (1.0f), ink) << type;
            EXPECT_GT (normal.getPixelAt (inkPoint.x, inkPoint.y).getAlpha(), 0x80) << type;
        }
    }

    TEST (TarnwickTitleBarButtons, MaximiseShowsTheRestoreSymbolWhilePressed)
    {
        VelmoraLook look;

        std::unique_ptr<juce::Button> maximise (look.createDocumentWindowButton (juce::DocumentWindow::maximiseButton));
        auto* button = dynamic_cast<juce::ImageButton*> (maximise.get());
        ASSERT_NE (button, nullptr);

        const auto normal = button->getNormalImage();
        const auto down = button->getDownImage();
        // This alone does not prove a separate picture, because an `ImageButton` without a down
        // image returns its over or normal image instead. The count of differing pixels below
        // does.
        EXPECT_TRUE (down.isValid());
        EXPECT_NE (looktest::countPixelsNotOf (down, down.getBounds(), {}), 0);

        int differences = 0;

        for (int y = 0; y < 14; ++y)
            for (int x = 0; x < 16; ++x)
                differences += normal.getPixelAt (x, y) != down.getPixelAt (x, y) ? 1 : 0;

        EXPECT_GT (differences, 0);

        std::unique_ptr<juce::Button> close (look.createDocumentWindowButton (juce::DocumentWindow::closeButton));
        auto* closeButton = dynamic_cast<juce::ImageButton*> (close.get());
        ASSERT_NE (closeButton, nullptr);
        // Two JUCE images are equal when they share the same pixel data, so this says that the
        // close button has no picture of its own for the pressed state.
        EXPECT_TRUE (closeButton->getDownImage() == closeButton->getNormalImage());
    }

    TEST (TarnwickTitleBarButtons, OtherTypesMakeNoButton)
    {
        VelmoraLook look;

        // JUCE's button types are single bits: 1, 2 and 4. 3, 5 and 7 are combinations of them, 0
        // has none set, and 8 is a bit beyond them. The `unique_ptr` would delete a button
        // returned by mistake.
        for (auto type : { 0, 3, 5, 7, 8 })
            EXPECT_EQ (std::unique_ptr<juce::Button> (look.createDocumentWindowButton (type)), nullptr) << type;
    }

    TEST (TarnwickTitleBarButtons, AreRightAlignedWithoutGapsOrLeftInCloseMinimiseMaximiseOrder)
    {
        VelmoraLook look;
        juce::DocumentWindow window ("w", juce::Colours::black, 0, false);
        juce::TextButton minimise, maximise, close;

        // Bar 300 x 24: buttons are 21 wide, close at 300 - 21 - 5.
        look.positionDocumentWindowButtons (window, 0, 0, 300, 24, &minimise, &maximise, &close, false);
        // Close ends at 274 + 21 = 295, 5 before the bar's end. Maximise ends at 248 + 21 = 269, 5
        // before close, and minimise ends at 227 + 21 = 248, exactly where maximise begins.
        EXPECT_EQ (close.getBounds(),    juce::Rectangle<int> (274, 0, 21, 24));
        EXPECT_EQ (maximise.getBounds(), juce::Rectangle<int> (248, 0, 21, 24));
        EXPECT_EQ (minimise.getBounds(), juce::Rectangle<int> (227, 0, 21, 24));

        look.positionDocumentWindowButtons (window, 0, 0, 300, 24, &minimise, nullptr, &close, false);
        // Without a maximise button, minimise moves up into its place at 248, and the null pointer
        // is passed over.
        EXPECT_EQ (minimise.getBounds(), juce::Rectangle<int> (248, 0, 21, 24));

        // Starts the bar at (10, 2) to show that its origin is added: close is at 10 + 4 = 14, and
        // the others follow at steps of 21, to 35 and 56. The order differs from the right-hand
        // layout, with minimise next to close.
        look.positionDocumentWindowButtons (window, 10, 2, 300, 24, &minimise, &maximise, &close, true);
        EXPECT_EQ (close.getBounds(),    juce::Rectangle<int> (14, 2, 21, 24));
        EXPECT_EQ (minimise.getBounds(), juce::Rectangle<int> (35, 2, 21, 24));
        EXPECT_EQ (maximise.getBounds(), juce::Rectangle<int> (56, 2, 21, 24));
    }
}
