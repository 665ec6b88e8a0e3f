/*
 * Draws tabs as flat shapes with a shadow, a fill, an outline and horizontal text. drawTabButton()
 * runs the sequence: it has createTabButtonShape() build the outline at the origin, moves it to
 * the button's active area, and passes it on for filling. Both the fill and the text depend on
 * whether the tab is in front.
 */
#include "ui/look/SpecialLooks.h"

#include "ui/look/ThemeColours.h"

using namespace juce;

int SpecialLooks::getTabButtonSpaceAroundImage()                { return 4; }
int SpecialLooks::getTabButtonOverlap (int)                     { return 0; }
// This is the length along the bar, so on a vertical bar it is the tab's height.
int SpecialLooks::getTabButtonBestWidth (TabBarButton&, int)    { return 40; }

void SpecialLooks::drawTabButton (TabBarButton& button, Graphics& g, bool isMouseOver, bool isMouseDown)
{
    Path shape;
    createTabButtonShape (button, shape, isMouseOver, isMouseDown);

    const auto activeArea = button.getActiveArea();
    shape.applyTransform (AffineTransform::translation ((float) activeArea.getX(), (float) activeArea.getY()));

    // The shadow goes first so that the fill covers its inner part.
    DropShadow (Colour (0x80000000), 2, { 0, 1 }).drawForPath (g, shape);

    fillTabButtonShape (button, g, shape, isMouseOver, isMouseDown);
    drawTabButtonText (button, g, isMouseOver, isMouseDown);
}

void SpecialLooks::drawTabButtonText (TabBarButton& button, Graphics& g, bool, bool)
{
    const auto textArea = button.getTextArea();

    g.setColour (button.isFrontTab() ? themeText : themeText.darker (0.1f));
    g.setFont (15.0f);
    g.drawFittedText (button.getButtonText(), 0, 2, textArea.getWidth(), textArea.getHeight(),
                      Justification::centred, 2, 0.9f);
}

void SpecialLooks::createTabButtonShape (TabBarButton& button, Path& path, bool, bool)
{
    const auto activeArea = button.getActiveArea();
    const auto w = (float) activeArea.getWidth();
    const auto h = (float) activeArea.getHeight();
    const auto depth = button.getTabbedButtonBar().isVertical() ? w : h;
    // getTabButtonOverlap() returns 0, so the indent is 0 and the sides below run straight; a
    // larger overlap would slant them.
    const auto indent = (float) getTabButtonOverlap ((int) depth);
    constexpr float overhang = 4.0f;

    switch (button.getTabbedButtonBar().getOrientation())
    {
        case TabbedButtonBar::TabsAtLeft:
            // Stops 2 pixels short of the right edge, on the content side: a width of 40 gives a
            // shape 38 wide.
            path.addRectangle (0.0f, 0.0f, w - 2.0f, h);
            break;

        case TabbedButtonBar::TabsAtRight:
            path.startNewSubPath (0.0f, 0.0f);
            // Here and in the next two cases the shape runs 4 pixels past the edge facing the
            // content.
            path.lineTo (w, indent);
            path.lineTo (w, h - indent);
            path.lineTo (0.0f, h);
            path.lineTo (-overhang, h + overhang);
            path.lineTo (-overhang, -overhang);
            break;

        case TabbedButtonBar::TabsAtBottom:
            path.startNewSubPath (0.0f, 0.0f);
            path.lineTo (indent, h);
            path.lineTo (w - indent, h);
            path.lineTo (w, 0.0f);
            path.lineTo (w + overhang, -overhang);
            path.lineTo (-overhang, -overhang);
            break;

        case TabbedButtonBar::TabsAtTop:
        default:
            path.startNewSubPath (0.0f, h);
            path.lineTo (indent, 0.0f);
            path.lineTo (w - indent, 0.0f);
            path.lineTo (w, h);
            path.lineTo (w + overhang, h + overhang);
            path.lineTo (-overhang, h + overhang);
            break;
    }

    path.closeSubPath();
    path = path.createPathWithRoundedCorners (3.0f);
}

void SpecialLooks::fillTabButtonShape (TabBarButton& button, Graphics& g, const Path& path, bool, bool)
{
    // Tabs behind keep 30 percent of the fill's alpha, letting the bar and shadow show through.
    g.setColour (button.isFrontTab() ? themePanelBackground : themePanelBackground.withMultipliedAlpha (0.3f));
    g.fillPath (path);

    g.setColour (Colours::black);
    g.strokePath (path, PathStrokeType (1.0f));
}
