/*
 * Keeps up to three drawings and shows one at a time as a child component over a painted
 * background. State and enablement changes meet in buttonStateChanged(), which picks the drawing,
 * swaps the child and has resized() fit it. resized() also settles isLarge, which paintButton()
 * relies on to choose the shape.
 */
#include "ui/look/IconButton.h"

using namespace juce;

IconButton::IconButton (const String& name, const String& tooltip)
    : Button (name)
{
    // Button takes its name as its text too; without this the name would be drawn.
    setButtonText ({});
    setTooltip (tooltip);
}

IconButton::~IconButton()
{
    // The unique_ptrs own the drawing, so it leaves the child list while it is still alive.
    if (currentImage != nullptr)
        removeChildComponent (currentImage);
}

void IconButton::setImages (const Drawable* normal, const Drawable* pressed, const Drawable* toggledOn)
{
    const auto replace = [this] (std::unique_ptr<Drawable>& stored, const Drawable* replacement)
    {
        if (replacement == nullptr)
            return;

        // The drawing on show must be detached before the assignment below deletes it. Clearing
        // currentImage also makes buttonStateChanged() see a difference and add the new copy.
        if (stored.get() == currentImage)
        {
            removeChildComponent (currentImage);
            currentImage = nullptr;
        }

        stored = replacement->createCopy();
    };

    replace (normalImage, normal);
    replace (pressedImage, pressed);
    replace (toggledOnImage, toggledOn);

    buttonStateChanged();
}

Colour IconButton::getBackgroundColour() const
{
    // The sum gives backgroundOnColourId while toggled on; true lets a parent component supply the
    // colour.
    return findColour (backgroundColourId + (getToggleState() ? 1 : 0), true);
}

//==============================================================================
Drawable* IconButton::chooseImage() const
{
    if (getToggleState())
    {
        // Toggled on falls back to the pressed drawing and then to the normal one, so the result
        // is null only when none of the three is set.
        for (auto* image : { toggledOnImage.get(), pressedImage.get() })
            if (image != nullptr)
                return image;

        return normalImage.get();
    }

    if (getState() == buttonDown && pressedImage != nullptr)
        return pressedImage.get();

    return normalImage.get();
}

void IconButton::buttonStateChanged()
{
    repaint();

    if (auto* chosen = chooseImage(); chosen != currentImage)
    {
        if (currentImage != nullptr)
            removeChildComponent (currentImage);

        currentImage = chosen;

        if (currentImage != nullptr)
        {
            // The child would otherwise take the clicks meant for the button.
            currentImage->setInterceptsMouseClicks (false, false);
            addAndMakeVisible (currentImage);
            resized();
        }
    }

    // Set on each call, not just after a swap, because enablement can change while the drawing
    // stays the same.
    if (currentImage != nullptr)
        currentImage->setAlpha (isEnabled() ? 1.0f : 0.4f);
}

void IconButton::enablementChanged()
{
    Button::enablementChanged();
    buttonStateChanged();
}

void IconButton::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();

    if (currentImage != nullptr)
    {
        Rectangle<int> area;

        if (textBelowImage)
        {
            area = { (int) imageInset, (int) imageInset,
                     (int) ((float) w - 2.0f * imageInset), (int) ((float) (h / 2) - imageInset) };
        }
        else
        {
            // A 60 pixel side without inset gives a margin of 10 and 40 for the drawing; a 5 pixel
            // side gives margin 3 and, clamped, 0.
            const auto marginX = (int) jmax (3.0f, (2.0f * imageInset + (float) w) / 6.0f);
            const auto marginY = (int) jmax (3.0f, (2.0f * imageInset + (float) h) / 6.0f);
            area = { marginX, marginY, jmax (0, w - 2 * marginX), jmax (0, h - 2 * marginY) };
        }

        currentImage->setTransformToFit (area.toFloat(), RectanglePlacement::centred);
    }

    // Only the small square form covers its whole rectangle.
    isLarge = (w > 30 && h > 30) || drawRound;
    setOpaque (! isLarge);
}

//==============================================================================
void IconButton::paintButton (Graphics& g, bool, bool)
{
    auto colour = getBackgroundColour();
    // Chosen before the shading below, so the text does not flip between black and white on hover
    // or press.
    const auto textColour = colour.getBrightness() > 0.6f ? Colours::black : Colours::white;

    const auto state = getState();

    if (state == buttonOver || state == buttonDown)
        colour = colour.brighter (0.15f);

    if (! isEnabled())
        colour = colour.darker (0.35f);

    if (state == buttonDown)
        colour = colour.darker (0.4f);

    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    if (drawRound)
    {
        const auto diameter = jmin (w, h);
        const Rectangle<float> circle ((w - diameter) * 0.5f + imageInset * 0.5f, imageInset * 0.5f,
                                       diameter - imageInset, diameter - imageInset);
        g.setColour (colour);
        g.fillEllipse (circle);
        g.setColour (colour.darker (2.5f));
        g.drawEllipse (circle, 1.0f);
        return;
    }

    if (isLarge)
    {
        // The shorter side decides: 100 x 40 with a minimum of 3 compares 15 with 6 and uses 6.
        const auto corner = jmin (jmax (minimumCornerSize, 0.15f * w), jmax (minimumCornerSize, 0.15f * h));
        g.setColour (colour.darker (1.5f));
        g.fillRoundedRectangle (0.0f, 0.0f, w, h, corner);
        g.setColour (colour);
        // One pixel smaller all round, which leaves the darker fill visible as a rim.
        g.fillRoundedRectangle (1.0f, 1.0f, w - 2.0f, h - 2.0f, corner);
        drawText (g, textColour);
        return;
    }

    // The small form is declared opaque in resized(), so it has to paint every pixel.
    g.fillAll (colour);
    drawText (g, textColour);
    g.setColour (colour.darker (1.5f));
    g.drawRect (getLocalBounds());
}

void IconButton::drawText (Graphics& g, Colour textColour)
{
    const auto w = getWidth();
    const auto h = getHeight();

    g.setColour (textColour);

    if (textBelowImage)
        g.drawFittedText (getButtonText(), 2, h / 2, w - 4, h / 2 - 2, Justification::centred, 2, 0.9f);
    else
        g.drawFittedText (getButtonText(), 2, 1, w - 4, h - 2, Justification::centred, 2, 1.0f);
}
