/*
 * Draws the program's standard controls and sets their default colours. The constructor fills the
 * colour table; the drawing methods then look colours up through findColour(), so a component can
 * override them, or use fixed theme colours where no override is meant to apply. Helpers at the
 * top build the alert icons as paths and the title-bar symbols as small bitmaps. Methods that
 * measure and methods that draw share their font getters, as in the menu bar, so that sizes and
 * text agree.
 */
#include "ui/look/TarnwickLookAndFeel.h"

#include "ui/look/DefaultTypeface.h"
#include "ui/look/IconButton.h"
#include "ui/look/ThemeColours.h"

using namespace juce;

namespace
{
    // The drawing code reads these directly, so setColour() on a component does not change them.
    const Colour untickedBoxColour   { 0xff646464 };
    const Colour buttonOutlineColour { 0xff0a0a0a };
    const Colour faderScaleColour    { 0xff696969 };
    const Colour tableHeaderColour   { 0xffbababa };
    const Colour titleButtonColour   { 0xfff1f1f1 };

    //==============================================================================
    // Alert icons, drawn on a 100 x 100 view box; each is a frame shape plus a symbol inside it.
    struct AlertIcon
    {
        // Both are ready to fill: stroked lines have already been turned into outlines, so
        // drawAlertBox() needs just one colour and one transform for the pair.
        Path frame, symbol;
        Colour colour;
    };

    Path makeRing()
    {
        // A circle of radius 42.095 stroked 5.81 wide: outer radius 45, inner radius 39.19.
        Path circle;
        // The box runs from 7.905 to 92.095 on both axes, which centres the circle on (50, 50).
        circle.addEllipse (7.905f, 7.905f, 84.19f, 84.19f);

        Path ring;
        PathStrokeType (5.81f).createStrokedPath (ring, circle);
        return ring;
    }

    // The warning returns early with its triangle; the other types share the ring. A type that is
    // neither warning nor info gets the question mark, NoIcon included, which is why
    // drawAlertBox() tests for NoIcon before calling.
    AlertIcon makeAlertIcon (MessageBoxIconType type)
    {
        AlertIcon icon;

        if (type == MessageBoxIconType::WarningIcon)
        {
            Path triangle;
            triangle.addTriangle (50.0f, 13.5f, 91.5f, 87.5f, 8.5f, 87.5f);
            PathStrokeType (5.0f, PathStrokeType::curved).createStrokedPath (icon.frame,
                                                                            triangle.createPathWithRoundedCorners (4.0f));
            // Bar and dot are both centred on x = 50: the bar spans 45 to 55, the dot 44.5 to
            // 55.5.
            icon.symbol.addRoundedRectangle (45.0f, 36.0f, 10.0f, 30.0f, 4.0f);
            icon.symbol.addEllipse (44.5f, 70.0f, 11.0f, 11.0f);
            icon.colour = Colour (0xffff4295);
            return icon;
        }

        icon.frame = makeRing();

        if (type == MessageBoxIconType::InfoIcon)
        {
            icon.symbol.addEllipse (44.0f, 24.0f, 12.0f, 12.0f);
            icon.symbol.addRoundedRectangle (44.5f, 41.0f, 11.0f, 35.0f, 3.0f);
            icon.colour = Colour (0xff48e87d);
            return icon;
        }

        Path hook;
        // Angles run clockwise from the top, so the arc starts at the left, passes over the top
        // and ends at the lower right, near (59.2, 47.2). The two lines then bring it back to the
        // centre and down to y = 60, above the dot that starts at 67.
        hook.addCentredArc (50.0f, 38.0f, 13.0f, 13.0f, 0.0f,
                            -MathConstants<float>::halfPi, MathConstants<float>::pi * 0.75f, true);
        hook.lineTo (50.0f, 54.0f);
        hook.lineTo (50.0f, 60.0f);
        PathStrokeType (9.0f, PathStrokeType::curved, PathStrokeType::rounded).createStrokedPath (icon.symbol, hook);
        icon.symbol.addEllipse (44.5f, 67.0f, 11.0f, 11.0f);
        icon.colour = Colour (0xff41aaf7);
        return icon;
    }

    //==============================================================================
    // Title-bar button artwork: 16 x 14 bitmaps on a transparent background.
    void drawWindowOutline (Graphics& g, Rectangle<int> r, int topThickness)
    {
        // Four filled strips in the colour already set on g, with the top one thicker to suggest a
        // title bar. For the rectangle { 2, 2, 11, 11 } the right strip is column 12 and the
        // bottom strip is row 12.
        g.fillRect (r.withHeight (topThickness));
        g.fillRect (r.withWidth (1));
        g.fillRect (r.withTrimmedLeft (r.getWidth() - 1));
        g.fillRect (r.withTrimmedTop (r.getHeight() - 1));
    }

    // restoreSymbol matters only for the maximise button. Any type other than minimise and
    // maximise gets the cross, so createDocumentWindowButton() filters out unknown types first.
    Image makeTitleButtonImage (int buttonType, bool restoreSymbol)
    {
        Image image (Image::ARGB, 16, 14, true);
        Graphics g (image);
        g.setColour (titleButtonColour);

        if (buttonType == DocumentWindow::minimiseButton)
        {
            g.fillRect (2, 11, 12, 2);
        }
        else if (buttonType == DocumentWindow::maximiseButton && restoreSymbol)
        {
            drawWindowOutline (g, { 5, 1, 9, 8 }, 2);
            const Rectangle<int> front { 2, 5, 9, 8 };
            // The front window reaches over the rear one in columns 5 to 10 and rows 5 to 8.
            // Clearing it to transparent removes the rear lines there, so the front window looks
            // solid.
            image.clear (front);
            drawWindowOutline (g, front, 2);
        }
        else if (buttonType == DocumentWindow::maximiseButton)
        {
            drawWindowOutline (g, { 2, 2, 11, 11 }, 3);
        }
        else
        {
            // Both strokes cross at (8, 7), the middle of the 16 x 14 image.
            g.drawLine (3.5f, 2.5f, 12.5f, 11.5f, 1.5f);
            g.drawLine (12.5f, 2.5f, 3.5f, 11.5f, 1.5f);
        }

        return image;
    }
}

//==============================================================================
TarnwickLookAndFeel::TarnwickLookAndFeel()
{
    // Fonts created without a typeface name, such as Font (15.0f) further down, resolve to this
    // typeface.
    setDefaultSansSerifTypefaceName (getDefaultTypefaceName());

    // Ids that are not set here keep the base look's values. That holds for the progress bar's
    // foreground, the slider's thumb and the alert text, which the methods below look up.
    setColour (TextButton::buttonColourId,                           Colour (0xff3c3c3c));
    setColour (TextButton::buttonOnColourId,                         themeOnGreen);
    setColour (TextButton::textColourOffId,                          themeText);
    setColour (TextButton::textColourOnId,                           Colour (0xff000000));
    setColour (ToggleButton::textColourId,                           themeText);
    setColour (TextEditor::backgroundColourId,                       themeFieldBackground);
    setColour (TextEditor::textColourId,                             themeText);
    setColour (TextEditor::highlightColourId,                        themeTextHighlight);
    setColour (TextEditor::highlightedTextColourId,                  Colour (0xff000000));
    setColour (TextEditor::outlineColourId,                          Colour (0xff000000));
    setColour (TextEditor::focusedOutlineColourId,                   Colour (0xff1e1e1e));
    setColour (ComboBox::backgroundColourId,                         themeListBackground);
    setColour (ComboBox::textColourId,                               themeText);
    setColour (ComboBox::outlineColourId,                            Colour (0xff000000));
    setColour (ComboBox::buttonColourId,                             themeDimText);
    setColour (ScrollBar::backgroundColourId,                        Colour (0xff1e1e1e));
    setColour (ScrollBar::thumbColourId,                             Colour (0xffebebeb));
    setColour (ScrollBar::trackColourId,                             Colour (0xff3c3c3c));
    setColour (ListBox::backgroundColourId,                          themeListBackground);
    setColour (ListBox::outlineColourId,                             Colour (0xff000000));
    setColour (ListBox::textColourId,                                themeText);
    setColour (Slider::textBoxTextColourId,                          themeText);
    setColour (Slider::textBoxBackgroundColourId,                    themeFieldBackground);
    setColour (Slider::textBoxHighlightColourId,                     themeTextHighlight);
    setColour (Slider::textBoxOutlineColourId,                       Colour (0xff000000));
    setColour (PopupMenu::backgroundColourId,                        Colour (0xfff0f0f0));
    setColour (PopupMenu::textColourId,                              Colour (0xff000000));
    setColour (PopupMenu::highlightedBackgroundColourId,             Colour (0xff3399ff));
    setColour (PopupMenu::highlightedTextColourId,                   Colour (0xffffffff));
    setColour (TabbedButtonBar::frontOutlineColourId,                Colour (0xff000000));
    setColour (TreeView::backgroundColourId,                         themeListBackground);
    setColour (TreeView::selectedItemBackgroundColourId,             themeSelection);
    setColour (FileSearchPathListComponent::backgroundColourId,      themeListBackground);
    // The file chooser lists on the dark list background: its texts need the light text colour.
    setColour (DirectoryContentsDisplayComponent::textColourId,      themeText);
    setColour (DirectoryContentsDisplayComponent::highlightColourId, themeSelection);
    setColour (DirectoryContentsDisplayComponent::highlightedTextColourId, Colour (0xff000000));
    setColour (FileBrowserComponent::currentPathBoxBackgroundColourId, themeFieldBackground);
    setColour (FileBrowserComponent::currentPathBoxTextColourId,     themeText);
    setColour (FileBrowserComponent::currentPathBoxArrowColourId,    themeText);
    setColour (FileBrowserComponent::filenameBoxBackgroundColourId,  themeFieldBackground);
    setColour (FileBrowserComponent::filenameBoxTextColourId,        themeText);
    setColour (AlertWindow::backgroundColourId,                      Colour (0xffdcdcdc));
    setColour (AlertWindow::outlineColourId,                         Colour (0xff000000));
    setColour (Label::textColourId,                                  themeText);
    setColour (Label::backgroundWhenEditingColourId,                 Colour (0xff555555));
    setColour (Label::textWhenEditingColourId,                       themeText);
    setColour (Label::outlineWhenEditingColourId,                    themeAccentBlue);
    setColour (Toolbar::backgroundColourId,                          themeDialogBackground);
    setColour (Toolbar::buttonMouseOverBackgroundColourId,           themeDialogBackground.darker (0.4f));
    setColour (Toolbar::buttonMouseDownBackgroundColourId,           themeDialogBackground.brighter (0.4f));
    // IconButton adds 1 to the first id while toggled on, so the pair belongs together.
    // ProcessorStateButtonSpecs::apply() can put another toggled-on colour on a single button.
    setColour (IconButton::backgroundColourId,                       Colour (0xff5a5a62));
    setColour (IconButton::backgroundOnColourId,                     Colour (0xff38373a));

    // findPaletteColour() wraps its index at 9, the number of colours listed here; the two must
    // change together.
    for (auto argb : { 0xff4fc4f6, 0xfffcb150, 0xffe36176, 0xff11a8ab, 0xff8de690,
                       0xff728cb8, 0xffffd673, 0xff225b66, 0xff8dbf67 })
        colourPalette.add (Colour ((uint32) argb));
}

std::optional<Colour> TarnwickLookAndFeel::findPaletteColour (Component& component, int index)
{
    // The component's look comes from itself or its nearest parent that has one, and need not be
    // this class; then there is no palette and the result is empty. Index 9 gives the first colour
    // again and 10 the second. The index must not be negative, because % keeps the sign.
    if (auto* look = dynamic_cast<TarnwickLookAndFeel*> (&component.getLookAndFeel()))
        return look->colourPalette[index % 9];

    return std::nullopt;
}

//==============================================================================
void TarnwickLookAndFeel::drawScrollbar (Graphics& g, ScrollBar& scrollbar, int x, int y, int width, int height,
                                         bool isScrollbarVertical, int thumbStartPosition, int thumbSize,
                                         bool isMouseOver, bool isMouseDown)
{
    g.setColour (scrollbar.findColour (ScrollBar::backgroundColourId, true));
    g.fillRect (x, y, width, height);

    // Without a thumb the track is still painted.
    if (thumbSize <= 0)
        return;

    const auto thickness = (float) (isScrollbarVertical ? width : height);
    const auto indent = thickness * 0.25f;
    // The thumb takes the middle half of the bar's thickness. On a vertical bar 12 wide the indent
    // is 3: the thumb is 6 wide and 6 shorter than thumbSize, with 3 free at each end. The same 3
    // is the corner radius below, which makes the ends half circles.
    const auto thumb = isScrollbarVertical
        ? Rectangle<float> ((float) x + indent, (float) thumbStartPosition + indent,
                            thickness * 0.5f, (float) thumbSize - thickness * 0.5f)
        : Rectangle<float> ((float) thumbStartPosition + indent, (float) y + indent,
                            (float) thumbSize - thickness * 0.5f, thickness * 0.5f);

    Path thumbPath;
    thumbPath.addRoundedRectangle (thumb, indent);

    const bool isActive = isMouseOver || isMouseDown;
    const auto thumbColour = isActive ? themeAccentBlue
                                      : scrollbar.findColour (ScrollBar::thumbColourId, true);
    g.setColour (thumbColour);
    g.fillPath (thumbPath);

    g.setColour (thumbColour.contrasting (isActive ? 0.2f : 0.1f));
    g.strokePath (thumbPath, PathStrokeType (1.0f));
}

void TarnwickLookAndFeel::drawButtonBackground (Graphics& g, Button& button, const Colour& backgroundColour,
                                                bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    const auto w = (float) button.getWidth();
    const auto h = (float) button.getHeight();

    auto base = backgroundColour;

    // Button reports a pressed button as highlighted too, so the stronger pressed shade can be
    // chosen inside this branch.
    if (shouldDrawButtonAsHighlighted)
        base = base.brighter (shouldDrawButtonAsDown ? 0.2f : 0.03f);

    Path outline;
    outline.addRoundedRectangle (1.0f, 1.0f, w - 2.0f, h - 2.0f, 1.0f);

    // The gradient fades from slightly lighter at the top to the plain colour at the bottom edge.
    g.setGradientFill (ColourGradient::vertical (base.brighter (0.07f), 0.0f, base, h));
    g.fillPath (outline);

    g.setColour (buttonOutlineColour);
    g.strokePath (outline, PathStrokeType (1.0f));

    // One-pixel bevel: light on the top and left edges, dark on the bottom and right.
    const bool wideEnough = w - 2.0f > 2.0f;
    const bool tallEnough = h - 2.0f > 1.0f;

    if (wideEnough)
    {
        g.setColour (base.brighter (0.3f));
        g.fillRect (2.0f, 1.0f, w - 4.0f, 1.0f);
    }

    if (tallEnough)
    {
        g.setColour (base.brighter (0.1f));
        g.fillRect (1.0f, 1.0f, 1.0f, h - 3.0f);
    }

    // The second half of the bevel reuses the same two tests, since its strips have the same
    // lengths as the light ones.
    g.setColour (base.darker (0.12f));

    if (wideEnough)
        g.fillRect (2.0f, h - 2.0f, w - 4.0f, 1.0f);

    if (tallEnough)
        g.fillRect (w - 2.0f, 1.0f, 1.0f, h - 3.0f);
}

void TarnwickLookAndFeel::drawToggleButton (Graphics& g, ToggleButton& button,
                                            bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    // The text scales with the button up to 15. A height of 16 gives font 12 and tick size 13.2; a
    // height of 24 would give 18 and is capped at 15, with tick size 16.5.
    const auto fontSize = jmin (15.0f, (float) button.getHeight() * 0.75f);
    const auto tickSize = fontSize * 1.1f;

    drawTickBox (g, button, 4.0f, ((float) button.getHeight() - tickSize) * 0.5f, tickSize, tickSize,
                 button.getToggleState(), button.isEnabled(),
                 shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);

    g.setColour (button.findColour (ToggleButton::textColourId));
    g.setFont (fontSize);

    // Has to follow setColour(), which would replace the reduced opacity. The tick box does not
    // depend on it: drawTickBox() darkens its own fill when disabled.
    if (! button.isEnabled())
        g.setOpacity (0.5f);

    // With tick size 16.5 the text starts at 21. The visible box ends at 18.5, so a small gap
    // remains.
    const auto textX = (int) std::floor (tickSize) + 5;
    g.drawFittedText (button.getButtonText(), textX, 0, button.getWidth() - textX - 2, button.getHeight(),
                      Justification::centredLeft, 10);
}

void TarnwickLookAndFeel::drawTickBox (Graphics& g, Component&, float x, float y, float w, float h,
                                       bool ticked, bool isEnabled,
                                       bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    // No tick mark: the fill colour alone shows the state.
    auto colour = ticked ? themeActiveGreen : untickedBoxColour;

    if (! isEnabled)
        colour = colour.darker (0.5f);

    // Applied after the disabled shade, so the two add up when both hold.
    if (shouldDrawButtonAsHighlighted || shouldDrawButtonAsDown)
        colour = colour.brighter (0.4f);

    // Draws smaller than the area given: a 16.5 pixel square yields a 13.5 pixel box, set in by 1
    // at the left and 2 at the top.
    const Rectangle<float> box (x + 1.0f, y + 2.0f, w - 3.0f, h - 3.0f);
    g.setColour (colour);
    g.fillRect (box);
    g.setColour (Colours::black);
    g.drawRect (box, 1.0f);
}

//==============================================================================
void TarnwickLookAndFeel::drawAlertBox (Graphics& g, AlertWindow& alert, const Rectangle<int>& textArea,
                                        TextLayout& textLayout)
{
    g.fillAll (alert.findColour (AlertWindow::backgroundColourId));

    auto area = textArea;

    if (alert.getAlertType() != MessageBoxIconType::NoIcon)
    {
        const auto icon = makeAlertIcon (alert.getAlertType());
        // The 100 unit view box becomes 70 pixels, spanning x = 15 to 85. In an alert 200 high it
        // starts at y = 60 and ends at 130.
        const auto toIconArea = AffineTransform::scale (0.7f)
                                    .translated (15.0f, (float) (alert.getHeight() / 2 - 40));
        g.setColour (icon.colour);
        g.fillPath (icon.frame, toIconArea);
        g.fillPath (icon.symbol, toIconArea);

        // Moves only the left edge, by the 85 pixels at which the icon's area ends, and keeps the
        // right edge where it is.
        area.setLeft (area.getX() + 85);
    }

    g.setColour (alert.findColour (AlertWindow::textColourId));
    textLayout.draw (g, area.toFloat());

    g.setColour (alert.findColour (AlertWindow::outlineColourId));
    g.drawRect (0, 0, alert.getWidth(), alert.getHeight());
}

Font TarnwickLookAndFeel::getAlertWindowMessageFont()   { return Font (15.0f); }
Font TarnwickLookAndFeel::getAlertWindowFont()          { return Font (18.0f); }

void TarnwickLookAndFeel::drawProgressBar (Graphics& g, ProgressBar& progressBar, int width, int height,
                                           double progress, const String& textToShow)
{
    // Needed beyond saving work: a height of 0 would make the stripe period 0 and the modulo below
    // a division by zero.
    if (width <= 0 || height <= 0)
        return;

    const auto background = themeProgressBackground;
    const auto foreground = progressBar.findColour (ProgressBar::foregroundColourId);

    g.fillAll (background);

    // Values from 0 up to but not including 1 draw a bar: at width 104 and progress 0.5 it is 50
    // pixels long. Everything else, such as a negative value or 1 itself, goes to the stripes.
    if (progress >= 0.0 && progress < 1.0)
    {
        g.setColour (foreground);
        g.fillRect (2, 2, roundToInt ((width - 4) * progress), height - 4);
    }
    else
    {
        // Unknown or finished progress: stripes that move one pixel every 40 ms over a darker bar.
        g.setColour (foreground.darker (0.4f));
        g.fillRect (2, 2, width - 4, height - 4);

        // One stripe and one gap, each as wide as the bar is high. At height 20 the period is 40,
        // so the offset runs from 0 to 39 and its wrap to 0 is not visible because the pattern
        // repeats there.
        const int period = 2 * height;
        const int offset = (int) ((Time::getMillisecondCounter() / 40) % (uint32) period);
        const auto half = (float) period * 0.5f;

        Path stripes;

        // Each stripe leans left towards the bottom by half a period, so one that starts past the
        // right edge can still reach into the bar. The loop therefore runs beyond the width, and
        // it starts at or left of 0 to fill the left end.
        for (int x = -offset; x < width + period; x += period)
            stripes.addQuadrilateral ((float) x, 0.0f, (float) x + half, 0.0f,
                                      (float) x, (float) height, (float) x - half, (float) height);

        // The stripes are filled through an image so that they stay inside the 2-pixel margin.
        Image stripeFill (Image::ARGB, width, height, true);
        {
            // The inner scope destroys this Graphics, finishing its drawing, before the image is
            // used as a fill.
            Graphics fillGraphics (stripeFill);
            fillGraphics.setColour (foreground);
            fillGraphics.fillRect (2, 2, width - 4, height - 4);
        }

        g.setTiledImageFill (stripeFill, 0, 0, 1.0f);
        g.fillPath (stripes);
    }

    if (textToShow.isNotEmpty())
    {
        // The text can lie across both the bar and the background, so its colour has to stand out
        // from the two together.
        g.setColour (Colour::contrasting (background, foreground));
        g.setFont ((float) height * 0.6f);
        g.drawText (textToShow, 0, 0, width, height, Justification::centred, false);
    }
}

//==============================================================================
void TarnwickLookAndFeel::drawPopupMenuBackground (Graphics& g, int width, int height)
{
    g.fillAll (findColour (PopupMenu::backgroundColourId));
    g.setColour (Colour (0x99000000));
    g.drawRect (0, 0, width, height);
}

Font TarnwickLookAndFeel::getPopupMenuFont()    { return Font (15.0f); }

// The menu bar sits in the window's title bar and lets the bar show through.
void TarnwickLookAndFeel::drawMenuBarBackground (Graphics&, int, int, bool, MenuBarComponent&) {}

int TarnwickLookAndFeel::getMenuBarItemWidth (MenuBarComponent& menuBar, int itemIndex, const String& itemText)
{
    // Measures with the font drawMenuBarItem() draws with. The 12 extra pixels leave 6 on each
    // side of the centred text: a width of 40.3 becomes 41 + 12 = 53.
    return (int) std::ceil (getMenuBarFont (menuBar, itemIndex, itemText).getStringWidthFloat (itemText)) + 12;
}

Font TarnwickLookAndFeel::getMenuBarFont (MenuBarComponent& menuBar, int, const String&)
{
    // At the default bar height of 25 this gives a font height of 20.
    return Font ((float) menuBar.getHeight() * 0.8f);
}

int TarnwickLookAndFeel::getDefaultMenuBarHeight()    { return 25; }

void TarnwickLookAndFeel::drawMenuBarItem (Graphics& g, int width, int height, int itemIndex,
                                           const String& itemText, bool isMouseOverItem, bool isMenuOpen,
                                           bool, MenuBarComponent& menuBar)
{
    // An item at rest paints no background, so whatever is behind the bar stays visible.
    if (isMouseOverItem || isMenuOpen)
        g.fillAll (themeSurfaceGrey.brighter (0.1f));

    g.setColour (themeText);
    g.setFont (getMenuBarFont (menuBar, itemIndex, itemText));
    g.drawFittedText (itemText, 0, 0, width, height, Justification::centred, 1);
}

//==============================================================================
void TarnwickLookAndFeel::drawComboBox (Graphics& g, int width, int height, bool isButtonDown,
                                        int buttonX, int buttonY, int buttonW, int buttonH, ComboBox& box)
{
    const auto background = box.findColour (ComboBox::backgroundColourId);
    const auto buttonColour = box.findColour (ComboBox::buttonColourId);

    g.fillAll (background);

    // The button area only shows while it is pressed, and then its arrows invert.
    g.setColour (isButtonDown ? buttonColour : background);
    g.fillRect (buttonX, buttonY, buttonW, buttonH);

    g.setColour (box.findColour (ComboBox::outlineColourId));
    g.drawRect (0, 0, width, height);

    // A disabled box keeps its background and outline but shows no arrows.
    if (! box.isEnabled())
        return;

    const auto x = (float) buttonX, y = (float) buttonY, w = (float) buttonW, h = (float) buttonH;

    Path arrows;
    // One arrow points up and one down, mirrored about the button's middle. In a 20 x 20 button
    // the tips are at y = 3 and 17, the bases at 9 and 11, and both span x = 4 to 16.
    arrows.addTriangle (x + 0.5f * w, y + 0.15f * h, x + 0.8f * w, y + 0.45f * h, x + 0.2f * w, y + 0.45f * h);
    arrows.addTriangle (x + 0.5f * w, y + 0.85f * h, x + 0.8f * w, y + 0.55f * h, x + 0.2f * w, y + 0.55f * h);

    g.setColour (isButtonDown ? background : buttonColour);
    g.fillPath (arrows);
}

Font TarnwickLookAndFeel::getComboBoxFont (ComboBox& box)
{
    // A box 16 high gets font height 13.6; from 18 up the limit of 15 applies. The text is also
    // narrowed to 90 percent.
    return Font (jmin (15.0f, (float) box.getHeight() * 0.85f)).withHorizontalScale (0.9f);
}

void TarnwickLookAndFeel::drawLinearSlider (Graphics& g, int x, int y, int width, int height,
                                            float sliderPos, float minSliderPos, float maxSliderPos,
                                            Slider::SliderStyle style, Slider& slider)
{
    // Only the plain vertical fader is drawn here; the base look handles every other style.
    if (style != Slider::LinearVertical)
    {
        LookAndFeel_V3::drawLinearSlider (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos,
                                          style, slider);
        return;
    }

    // The thumb's size follows the width alone, and travel is what remains for its top edge. With
    // width 30, y 0 and height 200 the thumb is 21 x 35.7 and travel is 164.3.
    const auto thumbW = (float) width * 0.7f;
    const auto thumbH = thumbW * 1.7f;
    const auto bottom = (float) (y + height);
    const auto travel = bottom - thumbH;

    // bottom is the divisor in the position formulas below, so it has to be above 0.
    if (bottom <= 0.0f)
        return;

    // Scale marks at 0 dB, -6 dB, -10 dB and -20 dB of a gain fader.
    if (width > 0)
    {
        g.setColour (faderScaleColour);

        for (auto value : { 1.0, 0.5, 0.316, 0.1 })
        {
            const auto position = (float) slider.getPositionOfValue (value);
            // Uses the thumb's own mapping plus half its height, so a mark lies where the thumb's
            // middle line stands for that value. In the example above, position 100 gives 82.15 +
            // 17.85 = 100.
            g.fillRect (x, roundToInt (position / bottom * travel + thumbH * 0.5f), width, 1);
        }
    }

    g.setColour (Colours::black);
    g.fillRect ((float) x + (float) width * 0.5f - 1.0f, (float) y, 2.0f, (float) height);

    // Scales the slider's position from the full height to the travel, so at the lowest position,
    // 200 in the example, the thumb's top is at 164.3 and its lower edge just meets the bottom.
    const auto top = sliderPos / bottom * travel;
    const auto left = ((float) width - thumbW) * 0.5f;
    const auto thumbColour = slider.findColour (Slider::thumbColourId);

    // Each band runs from darker at its top to lighter at its bottom. Three of them, a quarter, a
    // half and a quarter of the thumb's height, meet without gaps and give the thumb its ridged
    // look.
    const auto fillBand = [&] (float bandTop, float bandHeight)
    {
        g.setGradientFill (ColourGradient::vertical (thumbColour.darker (0.4f), bandTop,
                                                     thumbColour.brighter (0.1f), bandTop + bandHeight));
        g.fillRect (left, bandTop, thumbW, bandHeight);
    };

    fillBand (top, thumbH * 0.25f);
    fillBand (top + thumbH * 0.25f, thumbH * 0.5f);
    fillBand (top + thumbH * 0.75f, thumbH * 0.25f);

    g.setColour (Colours::black);

    // Rounded in the same way as the scale marks, so the line and a mark fall on the same pixel
    // row when the fader is at that value.
    if (thumbW > 0.0f)
        g.fillRect (left, (float) roundToInt (top + thumbH * 0.5f), thumbW, 1.0f);

    g.drawRect (Rectangle<float> (left - 0.1f, top, thumbW + 0.2f, thumbH), 1.5f);
}

//==============================================================================
void TarnwickLookAndFeel::drawDocumentWindowTitleBar (DocumentWindow& window, Graphics& g, int w, int h,
                                                      int titleSpaceX, int titleSpaceW,
                                                      const Image* icon, bool drawTitleTextOnLeft)
{
    // The order is fixed: the background fills the whole bar and would cover the icon and title.
    drawTitleBarBackground (window, g, w, h);
    drawTitleBarIconAndText (window, g, w, h, titleSpaceX, titleSpaceW, icon, drawTitleTextOnLeft);
}

void TarnwickLookAndFeel::drawTitleBarBackground (DocumentWindow& window, Graphics& g, int w, int h)
{
    g.setColour (window.isActiveWindow() ? themeSurfaceGrey : themeSurfaceGrey.brighter (0.1f));
    g.fillRect (0, 0, w, h);

    g.setColour (themeSurfaceGrey.darker (0.4f));
    g.drawLine (0.0f, (float) h, (float) w, (float) h, 1.0f);
}

void TarnwickLookAndFeel::drawTitleBarIconAndText (DocumentWindow& window, Graphics& g, int w, int h,
                                                   int titleSpaceX, int titleSpaceW,
                                                   const Image* icon, bool drawTitleTextOnLeft)
{
    const bool isActive = window.isActiveWindow();
    const Font font ((float) h * 0.55f);
    // An invalid image has height 0, which the width calculation below could not divide by.
    const bool hasIcon = icon != nullptr && icon->isValid();

    int iconW = 0;
    int iconH = 0;

    if (hasIcon)
    {
        iconH = (int) font.getHeight();
        // Scales the icon to the font's height and adds 4 for a gap. With a bar 26 high the font
        // is 14.3, so a square icon is 14 high and takes up 18.
        iconW = icon->getWidth() * iconH / icon->getHeight() + 4;
    }

    // Icon and text count as one block, limited to the space between the buttons. It is centred in
    // the whole bar, unless that would start it left of its space.
    auto titleW = jmin ((int) std::ceil (font.getStringWidthFloat (window.getName())) + iconW, titleSpaceW);
    const auto centredX = (w - titleW) / 2;
    auto titleX = (drawTitleTextOnLeft || centredX < titleSpaceX) ? titleSpaceX : centredX;

    // Pulls the block back when it runs past the right end of its space. In a bar 400 wide with
    // space from 10 to 210, a block of 100 would be centred at 150 and moves to 110. As titleW is
    // at most titleSpaceW, this cannot push it left of titleSpaceX.
    if (titleX + titleW > titleSpaceX + titleSpaceW)
        titleX = titleSpaceX + titleSpaceW - titleW;

    if (hasIcon)
    {
        g.setOpacity (isActive ? 1.0f : 0.6f);
        g.drawImageWithin (*icon, titleX, (h - iconH) / 2, iconW, iconH, RectanglePlacement::centred, false);
        // From here on the position and width describe the text alone.
        titleX += iconW;
        titleW -= iconW;
    }

    // The contrasting colour of the bar, toned down so that the title does not glare.
    const auto contrast = themeSurfaceGrey.getPerceivedBrightness() < 0.5f ? Colours::white : Colours::black;
    g.setColour (contrast.darker (0.4f).withAlpha (1.0f));
    g.setFont (font);
    g.drawText (window.getName(), titleX, 0, titleW, h, Justification::centredLeft, true);
}

Button* TarnwickLookAndFeel::createDocumentWindowButton (int buttonType)
{
    if (buttonType != DocumentWindow::minimiseButton
         && buttonType != DocumentWindow::maximiseButton
         && buttonType != DocumentWindow::closeButton)
        return nullptr;

    // ImageButton shows its down image while pressed and also while toggled on, and DocumentWindow
    // toggles the maximise button on when the window is full screen. That is how the restore
    // symbol appears. The other buttons get an empty image, for which ImageButton falls back to
    // the normal one.
    const auto downImage = buttonType == DocumentWindow::maximiseButton ? makeTitleButtonImage (buttonType, true)
                                                                        : Image();

    auto* button = new ImageButton ("closeWindowButton");
    // The bitmaps keep their own size when the button is resized, and the transparent overlay
    // colours leave them untinted. The caller takes ownership of the returned button.
    button->setImages (true, false, true,
                       makeTitleButtonImage (buttonType, false), 1.0f, Colours::transparentBlack,
                       Image(), 1.0f, Colours::transparentBlack,
                       downImage, 1.0f, Colours::transparentBlack);
    return button;
}

//==============================================================================
void TarnwickLookAndFeel::drawTableHeaderBackground (Graphics& g, TableHeaderComponent& header)
{
    g.fillAll (tableHeaderColour);

    g.setColour (Colours::black);
    g.drawRect (header.getLocalBounds());

    // Counts visible columns only, matching the index getColumnPosition() expects. Each gets a
    // line in its last pixel column: one at x = 50 and 100 wide has it at 149. The full height is
    // set because the position may not cover it.
    for (int i = header.getNumColumns (true); --i >= 0;)
        g.fillRect (header.getColumnPosition (i).removeFromRight (1).withY (0).withHeight (header.getHeight()));
}

void TarnwickLookAndFeel::drawLevelMeter (Graphics& g, int width, int height, float level)
{
    constexpr int numBlocks = 7;

    g.setColour (Colour (0xcc000000));
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, 3.0f);
    g.setColour (Colour (0x26ffffff));
    g.drawRoundedRectangle (1.0f, 1.0f, (float) width - 2.0f, (float) height - 2.0f, 3.0f, 1.0f);

    // Level 1 stands for all seven blocks: 0.6 gives 4.2 and lights 4. Higher levels light no more
    // than seven, and negative ones light none.
    const auto numLit = roundToInt (level * (float) numBlocks);
    // The 6 pixels are the margins of 3 at both ends. At width 76 each block has 10 pixels and
    // fills the middle 8, leaving a gap of 2 between neighbours.
    const auto blockW = ((float) width - 6.0f) / (float) numBlocks;
    const auto unlit = themeDialogBackground.withAlpha ((uint8) 0x99);

    for (int i = 0; i < numBlocks; ++i)
    {
        const bool isTop = i == numBlocks - 1;
        // The last block has its own colour and lights only when the rounded count reaches seven,
        // from a level of about 0.93.
        const bool isLit = isTop ? numLit >= numBlocks : i < numLit;

        g.setColour (isLit ? (isTop ? themeMutePink : themeActiveGreen) : unlit);
        g.fillRoundedRectangle (3.0f + (float) i * blockW + 0.1f * blockW, 3.0f,
                                0.8f * blockW, (float) height - 6.0f, 0.1f * blockW);
    }
}

//==============================================================================
void TarnwickLookAndFeel::layoutFileBrowserComponent (FileBrowserComponent& browser, DirectoryContentsDisplayComponent* list,
                                                      FilePreviewComponent* preview, ComboBox* currentPathBox,
                                                      TextEditor* filenameBox, Button* goUpButton)
{
    // The base look does the whole arrangement; only a caption's colour is changed afterwards.
    LookAndFeel_V3::layoutFileBrowserComponent (browser, list, preview, currentPathBox, filenameBox, goUpButton);

    // Recolours the label attached to the file name box with the alert text colour instead of the
    // light one set for labels in general. The null test on filenameBox matters: a label attached
    // to nothing also returns null and would otherwise match.
    for (auto* child : browser.getChildren())
        if (auto* caption = dynamic_cast<Label*> (child); caption != nullptr && filenameBox != nullptr
                                                           && caption->getAttachedComponent() == filenameBox)
            caption->setColour (Label::textColourId, findColour (AlertWindow::textColourId));
}
